// BiDiClient: the C++ client library of the bidi server. A client binds to
// the server of one device library, starts that server when nobody answers
// at its endpoint, and opens Printers, whose methods are the procedures of
// IBiDiServer.
//
//   bidi_client::ClientOptions options;
//   options.library_path = "/usr/lib/vx/libvxsim.so";
//   options.server_path = "/usr/bin/bidi-server";
//   bidi_client::BiDiClient client(options);
//   auto printer = client.Open(u"/etc/printer.ppd", u"192.0.2.10");
//   if (!printer) return printer.error().Message();
//   auto features = printer->GetData(bidi_client::kDataSetFeatures);
//   // printer closes itself (BiDiClose) when it goes out of scope
//
// The endpoint and the 12-byte share block are both named after the
// library's file title (TITLE:{01581BEB-...}) in the runtime directory.
// The share-block protocol: every call first refreshes the block's
// reference tick, so a server with active clients does not stop on
// idleness; the client count is raised only while SetKeepAlive(true) holds,
// which keeps an otherwise idle server alive. Counters change under the
// server instance mutex.
//
// Thread-safe: any number of threads may open and use Printers of one
// client (each Printer by one thread at a time).
#ifndef BIDI_CLIENT_BIDI_CLIENT_H
#define BIDI_CLIENT_BIDI_CLIENT_H

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/client_status.h"
#include "client/data_set_mask.h"
#include "client/printer.h"
#include "client/settings_text.h"
#include "foundation/auto_mutex.h"
#include "interface/message.h"
#include "platform/checked_mutex.h"
#include "rpc/client.h"
#include "interface/bidi_share.h"

namespace bidi_client {

struct ClientOptions {
  /// The device library the server serves (UTF-8 path). It names the
  /// endpoint and the share block, and is the argument of a started server.
  std::string library_path;
  /// The bidi-server executable to start when no server answers; empty: a
  /// server is never started.
  std::string server_path;
  /// Variables set in a started server's environment; the rest of ours is
  /// inherited (BIDI_RUNTIME_DIR must agree with ours).
  std::vector<std::pair<std::string, std::string>> server_environment;
  /// Calls this endpoint instead of the library's: a name in the runtime
  /// directory or "127.0.0.1:PORT". A server is then never started.
  std::string endpoint;
  /// How long Open keeps retrying after starting a server.
  std::chrono::milliseconds start_timeout{10000};
};

class BiDiClient {
 public:
  /// Binds nothing yet. Opens the share block (when a library is given) and
  /// the instance mutex. With neither a library nor an endpoint every call
  /// fails with kInvalidArgument.
  explicit BiDiClient(ClientOptions options);
  /// Lowers a client count still held. Printers must be gone by now.
  ~BiDiClient();
  BiDiClient(const BiDiClient&) = delete;
  BiDiClient& operator=(const BiDiClient&) = delete;

  /// BiDiOpen: opens a connection to the printer at \p address whose PPD is
  /// \p ppd_path, with the VP selector \p vp. The server does not talk to
  /// the device yet, so an unreachable printer opens fine. When no server
  /// answers and a server path is set, starts `bidi-server LIBRARY`
  /// detached (output discarded) and retries for up to start_timeout.
  /// Fails with kServerUnavailable (nobody answered; also when the start
  /// failed), kAnsweredZero (null handle), kInvalidArgument (a text holding a
  /// NUL), kRuntimeDirectory (no endpoint in an unusable runtime directory),
  /// kCallFailed or kBadAnswer.
  Result<Printer> Open(std::u16string_view ppd_path, std::u16string_view address,
                       std::u16string_view vp = {});

  /// Raises (true) or lowers (false) this client's client count in the share
  /// block; repeating a state does nothing. While raised the server never
  /// stops on idleness, so lower it when done; a process that dies holding
  /// it loses it at the server's next sweep.
  void SetKeepAlive(bool keep);

  /// The endpoint called (UTF-8); empty when there is none.
  const std::string& endpoint() const { return endpoint_; }

  /// Makes one call of \p op: refreshes the reference tick, marshals \p in,
  /// calls, and unmarshals into \p out. With \p may_start, a missing server
  /// is started as Open describes. Printer's methods go through here; tools
  /// and tests may use it for raw calls.
  Status Call(bidi_interface::Op op, const bidi_interface::Message& in,
              bidi_interface::Message& out, bool may_start = false);

 private:
  rpc::Status CallOnce(bidi_interface::Op op, const std::vector<std::byte>& request,
                       std::vector<std::byte>& response);
  rpc::Status StartServerAndCall(bidi_interface::Op op, const std::vector<std::byte>& request,
                                 std::vector<std::byte>& response);

  const ClientOptions options_;
  std::unique_ptr<CBiDiShare> share_;  // null without a library
  std::string endpoint_;
  std::unique_ptr<rpc::Client> rpc_;   // null without an endpoint
  AutoMutex instance_mutex_;           // the servers' instance mutex
  platform::CheckedMutex start_mutex_;  // one start at a time in this process
  platform::CheckedMutex keep_mutex_;
  bool keeping_ GUARDED_BY(keep_mutex_) = false;
};

}  // namespace bidi_client

#endif  // BIDI_CLIENT_BIDI_CLIENT_H
