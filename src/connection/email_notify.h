// The e-mail notification data set (bit 4): the device's readiness becomes
// the value ("Yes" or "No") of the PPD key "*BIDI_EmailReady", applied like
// any device list.
#ifndef BIDI_CONNECTION_EMAIL_NOTIFY_H
#define BIDI_CONNECTION_EMAIL_NOTIFY_H

#include "connection/data_sets.h"

/// 0 (bit 4 left unfetched) when the library call fails. A
/// configuration without the key, or whose setting refuses the value, still
/// marks bit 4, with no setting.
int FetchEMailNotify(const FetchScope& scope);

#endif  // BIDI_CONNECTION_EMAIL_NOTIFY_H
