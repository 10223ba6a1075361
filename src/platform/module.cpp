// Loading shared objects and resolving their entry points.
#include "platform/module.h"

#include "platform/unix.h"

namespace platform {

// Wraps dlopen and dlsym: Load hands the handle to a Module, and addresses from Symbol hold only
// while the object stays loaded.
Result<Module> Module::Load(const std::string& path, std::string* message) {
  if (path.empty() || path.find('\0') != std::string::npos) return Error::kInvalidArgument;
  UniqueModuleHandle handle(::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
  if (!handle) {
    // dlerror clears its message once read, so it is called only once.
    const char* why = ::dlerror();
    if (message != nullptr) *message = why != nullptr ? why : "";
    return Error::kNotFound;
  }
  return Module(std::move(handle));
}

void* Module::Symbol(const char* name) const {
  if (!handle_ || name == nullptr) return nullptr;
  return ::dlsym(handle_.get(), name);
}

}  // namespace platform
