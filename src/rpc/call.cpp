// One call as its stub sees it: stub data and context handles.
#include "rpc/call.h"

namespace rpc {

Call::~Call() {
  if (holds_) table_.Release(group_, held_, close_);
}

bool Call::UseHandle(const ContextHandle& handle, void*& user) {
  if (holds_) return false;
  if (!table_.Acquire(group_, definition_.syntax.uuid, handle, user)) return false;
  holds_ = true;
  held_ = handle;
  return true;
}

bool Call::NewHandle(void* user, ContextHandle& handle) {
  return table_.Create(group_, definition_.syntax.uuid, user, definition_.rundown, handle);
}

}  // namespace rpc
