// A printer's answer, as libcups reads it from arbitrary bytes, mapped to the
// records of every data set under a PPD with constraints, installables,
// finishings and page sizes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "device_records.h"
#include "installables.h"
#include "ipp_request.h"
#include "printer_state.h"

namespace {

// Parses the input as an IPP message and, if that succeeds, reduces it to one PrinterState that
// the four record functions then map under the same names. Their results are dropped, so a finding
// shows only as a crash or a sanitizer report. The parsed PPD and the aliases are built on the
// first run and reused, while the message and the read position are new for each input. The
// constraints below tie ordinary options to the installable ones, so the input is mapped against a
// PPD where the two depend on each other.
constexpr char kPpd[] =
    "*PPD-Adobe: \"4.3\"\n"
    "*OpenGroup: InstallableOptions\n"
    "*OpenUI *OptionalTray: PickOne\n*OptionalTray Installed: \"\"\n*OptionalTray NotInstalled: "
    "\"\"\n"
    "*OpenUI *DuplexUnit: PickOne\n*DuplexUnit Installed: \"\"\n*DuplexUnit NotInstalled: \"\"\n"
    "*OpenUI *Finisher: Boolean\n*Finisher True: \"\"\n*Finisher False: \"\"\n"
    "*CloseGroup: InstallableOptions\n"
    "*OpenUI *PageSize: PickOne\n*PageSize A4: \"\"\n*PageSize Letter: \"\"\n*PageSize Odd: \"\"\n"
    "*PaperDimension Odd: \"100 200\"\n"
    "*OpenUI *InputSlot: PickOne\n*InputSlot Auto: \"\"\n*InputSlot Tray1: \"\"\n*InputSlot Tray2: "
    "\"\"\n"
    "*OpenUI *MediaType: PickOne\n*MediaType Plain: \"\"\n*MediaType Recycled: \"\"\n"
    "*OpenUI *Duplex: PickOne\n*Duplex None: \"\"\n*Duplex DuplexNoTumble: \"\"\n*Duplex "
    "DuplexTumble: \"\"\n"
    "*OpenUI *OutputBin: PickOne\n*OutputBin FaceDown: \"\"\n*OutputBin FaceUp: \"\"\n"
    "*OpenUI *ColorModel: PickOne\n*ColorModel Gray: \"\"\n*ColorModel RGB: \"\"\n"
    "*OpenUI *cupsPrintQuality: PickOne\n*cupsPrintQuality Draft: \"\"\n*cupsPrintQuality High: "
    "\"\"\n"
    "*OpenUI *Resolution: PickOne\n*Resolution 600dpi: \"\"\n*Resolution 600x1200dpi: \"\"\n"
    "*OpenUI *StapleLocation: PickOne\n*StapleLocation None: \"\"\n*StapleLocation SinglePortrait: "
    "\"\"\n"
    "*cupsIPPFinishings 20/staple-top-left: \"*StapleLocation SinglePortrait\"\n"
    "*UIConstraints: *Duplex DuplexNoTumble *DuplexUnit NotInstalled\n"
    "*UIConstraints: *Duplex DuplexTumble *DuplexUnit NotInstalled\n"
    "*UIConstraints: *InputSlot Tray2 *OptionalTray NotInstalled\n"
    "*UIConstraints: *Finisher False *StapleLocation\n"
    "*UIConstraints: *OutputBin FaceUp *Finisher\n";

// Read position in the fuzzer's buffer, which it borrows and does not free.
struct Bytes {
  const std::uint8_t* data;
  std::size_t left;
};

ssize_t ReadBytes(void* context, ipp_uchar_t* buffer, size_t wanted) {
  auto* bytes = static_cast<Bytes*>(context);
  // With 8 bytes wanted and 3 left, 3 are copied. The next call returns 0, which libcups takes as
  // the end of the input.
  const std::size_t n = wanted < bytes->left ? wanted : bytes->left;
  std::memcpy(buffer, bytes->data, n);
  bytes->data += n;
  bytes->left -= n;
  return static_cast<ssize_t>(n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const vxipp::PpdNames ppd = vxipp::PpdNames::Parse(kPpd);
  static const vxipp::KeyAliases aliases{{"MediaType", "MediaType"}};
  Bytes bytes{data, size};
  // ippReadIO fills a message that must already exist, so each input gets an empty one.
  vxipp::IppPtr response(ippNew());
  // IPP_STATE_DATA is reached only once the attributes have been read to their end tag, so
  // truncated or malformed input stops here and the mapping sees complete messages only.
  if (ippReadIO(&bytes, ReadBytes, 1, nullptr, response.get()) != IPP_STATE_DATA) return 0;
  const vxipp::PrinterState state = vxipp::ReadPrinterState(response.get());
  const vxipp::Naming naming{ppd, aliases};
  vxipp::FeatureRecords(state, naming);
  vxipp::InstallableRecords(state, naming);
  vxipp::MediaDefaultRecords(state, naming);
  vxipp::OtherDefaultRecords(state, naming);
  return 0;
}
