// DeviceLibrary: the device communication library the server was started
// with, loaded from its path and bound to its sixteen entry points.
#ifndef BIDI_SERVER_DEVICE_LIBRARY_H
#define BIDI_SERVER_DEVICE_LIBRARY_H

#include <memory>
#include <string_view>

#include "platform/module.h"
#include "vxdevice/vxdevice.h"

class DeviceLibrary {
 public:
  /// Loads the shared object at `path` (UTF-16) and resolves every entry
  /// point, in order. Returns null, with nothing left loaded, when the path
  /// is null or not a valid file name, the object cannot be loaded, or any
  /// entry point is missing.
  static std::unique_ptr<DeviceLibrary> Load(const char16_t* path);

  DeviceLibrary(const DeviceLibrary&) = delete;
  DeviceLibrary& operator=(const DeviceLibrary&) = delete;
  /// Unloads the library; its entry points must no longer be running.
  ~DeviceLibrary() = default;

  /// The resolved entry points, all non-null; valid while this object lives.
  const VXEntryPoints& entries() const { return entries_; }

 private:
  DeviceLibrary(platform::Module module, const VXEntryPoints& entries)
      : module_(std::move(module)), entries_(entries) {}

  platform::Module module_;
  VXEntryPoints entries_;
};

#endif  // BIDI_SERVER_DEVICE_LIBRARY_H
