// DeviceHost: what a connection needs of the server that owns it, the
// device library's entry points and context and the connect and disconnect
// rules. The server implements it; connections sit below the server and
// reach it only through this seam.
#ifndef BIDI_CONNECTION_DEVICE_HOST_H
#define BIDI_CONNECTION_DEVICE_HOST_H

#include <cstdint>

#include "vxdevice/vxdevice.h"

class CBiDiConnection;

class DeviceHost {
 public:
  virtual ~DeviceHost() = default;

  /// Initialises the library if needed, then connects \p connection unless
  /// it already connected or failed to. 1 on a successful connect, else 0.
  virtual int ConnectPrinter(CBiDiConnection* connection) = 0;
  /// Disconnects a connected \p connection, drains its operations and
  /// resets its state. 0 only for a null connection.
  virtual int DisconnectPrinter(CBiDiConnection* connection) = 0;
  /// The entry points once the library is initialised, else null.
  virtual const VXEntryPoints* InitialisedEntries() = 0;
  /// The address every entry point takes first.
  virtual std::intptr_t* LibraryContext() = 0;
};

#endif  // BIDI_CONNECTION_DEVICE_HOST_H
