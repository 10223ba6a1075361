// Giving the allocator's free pages back: glibc's malloc_trim, or the
// sanitizer's purge when AddressSanitizer's allocator stands in for glibc's.
#include "platform/free_memory.h"

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
#define BIDI_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BIDI_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef BIDI_ADDRESS_SANITIZER
// The sanitizer runtime exports it; not every compiler ships its header.
extern "C" void __sanitizer_purge_allocator();
#endif

namespace platform {

void ReturnFreeMemory() {
#ifdef BIDI_ADDRESS_SANITIZER
  // malloc_trim reaches only glibc's arenas, which hold nothing here.
  __sanitizer_purge_allocator();
#else
  ::malloc_trim(0);
#endif
}

}  // namespace platform
