// Running one bidictl step and formatting its answer as text or JSON.
#include "step_runner.h"

#include "json_text.h"
#include "text_output.h"

using bidi_client::Error;
using bidi_client::Result;
using bidi_client::Status;

// Runs one step on an open printer and turns the answer into a StepOutput: exit status, text, JSON
// object and error line. RunStep picks the call by the step's kind, and small formatters build the
// result from it. They keep an answer of 0 apart from a call that got no proper answer: the first
// gives status 1 and lets a session go on, the second goes through FailedStep and this mapping,
// where a higher status makes the caller stop. Nothing is printed here; the caller chooses between
// text and JSON.
int ExitCodeOf(const Status& status) {
  switch (status.error()) {
    case Error::kNone:
      return kExitOk;
    case Error::kAnsweredZero:
      return kExitAnsweredZero;
    case Error::kInvalidArgument:
      return kExitUsage;
    case Error::kServerUnavailable:
      return kExitUnreachable;
    case Error::kRuntimeDirectory:
      return kExitRuntimeDirectory;
    default:
      return kExitCallFailed;
  }
}

static std::string JsonBool(bool value) { return value ? "true" : "false"; }

// The object {"step": LABEL, FIELDS}.
static std::string JsonStep(const std::string& label, const std::string& fields) {
  // fields is ready-made JSON without a leading comma, which is added here; the label is quoted
  // because it holds words the user typed.
  return "{\"step\":" + JsonQuote(label) + (fields.empty() ? "" : "," + fields) + "}";
}

// The message goes both into the JSON object and into the error line, so it is reported in either
// mode, while text stays empty.
StepOutput FailedStep(const std::string& label, const Status& status) {
  return {ExitCodeOf(status), "", JsonStep(label, "\"error\":" + JsonQuote(status.Message())),
          label + ": " + status.Message()};
}

// A step answered with a status only. A 0 answer is reported, not fatal.
static StepOutput Answered(const Step& step, const Status& status, const std::string& field,
                           const std::string& fields = "") {
  if (!status && status.error() != Error::kAnsweredZero) return FailedStep(step.label, status);
  // A non-empty fields must end with a comma, because the status field follows directly. For
  // "getppd /a" this gives {"step":"getppd /a","path":"/a","fetched":true}.
  const std::string json = JsonStep(step.label, fields + "\"" + field + "\":" + JsonBool(status.ok()));
  if (!status) return {kExitAnsweredZero, "", json, step.label + ": " + status.Message()};
  return {kExitOk, field + "\n", json, ""};
}

static StepOutput Get(bidi_client::Printer& printer, const Step& step) {
  Result<std::vector<bidi_client::Setting>> settings = printer.GetData(step.mask);
  const std::string mask = "\"mask\":" + std::to_string(step.mask) + ",";
  // An answer of 0 goes on to the code below, which still yields a complete object with an empty
  // "settings".
  if (!settings && settings.error() != Error::kAnsweredZero)
    return FailedStep(step.label, settings.error());
  StepOutput output;
  std::string members;
  // An empty vector stands in when there is no result, so *settings is not read on an error. The
  // loop keeps the temporary vector alive until it ends.
  for (const bidi_client::Setting& setting : settings ? *settings : std::vector<bidi_client::Setting>{}) {
    const std::string key = Utf8(setting.key), value = Utf8(setting.value);
    // Text and JSON escape separately: OneLine keeps each setting on a line of its own, JsonQuote
    // makes valid JSON strings.
    output.text += OneLine(key) + "=" + OneLine(value) + "\n";
    // Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) on
    // a literal plus a temporary string.
    if (!members.empty()) members += ',';
    members += JsonQuote(key);
    members += ':';
    members += JsonQuote(value);
  }
  output.json = JsonStep(step.label, mask + "\"settings\":{" + members + "}");
  if (!settings) {
    output.exit_code = kExitAnsweredZero;
    output.error = step.label + ": no settings (" + settings.error().Message() + ")";
  }
  return output;
}

static StepOutput Connected(bidi_client::Printer& printer, const Step& step) {
  Result<bool> connected =
      step.texts.empty() ? printer.IsConnected() : printer.IsConnectedTo(Wide(step.texts[0]));
  // This tests whether the call worked, not whether the printer connects; a false answer is a
  // result and is handled below.
  if (!connected) return FailedStep(step.label, connected.error());
  const std::string address = step.texts.empty() ? "" : "\"address\":" + JsonQuote(step.texts[0]) + ",";
  // "Not connected" gives status 1 but no error line, since the text on standard output already
  // says it.
  return {*connected ? kExitOk : kExitAnsweredZero, *connected ? "connected\n" : "not connected\n",
          JsonStep(step.label, address + "\"connected\":" + JsonBool(*connected)), ""};
}

static StepOutput Discover(bidi_client::Printer& printer, const Step& step) {
  Result<std::u16string> found = printer.Discover(Wide(step.texts[0]), Wide(step.texts[1]), step.value);
  if (!found && found.error() != Error::kAnsweredZero) return FailedStep(step.label, found.error());
  if (!found) {
    // null tells nothing found apart from a discovery that answered an empty text, which is
    // written as "".
    return {kExitAnsweredZero, "", JsonStep(step.label, "\"result\":null"),
            step.label + ": nothing found (" + found.error().Message() + ")"};
  }
  // Multi-byte text is followed by zero fill up to the count.
  std::u16string_view text = *found;
  // Without a NUL, find returns npos and substr keeps the whole text; u"ab\0\0" becomes u"ab".
  text = text.substr(0, text.find(u'\0'));
  std::string utf8 = Utf8(text);
  // Built before the newline is added, so the JSON holds the text as answered while the text
  // output still ends its line.
  const std::string json = JsonStep(step.label, "\"result\":" + JsonQuote(utf8));
  if (!utf8.empty() && utf8.back() != '\n') utf8 += '\n';
  return {kExitOk, utf8, json, ""};
}

StepOutput RunStep(bidi_client::Printer& printer, const Step& step) {
  switch (step.kind) {
    case StepKind::kRequest: {
      Status status = printer.Request(step.mask);
      // Unlike in Answered, any error counts as a failed step here, an answer of 0 included;
      // ExitCodeOf still maps that one to 1. Success prints no text.
      if (!status) return FailedStep(step.label, status);
      return {kExitOk, "", JsonStep(step.label, "\"mask\":" + std::to_string(step.mask)), ""};
    }
    case StepKind::kGet:
      return Get(printer, step);
    case StepKind::kConnected:
      return Connected(printer, step);
    case StepKind::kStartDiscover:
      return Answered(step, printer.StartDiscover(Wide(step.texts[0]), Wide(step.texts[1]), step.value),
                      "started");
    case StepKind::kDiscover:
      return Discover(printer, step);
    case StepKind::kStartGetPPD:
      return Answered(step, printer.StartGetPPD(Wide(step.texts[0])), "started",
                      "\"path\":" + JsonQuote(step.texts[0]) + ",");
    case StepKind::kGetPPD:
      return Answered(step, printer.GetPPD(Wide(step.texts[0])), "fetched",
                      "\"path\":" + JsonQuote(step.texts[0]) + ",");
  }
  // Reached only if kind holds a value outside the enumeration, as each case above returns.
  return FailedStep(step.label, Error::kInvalidArgument);
}
