// The fetch routines that read device lists: features and installables
// (bit 2), defaults (bit 8) and the two VP attribute lists (bits 16 and 32).
// Each applies what the device reports to the option model (device_list.h)
// and marks its bits with the settings that resulted; a failing Get entry
// point fails the routine and marks nothing.
#ifndef BIDI_CONNECTION_FETCH_LISTS_H
#define BIDI_CONNECTION_FETCH_LISTS_H

#include "connection/data_sets.h"

/// The features list, then the installables list, into one cache marked
/// with bit 2. When the installables Get fails the features' settings are
/// discarded too.
int FetchFeatures(const FetchScope& scope);
/// The defaults list plus the three directory-service settings, marked with
/// bit 8.
int FetchDefaults(const FetchScope& scope);
/// Both VP attribute lists of the scope's VP selector: the first marked
/// with bit 16, the second with bit 32.
int FetchVPAttributes(const FetchScope& scope);

#endif  // BIDI_CONNECTION_FETCH_LISTS_H
