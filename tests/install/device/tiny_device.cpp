// The smallest device library: every printer connects and reports its
// duplex unit installed. Built against the installed SDK only.
#include <vxdevice/vxdevice.h>

#include <cstring>

namespace {
// Implements the VXServer entry points with fixed answers: 0 for success, -1 for what it does not
// offer. It keeps no state, so the context and the device block are filled once and not read
// again. The feature list is the one place where memory changes hands: the Get appends a heap
// record, and the matching Free deletes it through Release, which the other list-freeing entries
// share.
void Copy(char16_t* to, const char16_t* from) {
  while ((*to++ = *from++) != u'\0') {
  }
}

std::intptr_t Ok() { return 0; }

// Deletes what a Get appended.
std::intptr_t Release(VXObList* list) {
  // GetNext moves the position on before the record is deleted, so the loop never steps from a
  // deleted one. An empty list starts at null and skips the loop.
  for (VXObList::Position at = list->GetHeadPosition(); at != nullptr;) delete list->GetNext(at);
  // The nodes still hold the deleted pointers, so they have to go too.
  list->RemoveAll();
  return 0;
}
}  // namespace

extern "C" {
std::intptr_t VXServerInitialize(std::intptr_t* context) { *context = 1; return Ok(); }
std::intptr_t VXServerTerminate(std::intptr_t*) { return Ok(); }
std::intptr_t VXServerConnect(std::intptr_t*, const char16_t*, VXDeviceBlock* device) {
  std::memset(device->bytes, 0, sizeof device->bytes);
  return Ok();
}
std::intptr_t VXServerDisconnect(std::intptr_t*, VXDeviceBlock*) { return Ok(); }
std::intptr_t VXServerGetInstallablesList(std::intptr_t*, VXDeviceBlock*, VXObList*, std::intptr_t) { return Ok(); }
std::intptr_t VXServerFreeInstallablesList(std::intptr_t*, VXDeviceBlock*, VXObList* list) { return Release(list); }
std::intptr_t VXServerGetFeaturesList(std::intptr_t*, VXDeviceBlock*, VXObList* list, std::intptr_t) {
  auto* record = new VXKeyVal;
  Copy(record->key, u"Duplex Unit");
  Copy(record->value, u"Installed");
  // The list takes the record over only when AddTail succeeds; on null it still belongs to this
  // function and is deleted here.
  if (list->AddTail(record) == nullptr) {
    delete record;
    return -1;
  }
  return Ok();
}
std::intptr_t VXServerFreeFeaturesList(std::intptr_t*, VXDeviceBlock*, VXObList* list) { return Release(list); }
std::intptr_t VXServerGetEMailNotifyInfo(std::intptr_t*, VXDeviceBlock*, VXEmailNotification* notification,
                                         std::intptr_t) {
  notification->ready = 0;
  return Ok();
}
std::intptr_t VXServerGetMultipleDefaults(std::intptr_t*, VXDeviceBlock*, VXObList*, std::intptr_t) { return Ok(); }
std::intptr_t VXServerFreeMultipleDefaults(std::intptr_t*, VXDeviceBlock*, VXObList* list) { return Release(list); }
std::intptr_t VXServerGetVPAttributes(std::intptr_t*, VXDeviceBlock*, const char16_t*, VXObList*, VXObList*) {
  return Ok();
}
std::intptr_t VXServerFreeVPAttributes(std::intptr_t*, VXDeviceBlock*, VXObList* first, VXObList* second) {
  Release(first);
  // Both lists are emptied, and the second result can stand for both because Release returns 0 in
  // either case.
  return Release(second);
}
std::intptr_t VXServerDiscover(std::intptr_t*, std::uint32_t*, char**, const char16_t*, const char16_t*,
                               std::int32_t) {
  // The output parameters stay untouched, and with nothing allocated VXServerFreeDiscover has
  // nothing to free.
  return -1;
}
std::intptr_t VXServerFreeDiscover(std::intptr_t*, char**) { return Ok(); }
std::intptr_t VXServerGetPPD(std::intptr_t*, VXDeviceBlock*, const char16_t*) { return -1; }
}
