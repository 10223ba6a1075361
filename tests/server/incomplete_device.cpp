// A device library that lacks VXServerGetPPD: the server must refuse it.
#include "vxdevice/vxdevice.h"

// Stands in for a device library by defining its entry points as stubs, with VXServerGetPPD left
// out. Initialize and Terminate answer 0 and the rest answer -1, and no stub touches its
// arguments, so lists, device blocks and output pointers stay as the caller had them. The refusal
// has to come while the entry points are being resolved, before any stub is called. Adding the
// absent function would make the library bindable and defeat the tests that load it.
std::intptr_t VXServerInitialize(std::intptr_t*) { return 0; }
std::intptr_t VXServerTerminate(std::intptr_t*) { return 0; }
std::intptr_t VXServerConnect(std::intptr_t*, const char16_t*, VXDeviceBlock*) { return -1; }
std::intptr_t VXServerDisconnect(std::intptr_t*, VXDeviceBlock*) { return -1; }
std::intptr_t VXServerGetInstallablesList(std::intptr_t*, VXDeviceBlock*, VXObList*,
                                          std::intptr_t) {
  return -1;
}
std::intptr_t VXServerFreeInstallablesList(std::intptr_t*, VXDeviceBlock*, VXObList*) { return -1; }
std::intptr_t VXServerGetFeaturesList(std::intptr_t*, VXDeviceBlock*, VXObList*, std::intptr_t) {
  return -1;
}
std::intptr_t VXServerFreeFeaturesList(std::intptr_t*, VXDeviceBlock*, VXObList*) { return -1; }
std::intptr_t VXServerGetEMailNotifyInfo(std::intptr_t*, VXDeviceBlock*, VXEmailNotification*,
                                         std::intptr_t) {
  return -1;
}
std::intptr_t VXServerGetMultipleDefaults(std::intptr_t*, VXDeviceBlock*, VXObList*,
                                          std::intptr_t) {
  return -1;
}
std::intptr_t VXServerFreeMultipleDefaults(std::intptr_t*, VXDeviceBlock*, VXObList*) { return -1; }
std::intptr_t VXServerGetVPAttributes(std::intptr_t*, VXDeviceBlock*, const char16_t*, VXObList*,
                                      VXObList*) {
  return -1;
}
std::intptr_t VXServerFreeVPAttributes(std::intptr_t*, VXDeviceBlock*, VXObList*, VXObList*) {
  return -1;
}
// Neither output pointer is written, so a caller has nothing to read or to free after the -1.
std::intptr_t VXServerDiscover(std::intptr_t*, std::uint32_t*, char**, const char16_t*,
                               const char16_t*, std::int32_t) {
  return -1;
}
std::intptr_t VXServerFreeDiscover(std::intptr_t*, char**) { return -1; }
