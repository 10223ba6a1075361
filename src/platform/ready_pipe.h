// The ready pipe of a detached start: SpawnDetached can hand the child the
// write end of a pipe, and the child closes it once it serves, so that its
// starter waits exactly as long as the start takes. The child's end also
// closes when the child ends, whatever the reason.
#ifndef BIDI_PLATFORM_READY_PIPE_H
#define BIDI_PLATFORM_READY_PIPE_H

#include "platform/unique_handle.h"

namespace platform {

/// The environment variable that names the child's end by its number.
inline constexpr char kReadyPipeVariable[] = "BIDI_READY_FD";

/// The write end of the ready pipe this process was started with, made
/// close-on-exec; empty when there is none, or the variable names no
/// descriptor above standard error that is the write end of a pipe. The
/// variable is removed either way, so that children do not take it too.
/// Call before threads start: it edits the environment.
UniqueFd TakeReadyPipe();

}  // namespace platform

#endif  // BIDI_PLATFORM_READY_PIPE_H
