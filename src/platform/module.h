// Module: a shared object loaded for its entry points, standing in for
// LoadLibraryExW / GetProcAddress / FreeLibrary.
//
// Loaded with dlopen(RTLD_NOW | RTLD_LOCAL): every symbol is bound at load,
// so a missing dependency fails the load rather than a later call, and the
// module's symbols never satisfy other modules. The destructor unloads.
// Left out on purpose: loading as a data file (see pe_image.h for reading
// resources) and reference counting across owners.
#ifndef BIDI_PLATFORM_MODULE_H
#define BIDI_PLATFORM_MODULE_H

#include <string>

#include "platform/result.h"
#include "platform/unique_handle.h"

namespace platform {

class Module {
 public:
  /// Loads the shared object at \p path (UTF-8). kNotFound when it cannot be
  /// loaded; \p message, when given, receives the loader's explanation.
  static Result<Module> Load(const std::string& path, std::string* message = nullptr);

  /// The address of the exported symbol \p name, or nullptr when missing.
  void* Symbol(const char* name) const;

  /// Symbol() as a function pointer of type F (e.g. `int(int)`).
  template <class F>
  F* Function(const char* name) const {
    return reinterpret_cast<F*>(Symbol(name));
  }

 private:
  explicit Module(UniqueModuleHandle handle) : handle_(std::move(handle)) {}
  UniqueModuleHandle handle_;
};

}  // namespace platform

#endif  // BIDI_PLATFORM_MODULE_H
