// Runs one bidictl step on an open printer and formats what it answered,
// as text lines and as a JSON object.
#ifndef BIDI_TOOLS_BIDICTL_STEP_RUNNER_H
#define BIDI_TOOLS_BIDICTL_STEP_RUNNER_H

#include <string>

#include "client/client_status.h"
#include "client/printer.h"
#include "command_line.h"

/// Exit statuses of bidictl.
enum ExitCode : int {
  kExitOk = 0,
  kExitAnsweredZero = 1,
  kExitUsage = 2,
  kExitUnreachable = 3,
  kExitCallFailed = 4,
  kExitRuntimeDirectory = 5,
};

/// The exit status for a call's \p status.
int ExitCodeOf(const bidi_client::Status& status);

struct StepOutput {
  int exit_code = kExitOk;
  std::string text;   ///< lines for standard output (text mode)
  std::string json;   ///< one JSON object
  std::string error;  ///< one line for standard error, or empty
};

StepOutput RunStep(bidi_client::Printer& printer, const Step& step);

/// The output of \p label failing with \p status (no answer at all).
StepOutput FailedStep(const std::string& label, const bidi_client::Status& status);

#endif  // BIDI_TOOLS_BIDICTL_STEP_RUNNER_H
