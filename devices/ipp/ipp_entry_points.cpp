// The sixteen entry points of the IPP device library. Each checks its
// arguments and answers from the printer table; nothing thrown inside may
// cross into the server.
#include <new>
#include <string>

#include "device_records.h"
#include "installables.h"
#include "ipp_discovery.h"
#include "ipp_library.h"
#include "ipp_text.h"
#include "ppd_generator.h"
#include "vx_entry_support.h"
#include "vxdevice/vxdevice.h"

using vxipp::ConnectedPrinter;
using vxipp::Library;
using vxipp::Records;

using vxdevice::Guarded;
using vxdevice::kFailed;
using vxdevice::kOk;
using vxdevice::ReleaseRecords;

// Answers the server's calls from a Library whose pointer is kept in the context word.
// VXServerInitialize creates it and VXServerTerminate destroys it; in between, VXServerConnect
// takes an address and a device block, and the calls that ask about a printer look it up from that
// block with Library::Find. Calls that return lists build Records from the printer's state and
// naming and append them to the caller's list, which the matching Free call releases. Bodies other
// than those of the Free calls run inside Guarded.
static Library* LibraryOf(const std::intptr_t* context) {
  return vxdevice::StateOf<Library>(context);
}

// Records whose texts are not UTF-8 are left out.
static bool AppendRecords(const Records& records, VXObList& list) {
  std::u16string key;
  std::u16string value;
  for (const vxipp::Record& record : records) {
    // A skipped record is no error. False comes only from a failed append, and the caller then
    // releases what the list already holds.
    if (!vxipp::Utf8ToUtf16(record.key, key) || !vxipp::Utf8ToUtf16(record.value, value)) continue;
    if (!vxdevice::AppendKeyVal(list, key, value)) return false;
  }
  return true;
}

// Fills \p list (which must arrive empty) with what \p make returns for the
// printer of \p device.
template <typename Make>
static std::intptr_t GetList(std::intptr_t* context, VXDeviceBlock* device, VXObList* list,
                             Make&& make) {
  return Guarded([&] {
    Library* library = LibraryOf(context);
    // The list must be empty because a failure further down releases the list as a whole, and with
    // it any records the caller had put there.
    if (library == nullptr || list == nullptr || list->GetCount() != 0) return kFailed;
    // The shared pointer keeps the printer alive until the records are built, even if the table
    // drops it meanwhile.
    const std::shared_ptr<const ConnectedPrinter> printer = library->Find(device);
    if (printer == nullptr) return kFailed;
    if (!AppendRecords(make(*printer), *list)) {
      ReleaseRecords(list);
      return kFailed;
    }
    return kOk;
  });
}

// The lists are released even when the context holds no library; only the result then reports
// failure. Callers with a single list pass null as the second.
static std::intptr_t FreeLists(std::intptr_t* context, VXObList* first, VXObList* second) {
  ReleaseRecords(first);
  // One list passed as both arguments is released once.
  if (second != first) ReleaseRecords(second);
  return LibraryOf(context) == nullptr ? kFailed : kOk;
}

// Media defaults come first, then the others. VXServerGetVPAttributes returns the same two groups
// in separate lists.
static Records AllDefaults(const vxipp::PrinterState& state, const vxipp::Naming& naming) {
  Records records = vxipp::MediaDefaultRecords(state, naming);
  Records others = vxipp::OtherDefaultRecords(state, naming);
  records.insert(records.end(), others.begin(), others.end());
  return records;
}

std::intptr_t VXServerInitialize(std::intptr_t* context) {
  return Guarded([&] {
    // A context already in use is refused, since overwriting it would lose the only pointer to its
    // library.
    if (context == nullptr || *context != 0) return kFailed;
    // The unique_ptr owns the library until release() hands it to the context word, so a failed
    // creation leaves the word at 0.
    std::unique_ptr<Library> library = Library::Create();
    if (library == nullptr) return kFailed;
    *context = reinterpret_cast<std::intptr_t>(library.release());
    return kOk;
  });
}

std::intptr_t VXServerTerminate(std::intptr_t* context) {
  return Guarded([&] {
    // Takes ownership back from the context word. The library is destroyed as this scope ends,
    // after the word has been set to 0, so the context does not point to a destroyed library.
    std::unique_ptr<Library> library(LibraryOf(context));
    if (library == nullptr) return kFailed;
    *context = 0;
    return kOk;
  });
}

std::intptr_t VXServerConnect(std::intptr_t* context, const char16_t* address,
                              VXDeviceBlock* device) {
  return Guarded([&] {
    Library* library = LibraryOf(context);
    std::string address_text;
    // The device must be tested here, because Connect takes the block by reference.
    if (library == nullptr || device == nullptr || !vxipp::Utf16ToUtf8(address, address_text)) {
      return kFailed;
    }
    return library->Connect(address_text, *device) ? kOk : kFailed;
  });
}

std::intptr_t VXServerDisconnect(std::intptr_t* context, VXDeviceBlock* device) {
  return Guarded([&] {
    Library* library = LibraryOf(context);
    return library != nullptr && library->Disconnect(device) ? kOk : kFailed;
  });
}

std::intptr_t VXServerGetInstallablesList(std::intptr_t* context, VXDeviceBlock* device,
                                          VXObList* list, std::intptr_t) {
  // GetList does the checks, the lookup and the copying; the lambda only chooses which records to
  // build.
  return GetList(context, device, list, [](const ConnectedPrinter& printer) {
    return vxipp::InstallableRecords(printer.state, printer.naming());
  });
}

// The device plays no part in the release, so a list can still be freed after its printer was
// disconnected.
std::intptr_t VXServerFreeInstallablesList(std::intptr_t* context, VXDeviceBlock*, VXObList* list) {
  return FreeLists(context, list, nullptr);
}

std::intptr_t VXServerGetFeaturesList(std::intptr_t* context, VXDeviceBlock* device, VXObList* list,
                                      std::intptr_t) {
  return GetList(context, device, list, [](const ConnectedPrinter& printer) {
    return vxipp::FeatureRecords(printer.state, printer.naming());
  });
}

std::intptr_t VXServerFreeFeaturesList(std::intptr_t* context, VXDeviceBlock*, VXObList* list) {
  return FreeLists(context, list, nullptr);
}

std::intptr_t VXServerGetEMailNotifyInfo(std::intptr_t* context, VXDeviceBlock* device,
                                         VXEmailNotification* notification, std::intptr_t) {
  return Guarded([&] {
    Library* library = LibraryOf(context);
    if (library == nullptr || notification == nullptr) return kFailed;
    const std::shared_ptr<const ConnectedPrinter> printer = library->Find(device);
    if (printer == nullptr) return kFailed;
    // Only this field is written; it tells whether the printer's state has mailto set.
    notification->ready = printer->state.mailto ? 1 : 0;
    return kOk;
  });
}

std::intptr_t VXServerGetMultipleDefaults(std::intptr_t* context, VXDeviceBlock* device,
                                          VXObList* list, std::intptr_t) {
  return GetList(context, device, list, [](const ConnectedPrinter& printer) {
    return AllDefaults(printer.state, printer.naming());
  });
}

std::intptr_t VXServerFreeMultipleDefaults(std::intptr_t* context, VXDeviceBlock*, VXObList* list) {
  return FreeLists(context, list, nullptr);
}

// The selector names another queue by its address; empty is the printer itself.
std::intptr_t VXServerGetVPAttributes(std::intptr_t* context, VXDeviceBlock* device,
                                      const char16_t* selector, VXObList* first, VXObList* second) {
  return Guarded([&] {
    Library* library = LibraryOf(context);
    std::string selector_text;
    // Two distinct, empty lists are required: one list given twice would mix the two groups and be
    // released twice on failure.
    if (library == nullptr || first == nullptr || second == nullptr || first == second ||
        first->GetCount() != 0 || second->GetCount() != 0 ||
        !vxipp::Utf16ToUtf8(selector, selector_text)) {
      return kFailed;
    }
    const std::shared_ptr<const ConnectedPrinter> printer = library->Find(device);
    if (printer == nullptr) return kFailed;
    vxipp::PrinterState queue;
    if (!selector_text.empty()) {
      const std::optional<vxipp::PrinterAddress> address = vxipp::ParseAddress(selector_text);
      if (!address) return kFailed;
      // Another queue is queried during this call, within the library's timeout, whereas an empty
      // selector uses the state already held for the printer.
      const vxipp::IppPtr response = vxipp::GetPrinterAttributes(*address, library->timeout_ms());
      if (response == nullptr) return kFailed;
      queue = vxipp::ReadPrinterState(response.get());
    }
    const vxipp::PrinterState& state = selector_text.empty() ? printer->state : queue;
    // The values of another queue are still named by the PPD and aliases of the connected printer.
    if (AppendRecords(vxipp::MediaDefaultRecords(state, printer->naming()), *first) &&
        AppendRecords(vxipp::OtherDefaultRecords(state, printer->naming()), *second)) {
      return kOk;
    }
    // The first list may already be filled when the second fails, so both are released and the
    // caller gets no half answer.
    ReleaseRecords(first);
    ReleaseRecords(second);
    return kFailed;
  });
}

std::intptr_t VXServerFreeVPAttributes(std::intptr_t* context, VXDeviceBlock*, VXObList* first,
                                       VXObList* second) {
  return FreeLists(context, first, second);
}

// The outputs are written only after everything else has succeeded, so a failed call leaves them
// as they were.
std::intptr_t VXServerDiscover(std::intptr_t* context, std::uint32_t* byte_count, char** bytes,
                               const char16_t* first_text, const char16_t* second_text,
                               std::int32_t value) {
  return Guarded([&] {
    std::string filter;
    std::string domain;
    if (LibraryOf(context) == nullptr || byte_count == nullptr || bytes == nullptr ||
        !vxipp::Utf16ToUtf8(first_text, filter) || !vxipp::Utf16ToUtf8(second_text, domain)) {
      return kFailed;
    }
    // The value is the browse time in milliseconds; 0 or less selects the default.
    const std::optional<std::string> answer = vxipp::DiscoverPrinters(filter, domain, value);
    if (!answer) return kFailed;
    // The extra byte holds a closing NUL that the byte count leaves out: 120 bytes of text take
    // 121 and report 120. The caller owns the buffer until it passes it to VXServerFreeDiscover.
    char* copy = new (std::nothrow) char[answer->size() + 1];
    if (copy == nullptr) return kFailed;
    answer->copy(copy, answer->size());
    copy[answer->size()] = '\0';
    *bytes = copy;
    *byte_count = static_cast<std::uint32_t>(answer->size());
    return kOk;
  });
}

std::intptr_t VXServerFreeDiscover(std::intptr_t* context, char** bytes) {
  if (bytes != nullptr) {
    // Matches the new[] in VXServerDiscover. The pointer is then set to null, so a repeated call
    // deletes nothing. The buffer is freed even when the context holds no library, though the
    // result is then kFailed.
    delete[] * bytes;
    *bytes = nullptr;
  }
  return LibraryOf(context) == nullptr || bytes == nullptr ? kFailed : kOk;
}

std::intptr_t VXServerGetPPD(std::intptr_t* context, VXDeviceBlock* device,
                             const char16_t* target_path) {
  return Guarded([&] {
    Library* library = LibraryOf(context);
    std::string target;
    if (library == nullptr || !vxipp::Utf16ToUtf8(target_path, target) || target.empty()) {
      return kFailed;
    }
    const std::shared_ptr<const ConnectedPrinter> printer = library->Find(device);
    if (printer == nullptr) return kFailed;
    // A PPD configured for the printer wins; without one, the PPD is generated from the response
    // kept with the printer.
    const std::optional<std::string> text = printer->configured_ppd.empty()
                                                ? vxipp::GeneratePpd(printer->response.get())
                                                : vxipp::ReadPpdFile(printer->configured_ppd);
    // The text is tested first, so the target file is not touched when there is no PPD to write.
    return text && vxipp::WriteFileAtomically(target, *text) ? kOk : kFailed;
  });
}
