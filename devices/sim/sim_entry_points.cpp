// The sixteen entry points of the simulated device library. Each one checks
// its arguments, accounts the call (log, delay, injected failure) and answers
// from the configuration. Nothing thrown inside may cross into the server.
#include <new>
#include <string>

#include "sim_library.h"
#include "sim_text.h"
#include "vx_entry_support.h"
#include "vxdevice/vxdevice.h"

using vxsim::Entry;
using vxsim::KeyValue;
using vxsim::Library;

using vxdevice::Guarded;
using vxdevice::kFailed;
using vxdevice::kOk;
using vxdevice::ReleaseRecords;

// Implements the server-facing calls on one Library object, whose pointer sits in the caller's
// context slot from VXServerInitialize until VXServerTerminate. VXServerConnect ties a device
// block to a configured printer, and the device calls look that printer up again from the block.
// Each call reports to Library::Enter, and a false result from it makes the call fail. Getters
// copy configured data out to the caller, and the matching free calls give it back, releasing
// memory before anything that can fail.
static Library* LibraryOf(const std::intptr_t* context) {
  return vxdevice::StateOf<Library>(context);
}

// Stops at the first record that cannot be added and leaves the earlier ones in the list, so the
// caller has to release them.
static bool AppendRecords(const std::vector<KeyValue>& records, VXObList& list) {
  for (const KeyValue& record : records) {
    if (!vxdevice::AppendKeyVal(list, record.key, record.value)) return false;
  }
  return true;
}

// Fills `list` (which must arrive empty) with one of a printer's lists.
static std::intptr_t GetList(std::intptr_t* context, VXDeviceBlock* device, VXObList* list,
                             Entry entry, std::vector<KeyValue> vxsim::Printer::*member) {
  return Guarded([&] {
    Library* library = LibraryOf(context);
    if (library == nullptr) return kFailed;
    const std::size_t printer = library->PrinterOf(device);
    // Enter runs only once a printer is known, so a call with an unconnected block is not
    // accounted. The list is checked afterwards, so a call with a bad list is.
    if (printer == Library::kNoPrinter || !library->Enter(entry, printer, {})) return kFailed;
    // A list that already holds records is refused because the cleanup below releases everything
    // in it, which would take the caller's own records too.
    if (list == nullptr || list->GetCount() != 0) return kFailed;
    if (!AppendRecords(library->config().printers[printer].*member, *list)) {
      ReleaseRecords(list);
      return kFailed;
    }
    return kOk;
  });
}

// Releases the records whatever happens, so an injected failure never leaks.
static std::intptr_t FreeLists(std::intptr_t* context, VXDeviceBlock* device, Entry entry,
                               VXObList* first, VXObList* second) {
  // Runs before the context and device are looked at, so the records go even when both are
  // unusable. Callers with one list pass null as the second, which ReleaseRecords therefore has to
  // accept.
  ReleaseRecords(first);
  ReleaseRecords(second);
  return Guarded([&] {
    Library* library = LibraryOf(context);
    if (library == nullptr) return kFailed;
    const std::size_t printer = library->PrinterOf(device);
    if (printer == Library::kNoPrinter || !library->Enter(entry, printer, {})) return kFailed;
    return kOk;
  });
}

std::intptr_t VXServerInitialize(std::intptr_t* context) {
  return Guarded([&] {
    // A slot already in use is refused; overwriting it would lose the only pointer to the first
    // library.
    if (context == nullptr || *context != 0) return kFailed;
    std::unique_ptr<Library> library = Library::Load(Library::ConfigPath());
    // When Enter reports failure, the unique_ptr destroys the library and the slot stays 0, so the
    // caller can try again.
    if (library == nullptr || !library->Enter(Entry::Initialize, Library::kNoPrinter, {})) {
      return kFailed;
    }
    *context = reinterpret_cast<std::intptr_t>(library.release());
    return kOk;
  });
}

// Ends the context even when told to fail; only the result changes.
std::intptr_t VXServerTerminate(std::intptr_t* context) {
  return Guarded([&] {
    // Takes ownership back from the slot, so the library is destroyed when this body ends,
    // whatever it returns.
    std::unique_ptr<Library> library(LibraryOf(context));
    if (library == nullptr) return kFailed;
    *context = 0;
    // Enter still needs the library, which lives until the body returns. The slot is already 0 by
    // now, so a later VXServerInitialize accepts it.
    return library->Enter(Entry::Terminate, Library::kNoPrinter, {}) ? kOk : kFailed;
  });
}

std::intptr_t VXServerConnect(std::intptr_t* context, const char16_t* address,
                              VXDeviceBlock* device) {
  return Guarded([&] {
    Library* library = LibraryOf(context);
    std::string address_text;
    if (library == nullptr || device == nullptr || !vxsim::Utf16ToUtf8(address, address_text)) {
      return kFailed;
    }
    const std::size_t printer = library->FindPrinter(address);
    // An address that matches no printer is still accounted, with its text as the detail because
    // there is no index to identify it. The call then fails even if Enter passed it.
    const bool passed =
        library->Enter(Entry::Connect, printer, printer == Library::kNoPrinter ? address_text : "");
    if (!passed || printer == Library::kNoPrinter) return kFailed;
    // Attaching comes last, so a failed connect leaves the device block as it was.
    library->Attach(*device, printer);
    return kOk;
  });
}

std::intptr_t VXServerDisconnect(std::intptr_t* context, VXDeviceBlock* device) {
  return Guarded([&] {
    Library* library = LibraryOf(context);
    if (library == nullptr) return kFailed;
    // The index must be read before the block is cleared, since Enter needs it afterwards. An
    // injected failure therefore still disconnects the device and changes only the result.
    const std::size_t printer = library->PrinterOf(device);
    if (printer == Library::kNoPrinter) return kFailed;
    *device = VXDeviceBlock{};
    return library->Enter(Entry::Disconnect, printer, {}) ? kOk : kFailed;
  });
}

std::intptr_t VXServerGetInstallablesList(std::intptr_t* context, VXDeviceBlock* device,
                                          VXObList* list, std::intptr_t) {
  return GetList(context, device, list, Entry::GetInstallablesList, &vxsim::Printer::installables);
}

std::intptr_t VXServerFreeInstallablesList(std::intptr_t* context, VXDeviceBlock* device,
                                           VXObList* list) {
  return FreeLists(context, device, Entry::FreeInstallablesList, list, nullptr);
}

std::intptr_t VXServerGetFeaturesList(std::intptr_t* context, VXDeviceBlock* device, VXObList* list,
                                      std::intptr_t) {
  return GetList(context, device, list, Entry::GetFeaturesList, &vxsim::Printer::features);
}

std::intptr_t VXServerFreeFeaturesList(std::intptr_t* context, VXDeviceBlock* device,
                                       VXObList* list) {
  return FreeLists(context, device, Entry::FreeFeaturesList, list, nullptr);
}

std::intptr_t VXServerGetEMailNotifyInfo(std::intptr_t* context, VXDeviceBlock* device,
                                         VXEmailNotification* notification, std::intptr_t) {
  return Guarded([&] {
    Library* library = LibraryOf(context);
    if (library == nullptr || notification == nullptr) return kFailed;
    const std::size_t printer = library->PrinterOf(device);
    if (printer == Library::kNoPrinter || !library->Enter(Entry::GetEMailNotifyInfo, printer, {})) {
      return kFailed;
    }
    // The caller's structure is written only on success; each failure path returns before this
    // line.
    notification->ready = library->config().printers[printer].email_ready ? 1 : 0;
    return kOk;
  });
}

std::intptr_t VXServerGetMultipleDefaults(std::intptr_t* context, VXDeviceBlock* device,
                                          VXObList* list, std::intptr_t) {
  return GetList(context, device, list, Entry::GetMultipleDefaults, &vxsim::Printer::defaults);
}

std::intptr_t VXServerFreeMultipleDefaults(std::intptr_t* context, VXDeviceBlock* device,
                                           VXObList* list) {
  return FreeLists(context, device, Entry::FreeMultipleDefaults, list, nullptr);
}

std::intptr_t VXServerGetVPAttributes(std::intptr_t* context, VXDeviceBlock* device,
                                      const char16_t* selector, VXObList* first, VXObList* second) {
  return Guarded([&] {
    Library* library = LibraryOf(context);
    std::string selector_text;
    // The UTF-8 copy serves only as the detail given to Enter; the search below compares the
    // original UTF-16 text.
    if (library == nullptr || !vxsim::Utf16ToUtf8(selector, selector_text)) return kFailed;
    const std::size_t printer = library->PrinterOf(device);
    if (printer == Library::kNoPrinter ||
        !library->Enter(Entry::GetVPAttributes, printer, selector_text)) {
      return kFailed;
    }
    // One list passed as both would mix the two sets of records. Lists with content are refused
    // for the same reason as in GetList.
    if (first == nullptr || second == nullptr || first == second || first->GetCount() != 0 ||
        second->GetCount() != 0) {
      return kFailed;
    }
    for (const vxsim::VirtualPrinter& vp : library->config().printers[printer].virtual_printers) {
      if (vp.selector != selector) continue;
      // The second list is filled only if the first succeeded. On failure both are released, so
      // the caller never receives half an answer.
      if (AppendRecords(vp.first, *first) && AppendRecords(vp.second, *second)) return kOk;
      ReleaseRecords(first);
      ReleaseRecords(second);
      return kFailed;
    }
    return kFailed;  // the device knows no such virtual printer
  });
}

std::intptr_t VXServerFreeVPAttributes(std::intptr_t* context, VXDeviceBlock* device,
                                       VXObList* first, VXObList* second) {
  // The same list passed twice is handed on once, so its records are not released a second time.
  return FreeLists(context, device, Entry::FreeVPAttributes, first,
                   second == first ? nullptr : second);
}

std::intptr_t VXServerDiscover(std::intptr_t* context, std::uint32_t* byte_count, char** bytes,
                               const char16_t* first_text, const char16_t* second_text,
                               std::int32_t value) {
  return Guarded([&] {
    Library* library = LibraryOf(context);
    std::string first;
    std::string second;
    if (library == nullptr || byte_count == nullptr || bytes == nullptr ||
        !vxsim::Utf16ToUtf8(first_text, first) || !vxsim::Utf16ToUtf8(second_text, second)) {
      return kFailed;
    }
    const std::string detail = first + "|" + second + "|" + std::to_string(value);
    if (!library->Enter(Entry::Discover, Library::kNoPrinter, detail)) return kFailed;
    const std::string answer = library->config().discovery.Expand(first, second, value);
    // The extra byte holds a terminating NUL that the reported count leaves out: "abc" takes 4
    // bytes and reports 3. An answer containing \x00 is thus complete only by its count. The block
    // comes from new[], so it must go back through VXServerFreeDiscover.
    char* copy = new (std::nothrow) char[answer.size() + 1];
    if (copy == nullptr) return kFailed;
    answer.copy(copy, answer.size());
    copy[answer.size()] = '\0';
    *bytes = copy;
    *byte_count = static_cast<std::uint32_t>(answer.size());
    return kOk;
  });
}

std::intptr_t VXServerFreeDiscover(std::intptr_t* context, char** bytes) {
  // Frees the answer before the context is checked, so a failing call does not keep the memory.
  // Clearing the caller's pointer first makes a repeated call delete null, which does nothing.
  if (bytes != nullptr) {
    char* owned = *bytes;
    *bytes = nullptr;
    delete[] owned;
  }
  return Guarded([&] {
    Library* library = LibraryOf(context);
    if (library == nullptr || bytes == nullptr) return kFailed;
    return library->Enter(Entry::FreeDiscover, Library::kNoPrinter, {}) ? kOk : kFailed;
  });
}

std::intptr_t VXServerGetPPD(std::intptr_t* context, VXDeviceBlock* device,
                             const char16_t* target_path) {
  return Guarded([&] {
    Library* library = LibraryOf(context);
    std::string target;
    // An empty target is refused before Enter, so it is not accounted as a call.
    if (library == nullptr || !vxsim::Utf16ToUtf8(target_path, target) || target.empty()) {
      return kFailed;
    }
    const std::size_t printer = library->PrinterOf(device);
    if (printer == Library::kNoPrinter || !library->Enter(Entry::GetPPD, printer, target)) {
      return kFailed;
    }
    // A printer's own PPD takes precedence over the library-wide one. With neither configured the
    // source is empty and the call fails without attempting a copy.
    const std::string& own = library->config().printers[printer].ppd_path;
    const std::string& source = own.empty() ? library->config().ppd_path : own;
    return !source.empty() && vxsim::CopyFileTo(source, target) ? kOk : kFailed;
  });
}
