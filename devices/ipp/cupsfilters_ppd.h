// The PPD generator of libcupsfilters. Its installed header includes a
// config.h that the package does not ship, so the one declaration used is
// repeated here, exactly as that header gives it.
#ifndef DEVICES_IPP_CUPSFILTERS_PPD_H
#define DEVICES_IPP_CUPSFILTERS_PPD_H

#include <cups/ipp.h>

#include <cstddef>

extern "C" char* ppdCreateFromIPP(char* buffer, size_t bufsize, ipp_t* response,
                                  const char* make_model, const char* pdl, int color, int duplex);

#endif  // DEVICES_IPP_CUPSFILTERS_PPD_H
