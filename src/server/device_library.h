// DeviceLibrary: the device communication library the server was started
// with: the loaded module bound to its sixteen entry points, the library
// context they all receive first, and the one-time initialisation of it.
#ifndef BIDI_SERVER_DEVICE_LIBRARY_H
#define BIDI_SERVER_DEVICE_LIBRARY_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/checked_mutex.h"
#include "platform/module.h"
#include "vxdevice/vxdevice.h"

class DeviceLibrary {
 public:
  /// Loads the shared object at `path` (UTF-16) and resolves every entry
  /// point, in order. Returns null, with nothing left loaded, when the path
  /// is null or not a valid file name, the object cannot be loaded, or any
  /// entry point is missing; \p why, when given, then receives one line
  /// saying which. Nothing of the library runs here.
  static std::unique_ptr<DeviceLibrary> Load(const char16_t* path, std::string* why = nullptr);

  DeviceLibrary(const DeviceLibrary&) = delete;
  DeviceLibrary& operator=(const DeviceLibrary&) = delete;
  /// Terminates a context still initialised, then unloads the library. No
  /// entry point may be running.
  ~DeviceLibrary();

  /// The resolved entry points, all non-null; valid while this object lives.
  const VXEntryPoints& entries() const { return entries_; }

  /// The address every entry point takes first. The context changes only in
  /// EnsureInitialised and Terminate.
  std::intptr_t* context() { return &context_; }

  /// Calls VXServerInitialize unless it has already succeeded; a failure
  /// (negative result) is tried again at the next call. Thread-safe: one
  /// caller initialises, the others wait for its outcome.
  /// \return true when the context is initialised.
  bool EnsureInitialised();

  /// True once VXServerInitialize succeeded and until Terminate.
  bool initialised() const { return initialised_.load(std::memory_order_acquire); }

  /// Calls VXServerTerminate if the context is initialised and clears the
  /// flag. Callers make sure that no other entry point is running.
  /// \return true when the context was initialised.
  bool Terminate();

 private:
  DeviceLibrary(platform::Module module, const VXEntryPoints& entries)
      : module_(std::move(module)), entries_(entries) {}

  platform::Module module_;
  VXEntryPoints entries_;
  platform::CheckedMutex init_lock_;
  // Written under init_lock_; the entry points read it through context().
  std::intptr_t context_ GUARDED_BY(init_lock_) = 0;
  // Read without the lock and tested again under it.
  std::atomic<bool> initialised_{false};
};

#endif  // BIDI_SERVER_DEVICE_LIBRARY_H
