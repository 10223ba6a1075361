// Printer: one printer connection opened with BiDiClient::Open, owning its
// context handle. Each method is one IBiDiServer procedure on that handle;
// destroying the object closes the connection (BiDiClose).
#ifndef BIDI_CLIENT_PRINTER_H
#define BIDI_CLIENT_PRINTER_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "client/client_status.h"
#include "client/settings_text.h"
#include "interface/bidi_interface.h"
#include "interface/message.h"
#include "rpc/context_handle.h"

namespace bidi_client {

class BiDiClient;

/// Not thread-safe: one thread at a time per Printer (the server runs the
/// calls of one handle one at a time anyway); distinct Printers may be used
/// on distinct threads. Must not outlive the BiDiClient that opened it.
///
/// Every method fails with kServerUnavailable when no server answers (the
/// server ended, taking the connection with it), with kConnectionLost when
/// the server answering does not know the handle (it restarted; open the
/// printer again), with kInvalidArgument after Close or for a text holding a
/// NUL, and with kCallFailed or kBadAnswer as BiDiClient describes. Paths
/// are used by the server as given: pass absolute ones. Calls refresh the
/// share block's reference tick; they never start a server.
class Printer {
 public:
  Printer(Printer&& other) noexcept;
  /// Closes the connection held before taking \p other's.
  Printer& operator=(Printer&& other) noexcept;
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;
  /// Closes the connection if still open; errors are ignored.
  ~Printer();

  /// BiDiRequest: asks for the data sets of \p mask in the background.
  Status Request(std::uint32_t mask);
  /// BiDiGetData: the settings the data sets of \p mask supplied, fetching
  /// them first when needed (blocks until they are there). kAnsweredZero
  /// when no setting of the mask is there (the fetch failed, the PPD is
  /// missing, or the mask is 0).
  Result<std::vector<Setting>> GetData(std::uint32_t mask);
  /// BiDiGetData, the answer unparsed: every setting as key, NUL, value, NUL,
  /// NUL, then the final NUL (the counted array as sent).
  Result<std::u16string> GetDataText(std::uint32_t mask);
  /// BiDiIsConnected: whether the device connects (connecting on demand).
  Result<bool> IsConnected();
  /// BiDiIsConnectedTo: whether connected to \p address (ignoring case).
  Result<bool> IsConnectedTo(std::u16string_view address);
  /// BiDiStartDiscover: starts a discovery of the whole server.
  Status StartDiscover(std::u16string_view first, std::u16string_view second, std::int32_t value);
  /// BiDiDiscover: the discovery's text, waiting for it. The array as sent:
  /// converted multi-byte text is followed by zero fill up to the count.
  Result<std::u16string> Discover(std::u16string_view first, std::u16string_view second,
                                  std::int32_t value);
  /// BiDiStartGetPPD: starts fetching the device's PPD to \p path (a path on
  /// the server's host).
  Status StartGetPPD(std::u16string_view path);
  /// BiDiGetPPD: fetches the device's PPD to \p path and waits for it.
  Status GetPPD(std::u16string_view path);

  /// BiDiClose. The handle is dropped whatever the answer (a server that
  /// does not know it any more has nothing to close).
  Status Close();
  /// False after Close or a move.
  bool IsOpen() const { return !handle_.IsNull(); }
  /// The context handle (null when closed).
  const rpc::ContextHandle& handle() const { return handle_; }

 private:
  friend class BiDiClient;
  Printer(BiDiClient& client, const rpc::ContextHandle& handle) : client_(&client), handle_(handle) {}
  // A procedure that takes the handle, \p strings and \p longs and answers a
  // long; \p out receives the whole answer.
  Result<std::int32_t> LongCall(bidi_interface::Op op, std::vector<std::u16string_view> strings,
                                std::vector<std::int32_t> longs, bidi_interface::Message& out);
  Result<std::int32_t> LongCall(bidi_interface::Op op, std::vector<std::u16string_view> strings,
                                std::vector<std::int32_t> longs);
  // The same for the two procedures that also answer a counted array.
  Result<std::u16string> ArrayCall(bidi_interface::Op op, std::vector<std::u16string_view> strings,
                                   std::vector<std::int32_t> longs);

  BiDiClient* client_;
  rpc::ContextHandle handle_;
};

}  // namespace bidi_client

#endif  // BIDI_CLIENT_PRINTER_H
