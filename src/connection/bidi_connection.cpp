// CBiDiConnection: construction, connecting and disconnecting, device-address
// comparison, the PPD fetch thread, the order of destruction, and the
// requests for data sets that combine the operation queue with the device data.
#include "connection/bidi_connection.h"

#include <utility>

// Bits of the data sets a stopping worker drops from its list; requests for a
// VP list are still run.
static constexpr std::uint32_t kDroppedWhenStopping =
    kDataSetConnection | kDataSetFeatures | kDataSetEMailNotify | kDataSetDefaults;

static std::u16string CopyOrEmpty(const char16_t* text) { return text ? text : u""; }

CBiDiConnection::CBiDiConnection(DeviceHost& host, const char16_t* description_path,
                                 const char16_t* device_address, const char16_t* vp_selector)
    : host_(host),
      description_path_(CopyOrEmpty(description_path)),
      configuration_(HoldConfiguration(description_path_.c_str())),
      device_address_(CopyOrEmpty(device_address)),
      vp_selector_(CopyOrEmpty(vp_selector)) {}

CBiDiConnection::~CBiDiConnection() {
  operations_.Stop(kDroppedWhenStopping);
  // The PPD thread may still be inside the library with our device block:
  // let it finish before the block is disconnected.
  if (ppd_thread_) ppd_thread_->Join();
  if (State() != kStateConnected) return;
  if (const VXEntryPoints* entries = host_.InitialisedEntries())
    (void)entries->Disconnect(host_.LibraryContext(), &device_block_);
  DrainOperations();
}

int CBiDiConnection::State() {
  AutoLock lock(lock_);
  return state_;
}

int CBiDiConnection::ConnectOnce() {
  AutoLock connecting(connect_lock_);
  if (State() == kStateConnected) return 1;
  // A library whose initialisation failed is tried again at every connect,
  // even by a connection whose own connect already failed.
  (void)host_.EnsureLibraryInitialised();
  if (State() == kStateConnectFailed) return 0;
  const VXEntryPoints* entries = host_.InitialisedEntries();
  const bool connected = entries != nullptr &&
                         entries->Connect(host_.LibraryContext(), device_address_.c_str(),
                                          &device_block_) >= 0;
  AutoLock lock(lock_);
  state_ = connected ? kStateConnected : kStateConnectFailed;
  if (connected) data_.Reset();
  return connected;
}

int CBiDiConnection::FetchConnect() {
  if (!ConnectOnce()) return 0;
  data_.MarkFetched({}, kDataSetConnection);
  return 1;
}

int CBiDiConnection::Fetch(FetchRoutine fetch) {
  if (!FetchConnect()) return 0;
  if (fetch == nullptr) return 1;
  const VXEntryPoints* entries = host_.InitialisedEntries();
  if (entries == nullptr) return 0;
  return fetch(FetchScope{{entries, host_.LibraryContext(), &device_block_}, configuration_, data_,
                          vp_selector_.c_str()});
}

// Device addresses are host names, IP addresses and URIs: ASCII folding is
// what telling them apart by case needs.
static bool EqualIgnoringCase(std::u16string_view a, std::u16string_view b) {
  auto fold = [](char16_t c) -> char16_t { return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c; };
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

int CBiDiConnection::IsConnected(const char16_t* address) {
  RequestData(kDataSetConnection);
  int connected = WaitForData(kDataSetConnection) && State() == kStateConnected;
  if (address == nullptr) return connected;
  return connected && EqualIgnoringCase(address, device_address_);
}

int CBiDiConnection::StartGetPPD(const char16_t* target_path) {
  if (target_path == nullptr) return 0;
  {
    AutoLock lock(lock_);
    if (ppd_thread_) return ppd_path_ == target_path;
  }
  if (!FetchConnect()) return 0;
  AutoLock lock(lock_);
  if (ppd_thread_) return ppd_path_ == target_path;  // another caller started meanwhile
  ppd_path_ = target_path;
  ppd_failed_ = 0;
  ppd_done_ = std::make_unique<platform::Event>(platform::ResetPolicy::kManual,
                                                platform::InitialState::kNotSignaled);
  // The path is copied here: the thread itself allocates nothing before it signals.
  auto thread =
      platform::Thread::Start("ppd fetch", [this, path = ppd_path_] { return RunGetPPD(path); });
  if (!thread) {
    // Without a thread nobody would signal the event; let a later request try again.
    ppd_done_.reset();
    return 0;
  }
  ppd_thread_ = std::move(thread).value();
  return 1;
}

int CBiDiConnection::GetPPD(const char16_t* target_path) {
  if (!StartGetPPD(target_path)) return 0;
  platform::Event* done;
  {
    AutoLock lock(lock_);
    done = ppd_done_.get();
  }
  // The event lives as long as the connection; only the destructor drops it.
  if (done) (void)done->Wait();
  AutoLock lock(lock_);
  return ppd_failed_ == 0;
}

std::uint32_t CBiDiConnection::RunGetPPD(const std::u16string& path) {
  std::intptr_t result = -1;
  if (const VXEntryPoints* entries = host_.InitialisedEntries())
    result = entries->GetPPD(host_.LibraryContext(), &device_block_, path.c_str());
  AutoLock lock(lock_);
  ppd_failed_ = result < 0;
  ppd_done_->Set();
  return 0;
}

void CBiDiConnection::RequestData(std::uint32_t mask) {
  if (mask == 0 || (data_.Fetched() & mask) != 0) return;
  operations_.Request(mask);
}

int CBiDiConnection::WaitForData(std::uint32_t mask) {
  if (mask == 0) return operations_.WaitUntil(nullptr);
  return operations_.WaitUntil([this, mask] { return data_.AllFetched(mask); });
}

void CBiDiConnection::RunPass(std::uint32_t pass_mask) {
  // The fetched mask is read once per pass: a pass asking for both VP bits,
  // neither fetched, runs the VP routine for each of them.
  const std::uint32_t fetched = data_.Fetched();
  for (const DataSetRow& row : DataSetTable()) {
    if ((pass_mask & row.bit) == 0 || (fetched & row.bit) != 0) continue;
    try {
      (void)Fetch(row.fetch);
    } catch (...) {
      // Out of memory inside a fetch: the data set stays unfetched, and the
      // pass still ends so that its waiters wake.
    }
  }
}

void CBiDiConnection::DrainOperations() {
  bool reset_state;
  {
    AutoLock lock(lock_);
    reset_state = state_ == kStateConnected || state_ == kStateConnectFailed;
  }
  (void)WaitForData(0);
  if (!reset_state) return;
  AutoLock lock(lock_);
  state_ = kStateNotConnected;
}

std::u16string CBiDiConnection::ExportSettings(std::uint32_t mask) {
  RequestData(mask);
  if (!WaitForData(mask)) return {};
  // The texts were written when the data sets were fetched: answering
  // copies them and reads no configuration.
  return data_.Export(mask);
}
