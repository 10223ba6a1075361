// CBiDiConnection: one printer as one client sees it. Created by BiDiOpen,
// named by the client's context handle, marked closed by BiDiClose or the
// context rundown and destroyed by the server's next sweep. It connects to
// the device only on the first request that needs it.
//
// Connection state: 0 not connected (created, or after a disconnect), 1 the
// connect failed (never retried for the life of the connection), 2 connected.
// Every successful connect starts with empty device data.
//
// The PPD fetch runs once per connection on a thread of its own: the first
// request fixes the target path; later requests with the same path report
// that fetch's result, requests with another path fail.
#ifndef BIDI_CONNECTION_BIDI_CONNECTION_H
#define BIDI_CONNECTION_BIDI_CONNECTION_H

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "connection/device_host.h"
#include "foundation/auto_mutex.h"
#include "platform/event.h"
#include "platform/thread.h"
#include "store/kv_cache.h"
#include "vxdevice/vxdevice.h"

/// Connection states.
inline constexpr int kStateNotConnected = 0;
inline constexpr int kStateConnectFailed = 1;
inline constexpr int kStateConnected = 2;

class CBiDiConnection {
 public:
  /// Copies the three texts: a null \p description_path or \p device_address
  /// becomes empty, as does a null \p vp_selector. Touches no device.
  /// \p host must outlive the connection.
  CBiDiConnection(DeviceHost& host, const char16_t* description_path,
                  const char16_t* device_address, const char16_t* vp_selector);
  /// Stops the worker, waits for the PPD thread, then disconnects a
  /// connected device.
  virtual ~CBiDiConnection();
  CBiDiConnection(const CBiDiConnection&) = delete;
  CBiDiConnection& operator=(const CBiDiConnection&) = delete;

  /// Marks the connection for the next sweep; safe from any thread.
  void SetClosed() { closed_.store(1, std::memory_order_release); }
  bool IsClosed() const { return closed_.load(std::memory_order_acquire) != 0; }

  /// Records a connect's outcome: \p device_block is this connection's own
  /// block after a successful connect, null after a failed one. A connected
  /// state is kept; any other argument is ignored. A successful connect
  /// empties the device data.
  void SetConnectResult(const VXDeviceBlock* device_block);
  /// Empties the device cache, the key bits and the fetched mask. The caller
  /// holds the lock.
  void ResetDeviceData();

  /// Whether the device is connected (connecting on demand); with an
  /// \p address, also whether it names this connection's device, ignoring
  /// ASCII case. 0/1.
  int IsConnected(const char16_t* address = nullptr);

  /// Starts the PPD fetch to \p target_path (connecting first) unless one
  /// was started; with one started, 1 only if \p target_path equals its path
  /// exactly. 0 for a null path or when the connect fails.
  int StartGetPPD(const char16_t* target_path);
  /// StartGetPPD, then waits for the fetch: 1 only if the library reported
  /// success.
  int GetPPD(const char16_t* target_path);

  /// The state, read under the lock.
  int State();
  /// The 80-byte block the library fills on connect; owned by the connection.
  VXDeviceBlock* DeviceBlock() { return &device_block_; }
  const char16_t* DeviceAddress() const { return device_address_.c_str(); }
  const char16_t* DescriptionPath() const { return description_path_.c_str(); }
  const char16_t* VPSelector() const { return vp_selector_.c_str(); }

  // Data sets (data_sets.cpp). ------------------------------------------------
  /// Asks for the data sets of \p mask in the background; returns at once.
  void RequestData(std::uint32_t mask);
  /// The settings text of the data sets of \p mask: one block per setting
  /// (key, NUL, value, NUL, NUL) and a final NUL. Null when no setting was
  /// supplied; \p count receives the units including the final NUL.
  std::unique_ptr<char16_t[]> ExportSettings(std::uint32_t mask, std::int32_t& count);
  /// Fetches what is missing of \p mask and waits for it: 1 when every bit
  /// of a non-zero mask is fetched.
  int WaitForData(std::uint32_t mask);
  /// Waits for every queued operation; a connected or failed state returns
  /// to not connected.
  void DrainOperations();
  /// Ends the worker thread.
  void StopWorker();
  /// Records that the data sets \p bits were fetched and merges \p cache
  /// (may be null) into the device cache, remembering per key which bits
  /// supplied it.
  void MarkFetched(const KVCache* cache, std::uint32_t bits);

 private:
  /// Body of the PPD thread.
  std::uint32_t RunGetPPD();

  DeviceHost& host_;
  std::atomic<int> closed_{0};
  AutoMutex lock_;
  VXDeviceBlock device_block_{};
  int state_ = kStateNotConnected;                  // guarded by lock_
  std::unique_ptr<KVCache> device_cache_;           // guarded by lock_
  std::uint32_t fetched_mask_ = 0;                  // guarded by lock_
  std::map<SoupSlotID, std::uint32_t> key_bits_;    // guarded by lock_
  const std::u16string description_path_;
  const std::u16string device_address_;
  const std::u16string vp_selector_;
  std::unique_ptr<platform::Thread> ppd_thread_;    // guarded by lock_; set once
  std::unique_ptr<platform::Event> ppd_done_;       // guarded by lock_
  std::u16string ppd_path_;                         // guarded by lock_
  int ppd_failed_ = 0;                              // guarded by lock_
};

#endif  // BIDI_CONNECTION_BIDI_CONNECTION_H
