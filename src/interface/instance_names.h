// Names every server process and client of one device library agree on: the
// share block's mapping GUID and the mutex around share-block updates.
#ifndef BIDI_INTERFACE_INSTANCE_NAMES_H
#define BIDI_INTERFACE_INSTANCE_NAMES_H

/// Mapping GUID the server and its clients pass to CBiDiShare.
inline constexpr char16_t kBiDiShareMappingGuid[] = u"{01581BEB-3E9F-4a55-9C8B-E3EF66344B5E}";

/// Name of the mutex every server and client takes around its share-block updates.
inline constexpr char16_t kBiDiInstanceMutexName[] = u"{DEADE49F-0F51-48a6-9853-84DBE9985AFF}";

#endif  // BIDI_INTERFACE_INSTANCE_NAMES_H
