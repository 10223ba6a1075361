// Closing each kind of OS handle once.
#include "platform/unique_handle.h"

#include "platform/unix.h"

namespace platform {

void FdTraits::Close(int fd) {
  // Linux always frees the descriptor, even when close reports EINTR.
  ::close(fd);
}

void MappingTraits::Close(Mapping mapping) { ::munmap(mapping.address, mapping.length); }

void ModuleTraits::Close(void* module) { ::dlclose(module); }

void* IconvTraits::Invalid() { return reinterpret_cast<void*>(static_cast<intptr_t>(-1)); }

void IconvTraits::Close(void* cd) { ::iconv_close(static_cast<iconv_t>(cd)); }

}  // namespace platform
