// Giving the allocator's free pages back: glibc's malloc_trim.
#include "platform/free_memory.h"

#include <malloc.h>

namespace platform {

void ReturnFreeMemory() { ::malloc_trim(0); }

}  // namespace platform
