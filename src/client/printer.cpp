// The client's printer: one method per procedure on its handle.
#include "client/printer.h"

#include "client/bidi_client.h"

namespace bidi_client {

using bidi_interface::Message;
using bidi_interface::Op;

// Carries out printer operations as calls on one context handle, sent through BiDiClient::Call.
// CallWithHandle checks and packs the arguments, LongCall insists on exactly one long in the
// answer, ArrayCall also takes the counted array, and Answer and Flag turn the long into a status
// or a bool. The handle has a single owner: a move leaves the source null, and on a null handle
// Close does nothing while the other operations fail before sending.
Printer::Printer(Printer&& other) noexcept : client_(other.client_), handle_(other.handle_) {
  other.handle_ = {};
}

Printer& Printer::operator=(Printer&& other) noexcept {
  // Without this test, assigning a printer to itself would close its own connection.
  if (this != &other) {
    (void)Close();
    client_ = other.client_;
    handle_ = other.handle_;
    other.handle_ = {};
  }
  return *this;
}

Printer::~Printer() { (void)Close(); }

static bool AnyNul(const std::vector<std::u16string_view>& strings) {
  for (std::u16string_view text : strings)
    if (text.find(u'\0') != std::u16string_view::npos) return true;
  return false;
}

// Sends the handle with \p strings and \p longs; \p out holds the answer.
static Status CallWithHandle(BiDiClient& client, const rpc::ContextHandle& handle, Op op,
                             const std::vector<std::u16string_view>& strings,
                             std::vector<std::int32_t> longs, Message& out) {
  // A closed printer has nothing the server would accept.
  if (handle.IsNull() || AnyNul(strings)) return Error::kInvalidArgument;
  Message in{{handle}, {strings.begin(), strings.end()}, std::move(longs), {}};
  return client.Call(op, in, out);
}

Result<std::int32_t> Printer::LongCall(Op op, std::vector<std::u16string_view> strings,
                                       std::vector<std::int32_t> longs, Message& out) {
  if (Status status = CallWithHandle(*client_, handle_, op, strings, std::move(longs), out); !status)
    return status;
  // The count is checked before the element is read, so an answer without a long becomes an error
  // instead of an access past the end.
  if (out.longs.size() != 1) return Error::kBadAnswer;
  return out.longs[0];
}

Result<std::int32_t> Printer::LongCall(Op op, std::vector<std::u16string_view> strings,
                                       std::vector<std::int32_t> longs) {
  Message out;
  return LongCall(op, std::move(strings), std::move(longs), out);
}

Result<std::u16string> Printer::ArrayCall(Op op, std::vector<std::u16string_view> strings,
                                          std::vector<std::int32_t> longs) {
  Message out;
  Result<std::int32_t> answer = LongCall(op, std::move(strings), std::move(longs), out);
  if (!answer) return answer.error();
  // Zero is tested before the array is looked at, so an array sent along with it is dropped.
  if (*answer == 0) return Error::kAnsweredZero;
  // A nonzero answer without an array gives an empty string here, not an error; GetData then
  // reports kBadAnswer, because ParseSettings requires the final NUL.
  return std::move(out.array).value_or(std::u16string());
}

// 1 is success, 0 the procedure's failure.
static Status Answer(const Result<std::int32_t>& result) {
  if (!result) return result.error();
  return *result != 0 ? Status() : Status(Error::kAnsweredZero);
}

// Unlike in Answer, 0 is a valid result here and means false; only a failed call gives an error.
static Result<bool> Flag(const Result<std::int32_t>& result) {
  if (!result) return result.error();
  return *result != 0;
}

// The answer's content is not examined, so an ok status says that the call went through, not that
// data was fetched.
Status Printer::Request(std::uint32_t mask) {
  Message out;
  return CallWithHandle(*client_, handle_, Op::kBiDiRequest, {},
                        {static_cast<std::int32_t>(mask)}, out);
}

Result<std::u16string> Printer::GetDataText(std::uint32_t mask) {
  // Longs travel signed; the cast keeps the mask's bits, so bit 31 merely makes the number
  // negative.
  return ArrayCall(Op::kBiDiGetData, {}, {static_cast<std::int32_t>(mask)});
}

Result<std::vector<Setting>> Printer::GetData(std::uint32_t mask) {
  Result<std::u16string> text = GetDataText(mask);
  if (!text) return text.error();
  std::optional<std::vector<Setting>> settings = ParseSettings(*text);
  if (!settings) return Error::kBadAnswer;
  return std::move(settings).value();
}

Result<bool> Printer::IsConnected() { return Flag(LongCall(Op::kBiDiIsConnected, {}, {})); }

Result<bool> Printer::IsConnectedTo(std::u16string_view address) {
  return Flag(LongCall(Op::kBiDiIsConnectedTo, {address}, {}));
}

Status Printer::StartDiscover(std::u16string_view first, std::u16string_view second,
                              std::int32_t value) {
  return Answer(LongCall(Op::kBiDiStartDiscover, {first, second}, {value}));
}

Result<std::u16string> Printer::Discover(std::u16string_view first, std::u16string_view second,
                                         std::int32_t value) {
  return ArrayCall(Op::kBiDiDiscover, {first, second}, {value});
}

Status Printer::StartGetPPD(std::u16string_view path) {
  return Answer(LongCall(Op::kBiDiStartGetPPD, {path}, {}));
}

Status Printer::GetPPD(std::u16string_view path) {
  return Answer(LongCall(Op::kBiDiGetPPD, {path}, {}));
}

Status Printer::Close() {
  // Lets the destructor run after an explicit Close or a move without sending a second call.
  if (handle_.IsNull()) return Status();
  Message out;
  Status status = CallWithHandle(*client_, handle_, Op::kBiDiClose, {}, {}, out);
  // Cleared only after the call, which reads handle_ by reference, and before the answer is
  // judged, so a failed Close also leaves the printer closed.
  handle_ = {};
  // A good answer is exactly one handle, and it is null; a failed call keeps its own status.
  if (status && (out.handles.size() != 1 || !out.handles[0].IsNull())) return Error::kBadAnswer;
  return status;
}

}  // namespace bidi_client
