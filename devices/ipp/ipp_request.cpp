// Get-Printer-Attributes with a time-out and a bounded answer.
#include "ipp_request.h"

#include <cups/cups.h>

namespace vxipp {

namespace {

// Sends one Get-Printer-Attributes request over a fresh connection and reads the answer through a
// reader that counts bytes. The connection, request and answer are each held by an owning pointer,
// so every early return frees what exists so far. A failure at any stage, from connecting to the
// IPP status, comes back as null.
struct HttpDeleter {
  void operator()(http_t* http) const { httpClose(http); }
};

// What ippReadIO reads from: the connection, with a byte budget.
struct BoundedReader {
  http_t* http;
  std::size_t left;
};

}  // namespace

static ssize_t ReadBounded(void* context, ipp_uchar_t* buffer, size_t bytes) {
  auto* reader = static_cast<BoundedReader*>(context);
  // A spent budget is reported as an error, not as the end of the data, so ippReadIO fails instead
  // of going on with a longer answer.
  if (reader->left == 0) return -1;
  const std::size_t wanted = bytes < reader->left ? bytes : reader->left;
  const ssize_t got = httpRead2(reader->http, reinterpret_cast<char*>(buffer), wanted);
  if (got > 0) reader->left -= static_cast<std::size_t>(got);
  return got;
}

static IppPtr NewRequest(const PrinterAddress& address) {
  IppPtr request(ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES));
  if (request == nullptr) return nullptr;
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
               address.Uri().c_str());
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  static const char* const kRequested[] = {"all", "media-col-database", "notify-schemes-supported"};
  ippAddStrings(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3,
                nullptr, kRequested);
  return request;
}

IppPtr GetPrinterAttributes(const PrinterAddress& address, int timeout_ms) {
  const http_encryption_t encryption =
      address.secure ? HTTP_ENCRYPTION_ALWAYS : HTTP_ENCRYPTION_IF_REQUESTED;
  std::unique_ptr<http_t, HttpDeleter> http(httpConnect2(
      address.host.c_str(), address.port, nullptr, AF_UNSPEC, encryption, 1, timeout_ms, nullptr));
  if (http == nullptr) return nullptr;
  // The time-out given to httpConnect2 covers connecting only. This one covers later waits and is
  // in seconds, so 5000 becomes 5.0.
  httpSetTimeout(http.get(), timeout_ms / 1000.0, nullptr, nullptr);
  IppPtr request = NewRequest(address);
  if (request == nullptr) return nullptr;
  http_status_t status = cupsSendRequest(http.get(), request.get(), address.resource.c_str(),
                                         ippLength(request.get()));
  while (status == HTTP_STATUS_CONTINUE) status = httpUpdate(http.get());
  if (status != HTTP_STATUS_OK) return nullptr;
  IppPtr response(ippNew());
  BoundedReader reader{http.get(), kMaxAnswerBytes};
  if (response == nullptr ||
      ippReadIO(&reader, ReadBounded, 1, nullptr, response.get()) != IPP_STATE_DATA) {
    return nullptr;
  }
  // Codes below this one are the successful ones, including those that report ignored attributes.
  if (ippGetStatusCode(response.get()) >= IPP_STATUS_REDIRECTION_OTHER_SITE) return nullptr;
  return response;
}

}  // namespace vxipp
