// bidictl: calls the procedures of a bidi server from the command line,
// starting the server of a device library when none answers. See
// kBiDiCtlUsage (bidictl --help) for the syntax and the exit statuses.
#include <cstdio>
#include <string>
#include <vector>

#include "client/bidi_client.h"
#include "command_line.h"
#include "command_words.h"
#include "step_runner.h"
#include "text_output.h"

// Prints the step's output; text mode labels session steps. Standard
// output is flushed before an error line so both keep their order when they
// go to one place.
static void Print(const StepOutput& output, const std::string& label, const CommandLine& line,
                  std::vector<std::string>& json) {
  if (line.json) {
    json.push_back(output.json);
  } else {
    if (line.session) std::printf("[%s]\n", label.c_str());
    std::fputs(output.text.c_str(), stdout);
  }
  if (!output.error.empty()) {
    std::fflush(stdout);
    std::fprintf(stderr, "bidictl: %s\n", output.error.c_str());
  }
}

static void PrintJson(const CommandLine& line, const std::vector<std::string>& json) {
  if (!line.json) return;
  if (!line.session) {
    for (const std::string& object : json) std::printf("%s\n", object.c_str());
    return;
  }
  std::string array = "[";
  for (const std::string& object : json) array += (array.size() > 1 ? "," : "") + object;
  std::printf("%s]\n", array.c_str());
}

static int Run(const CommandLine& line) {
  bidi_client::ClientOptions options;
  options.library_path = line.library;
  options.server_path = line.server;
  options.endpoint = line.endpoint;
  bidi_client::BiDiClient client(options);
  std::vector<std::string> json;
  bidi_client::Result<bidi_client::Printer> printer =
      client.Open(Wide(line.ppd), Wide(line.address), Wide(line.vp));
  if (!printer) {
    StepOutput failed = FailedStep("open", printer.error());
    if (printer.error() == bidi_client::Error::kServerUnavailable)
      failed.error += " at " + client.endpoint();
    Print(failed, "open", line, json);
    PrintJson(line, json);
    return failed.exit_code;
  }
  if (line.steps.empty()) {
    Print({kExitOk, "opened\n", "{\"step\":\"open\",\"opened\":true}", ""}, "open", line, json);
  }
  int exit_code = kExitOk;
  for (const Step& step : line.steps) {
    const StepOutput output = RunStep(*printer, step);
    Print(output, step.label, line, json);
    if (output.exit_code > kExitAnsweredZero) {
      exit_code = output.exit_code;
      break;
    }
    if (output.exit_code != kExitOk) exit_code = output.exit_code;
  }
  (void)printer->Close();
  PrintJson(line, json);
  return exit_code;
}

int main(int argc, char** argv) {
  std::string error;
  std::optional<CommandLine> line = ParseCommandLine(argc, argv, error);
  if (!line) {
    return UsageError("bidictl", error);
  }
  if (line->version) return PrintVersion("bidictl");
  if (line->help) {
    std::fputs(kBiDiCtlUsage, stdout);
    return kExitOk;
  }
  return Run(*line);
}
