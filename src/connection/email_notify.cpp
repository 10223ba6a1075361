// E-mail notification readiness as a one-record device list.
#include "connection/email_notify.h"

#include <string_view>

#include "connection/device_data.h"
#include "connection/device_list.h"

// Copies \p text into a record field of \p capacity units, terminated.
static void CopyToField(std::u16string_view text, char16_t* field, std::size_t capacity) {
  std::size_t length = text.copy(field, capacity - 1);
  field[length] = u'\0';
}

int FetchEMailNotify(const FetchScope& scope) {
  const DeviceCall& call = scope.call;
  VXEmailNotification notification;
  if (call.entries->GetEMailNotifyInfo(call.context, call.device, &notification, 0) < 0) return 0;
  VXKeyVal record;
  CopyToField(u"BIDI_EmailReady", record.key, kVXKeyChars);
  CopyToField(notification.ready != 0 ? u"Yes" : u"No", record.value, kVXValueChars);
  // The list only points at the record; both live on this frame.
  VXObList list(kVXListBlockSize);
  if (list.AddTail(&record) == nullptr) return 0;
  KVCache cache;
  (void)ApplyDeviceList(scope.configuration, &cache, &list);
  scope.data.MarkFetched(DataSetText::Read(scope.configuration, cache), kDataSetEMailNotify);
  return 1;
}
