// DeviceHost: what a connection needs of the server that owns it: the
// device library's entry points and context, initialised once for the whole
// server. Connections sit below the server and reach it only through this
// seam; each connects and disconnects its own device with them.
#ifndef BIDI_CONNECTION_DEVICE_HOST_H
#define BIDI_CONNECTION_DEVICE_HOST_H

#include <cstdint>

#include "vxdevice/vxdevice.h"

class DeviceHost {
 public:
  virtual ~DeviceHost() = default;

  /// Initialises the library unless it already is; a failure is tried again
  /// at the next call. 1 when initialised.
  virtual int EnsureLibraryInitialised() = 0;
  /// The entry points once the library is initialised, else null.
  virtual const VXEntryPoints* InitialisedEntries() = 0;
  /// The address every entry point takes first.
  virtual std::intptr_t* LibraryContext() = 0;
};

#endif  // BIDI_CONNECTION_DEVICE_HOST_H
