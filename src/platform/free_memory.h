// Giving the allocator's free pages back to the system.
#ifndef BIDI_PLATFORM_FREE_MEMORY_H
#define BIDI_PLATFORM_FREE_MEMORY_H

namespace platform {

/// Returns the free pages the allocator holds, in every arena, to the
/// system. Ended workers leave their freed memory in the arenas they used;
/// without this a server that once served many connections stays that large.
void ReturnFreeMemory();

}  // namespace platform

#endif  // BIDI_PLATFORM_FREE_MEMORY_H
