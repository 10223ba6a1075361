// Private to src/platform: the one place that gathers the POSIX headers, and
// the one helper that turns an errno into an Error. Never include it from
// outside this folder.
#ifndef BIDI_PLATFORM_UNIX_H
#define BIDI_PLATFORM_UNIX_H

#include <dlfcn.h>
#include <fcntl.h>
#include <iconv.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/result.h"

namespace platform {

/// Maps an errno value to the Error callers can act on.
inline Error ErrorFromErrno(int err) {
  switch (err) {
    case 0:
      return Error::kIo;  // a failure without errno is still a failure
    case ENOENT:
    case ENOTDIR:
      return Error::kNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return Error::kAccessDenied;
    case ELOOP:
      return Error::kUnsafe;
    case EINVAL:
    case ENAMETOOLONG:
    case EISDIR:
      return Error::kInvalidArgument;
    case ENOMEM:
    case EMFILE:
    case ENFILE:
    case EAGAIN:
    case ENOSPC:
      return Error::kNoMemory;
    default:
      return Error::kIo;
  }
}

/// ErrorFromErrno(errno).
inline Error LastError() { return ErrorFromErrno(errno); }

}  // namespace platform

#endif  // BIDI_PLATFORM_UNIX_H
