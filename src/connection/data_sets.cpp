// Device data sets of a connection. Interim form, see data_sets.h: only the
// connection data set is fetched, synchronously; the other data sets supply
// nothing yet.
#include "connection/data_sets.h"

#include "connection/bidi_connection.h"

int FetchConnect(DeviceHost& host, CBiDiConnection& connection) {
  if (connection.State() != kStateConnected && !host.ConnectPrinter(&connection)) return 0;
  connection.MarkFetched(nullptr, kDataSetConnection);
  return 1;
}

void CBiDiConnection::RequestData(std::uint32_t) {}

std::unique_ptr<char16_t[]> CBiDiConnection::ExportSettings(std::uint32_t, std::int32_t& count) {
  count = 0;
  return nullptr;
}

int CBiDiConnection::WaitForData(std::uint32_t mask) {
  if (mask == 0) return 0;
  bool need_connect;
  {
    AutoLock lock(lock_);
    if ((fetched_mask_ & mask) == mask) return 1;
    need_connect = (mask & kDataSetConnection) != 0 && (fetched_mask_ & kDataSetConnection) == 0;
  }
  if (need_connect) (void)FetchConnect(host_, *this);
  AutoLock lock(lock_);
  return (fetched_mask_ & mask) == mask;
}

void CBiDiConnection::DrainOperations() {
  AutoLock lock(lock_);
  if (state_ == kStateConnected || state_ == kStateConnectFailed) state_ = kStateNotConnected;
}

void CBiDiConnection::StopWorker() {}

void CBiDiConnection::MarkFetched(const KVCache* cache, std::uint32_t bits) {
  AutoLock lock(lock_);
  if (cache != nullptr && bits != 0) {
    for (const auto& [slot, setting] : *cache)
      if (slot >= 0) key_bits_[slot] |= bits;
    device_cache_->Merge(*cache, false);
  }
  fetched_mask_ |= bits;
}
