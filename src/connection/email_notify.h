// The e-mail notification data set (bit 4): the device's readiness becomes
// the value ("Yes" or "No") of the PPD key "*BIDI_EmailReady", applied like
// any device list.
#ifndef BIDI_CONNECTION_EMAIL_NOTIFY_H
#define BIDI_CONNECTION_EMAIL_NOTIFY_H

#include "connection/device_host.h"

class CBiDiConnection;

/// 0 (bit 4 left unfetched) when the connect or the library call fails. A
/// configuration without the key, or whose setting refuses the value, still
/// marks bit 4, with no setting.
int FetchEMailNotify(DeviceHost& host, CBiDiConnection& connection);

#endif  // BIDI_CONNECTION_EMAIL_NOTIFY_H
