// Binding, on-demand server start and the share-block protocol of the
// client library.
#include "client/bidi_client.h"

#include <algorithm>
#include <climits>
#include <filesystem>

#include "interface/instance_names.h"
#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/path.h"
#include "platform/process.h"
#include "platform/runtime_dir.h"
#include "platform/socket.h"

namespace bidi_client {

using bidi_interface::Message;
using bidi_interface::Op;

// Pause between attempts while a server that another process started comes
// up (ours says when it listens).
static constexpr platform::Milliseconds kRetryPause{20};

static std::unique_ptr<CBiDiShare> OpenShare(const std::string& library_path) {
  if (library_path.empty()) return nullptr;
  platform::Result<std::u16string> wide = platform::NarrowToWide(platform::kUtf8CodePage, library_path);
  if (!wide) return nullptr;
  return std::make_unique<CBiDiShare>(kBiDiShareMappingGuid, wide->c_str());
}

BiDiClient::BiDiClient(ClientOptions options)
    : options_(std::move(options)),
      share_(OpenShare(options_.library_path)),
      endpoint_(options_.endpoint.empty() ? (share_ ? share_->Endpoint() : std::string()) : options_.endpoint),
      instance_mutex_(kBiDiInstanceMutexName) {
  if (!endpoint_.empty())
    rpc_ = std::make_unique<rpc::Client>(endpoint_, bidi_interface::kBiDiServerSyntax);
}

BiDiClient::~BiDiClient() { SetKeepAlive(false); }

void BiDiClient::SetKeepAlive(bool keep) {
  platform::CheckedLock lock(keep_mutex_);
  if (keep == keeping_ || share_ == nullptr) return;
  AutoLock instance(instance_mutex_);
  if (keep) {
    share_->IncrementClientCount();
  } else {
    share_->DecrementClientCount();
  }
  keeping_ = keep;
}

rpc::Status BiDiClient::CallOnce(Op op, const std::vector<std::byte>& request,
                                 std::vector<std::byte>& response) {
  // The tick is written without the instance mutex, as servers read it.
  if (share_ != nullptr) share_->RefreshReferenceTick();
  return rpc_->Call(static_cast<std::uint16_t>(op), request, response);
}

rpc::Status BiDiClient::StartServerAndCall(Op op, const std::vector<std::byte>& request,
                                           std::vector<std::byte>& response) {
  // Threads that found no server together start one: the first starts it,
  // the others find it answering.
  platform::CheckedLock lock(start_mutex_);
  rpc::Status status = CallOnce(op, request, response);
  if (status != rpc::Status::kServerUnavailable) return status;
  platform::DetachedOptions detached;
  detached.environment = options_.server_environment;
  detached.discard_output = true;
  platform::UniqueFd ready;
  detached.ready = &ready;
  // A server started from another directory must still find the library.
  std::error_code ignored;
  const std::string library = std::filesystem::absolute(options_.library_path, ignored).string();
  if (!platform::SpawnDetached(options_.server_path, {library}, detached)) return status;
  platform::Deadline deadline(options_.start_timeout);
  // The ready pipe reads end of file once the server listens, or once it
  // ended: then no fixed pause comes before the first call.
  const int wait_for[] = {ready.get()};
  const auto wait_ms = std::min<platform::Milliseconds::rep>(deadline.remaining().count(), INT_MAX);
  (void)platform::WaitReadable(wait_for, static_cast<int>(wait_ms));
  status = CallOnce(op, request, response);
  // A second server another process started at the same time exits at
  // once; whichever serves answers here.
  while (status == rpc::Status::kServerUnavailable && !deadline.passed()) {
    platform::Sleep(kRetryPause);
    status = CallOnce(op, request, response);
  }
  return status;
}

// No usable endpoint: the runtime directory's fault when it is unusable.
static Error EndpointError() {
  return platform::RuntimeDirectory() ? Error::kInvalidArgument : Error::kRuntimeDirectory;
}

static Error ErrorOf(rpc::Status status) {
  switch (status) {
    case rpc::Status::kServerUnavailable:
      return Error::kServerUnavailable;
    case rpc::Status::kContextMismatch:
      return Error::kConnectionLost;
    case rpc::Status::kInvalidEndpoint:
      return EndpointError();
    case rpc::Status::kProtocolError:
      return Error::kBadAnswer;
    default:
      return Error::kCallFailed;
  }
}

Status BiDiClient::Call(Op op, const Message& in, Message& out, bool may_start) {
  if (rpc_ == nullptr) return EndpointError();
  const bidi_interface::Layout& layout = bidi_interface::LayoutOf(op);
  std::vector<std::byte> request, response;
  if (!bidi_interface::Push(layout.in, in, request)) return Error::kInvalidArgument;
  rpc::Status status = CallOnce(op, request, response);
  const bool can_start = may_start && !options_.server_path.empty() &&
                         !options_.library_path.empty() && options_.endpoint.empty();
  if (status == rpc::Status::kServerUnavailable && can_start)
    status = StartServerAndCall(op, request, response);
  if (status != rpc::Status::kOk) return Status(ErrorOf(status), status);
  if (!bidi_interface::Pull(layout.out, response, out))
    return Status(Error::kBadAnswer, rpc::Status::kBadStubData);
  return Status();
}

static bool HasNul(std::u16string_view text) { return text.find(u'\0') != std::u16string_view::npos; }

Result<Printer> BiDiClient::Open(std::u16string_view ppd_path, std::u16string_view address,
                                 std::u16string_view vp) {
  if (HasNul(ppd_path) || HasNul(address) || HasNul(vp)) return Error::kInvalidArgument;
  Message in{{}, {std::u16string(ppd_path), std::u16string(address), std::u16string(vp)}, {}, {}};
  Message out;
  if (Status status = Call(Op::kBiDiOpen, in, out, true); !status) return status;
  if (out.handles.size() != 1) return Error::kBadAnswer;
  if (out.handles[0].IsNull()) return Error::kAnsweredZero;
  return Printer(*this, out.handles[0]);
}

}  // namespace bidi_client
