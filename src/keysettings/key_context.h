// CKeyContext: what the job-code operations of the key settings need to know
// about the configuration they serve.
#ifndef BIDI_KEYSETTINGS_KEY_CONTEXT_H
#define BIDI_KEYSETTINGS_KEY_CONTEXT_H

#include <cstdint>

#include "platform/code_page.h"
#include "store/key_forest.h"

class CBaseSoup;
class KVCache;

/// A plain record the caller fills; every member is borrowed and must outlive
/// the calls it is passed to. A null context or a null soup makes every code
/// operation give 0 (null for GetInvocation).
struct CKeyContext {
  OptionForest* forest = nullptr;        ///< options and attributes of the keys
  CBaseSoup* soup = nullptr;             ///< the configuration's soup
  std::uint32_t code_page = platform::kThreadAnsiCodePage;           ///< code page of narrow job code
  KVCache* current_values = nullptr;     ///< current setting of every key
};

#endif  // BIDI_KEYSETTINGS_KEY_CONTEXT_H
