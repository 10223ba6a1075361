// Binding of the device communication library.
#include "server/device_library.h"

#include <cstring>

#include "platform/path.h"

std::unique_ptr<DeviceLibrary> DeviceLibrary::Load(const char16_t* path, std::string* why) {
  std::string ignored;
  std::string& reason = why != nullptr ? *why : ignored;
  if (path == nullptr) return nullptr;
  platform::Result<std::string> native = platform::NativePath(path);
  if (!native) {
    reason = "the device library's path is not a valid file name";
    return nullptr;
  }
  std::string message;
  platform::Result<platform::Module> module = platform::Module::Load(*native, &message);
  if (!module) {
    reason = "cannot load the device library: " + message;
    return nullptr;
  }
  void* resolved[kVXEntryPointCount];
  for (std::size_t i = 0; i < kVXEntryPointCount; ++i) {
    resolved[i] = module->Symbol(kVXEntryPointNames[i]);
    if (resolved[i] == nullptr) {
      reason = "the device library " + *native + " lacks the entry point " + kVXEntryPointNames[i];
      return nullptr;
    }
  }
  // The members are the entry points' pointers in resolution order.
  VXEntryPoints entries;
  // The copy relies on the struct holding nothing but pointers, in the order of the name table.
  // This check catches a differing count, not a swapped order.
  static_assert(sizeof resolved == sizeof entries);
  std::memcpy(&entries, resolved, sizeof entries);
  return std::unique_ptr<DeviceLibrary>(new DeviceLibrary(std::move(module).value(), entries));
}

// The body runs before the members are destroyed, so module_ is still loaded while the library's
// terminate entry point is called.
DeviceLibrary::~DeviceLibrary() { Terminate(); }

bool DeviceLibrary::EnsureInitialised() {
  if (initialised()) return true;
  platform::CheckedLock lock(init_lock_);
  // A thread that waited for the lock finds the flag set and skips a second Initialize. Zero and
  // positive results both count as success.
  if (!initialised_.load(std::memory_order_relaxed) && entries_.Initialize(&context_) >= 0) {
    // Release pairs with the acquire in initialised(), so a caller that skips the lock sees the
    // context Initialize wrote.
    initialised_.store(true, std::memory_order_release);
  }
  return initialised_.load(std::memory_order_relaxed);
}

bool DeviceLibrary::Terminate() {
  platform::CheckedLock lock(init_lock_);
  if (!initialised_.load(std::memory_order_relaxed)) return false;
  // The library's answer changes nothing: the context is finished either way.
  (void)entries_.Terminate(&context_);
  // Once cleared, a later EnsureInitialised calls Initialize again on the same context_.
  initialised_.store(false, std::memory_order_release);
  return true;
}
