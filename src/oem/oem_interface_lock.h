// The process-wide OEM manager, held by a Syncher<OEMManager> that is built on
// first use, and scoped access to its plug-in interface under the holder's
// lock, so only one thread uses the plug-in (and DES keys derived from it) at
// a time.
#pragma once

#include "foundation/syncher.h"
#include "oem/oem_interface.h"
#include "oem/oem_manager.h"

/// Locks the process-wide OEM manager for the lifetime of the object.
/// The first construction in the process creates the manager from
/// \p plugin_path; later paths are ignored. The server passes none, so it
/// never loads a plug-in and `get()` is null.
/// The lock is the Syncher's AutoMutex: other threads wait; a nested lock on
/// the same thread does not wait, and the inner one's end frees the mutex.
class OEMInterfaceLock final {
 public:
  /// \param [in] plugin_path NUL-terminated UTF-16 path, or null for none.
  explicit OEMInterfaceLock(const char16_t* plugin_path = nullptr);
  ~OEMInterfaceLock();
  OEMInterfaceLock(const OEMInterfaceLock&) = delete;
  OEMInterfaceLock& operator=(const OEMInterfaceLock&) = delete;

  /// The plug-in's interface (possibly inert), or null without a plug-in.
  COEMInterface* get() const { return interface_; }

 private:
  Syncher<OEMManager>* holder_;
  COEMInterface* interface_ = nullptr;
};
