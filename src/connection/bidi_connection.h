// CBiDiConnection: one printer as one client sees it. Created by BiDiOpen,
// named by the client's context handle, marked closed by BiDiClose or the
// context rundown and destroyed by the server's next sweep. It connects to
// the device only on the first request that needs it.
//
// Connection state: 0 not connected (created, or after a disconnect), 1 the
// connect failed (never retried for the life of the connection), 2 connected.
// Every successful connect starts with empty device data.
//
// Device data comes in data sets (data_sets.h), fetched by a worker thread
// per connection from a list of queued operations; each data set is fetched
// at most once per connect. The device cache keeps each data set's settings
// apart, so that a key two data sets report answers for each with its own
// value.
//
// The PPD fetch runs once per connection on a thread of its own: the first
// request fixes the target path; later requests with the same path report
// that fetch's result, requests with another path fail.
//
// Locks: the connection lock guards the state, device data, operation list
// and PPD members and is held only for short updates, never across a library
// call or a wait. A configuration's lock is always taken before it.
#ifndef BIDI_CONNECTION_BIDI_CONNECTION_H
#define BIDI_CONNECTION_BIDI_CONNECTION_H

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "config/cfg_settings_manager.h"
#include "connection/bidi_operation.h"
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
  /// Empties the device cache and the fetched mask. The caller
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
  /// The configuration of the description, as it was when the connection
  /// was made: the device cache names slots of its soup.
  const CfgSettingsManager::Pin& Configuration() const { return configuration_; }
  const char16_t* VPSelector() const { return vp_selector_.c_str(); }

  /// Connects unless connected (see DeviceHost::ConnectPrinter); connects
  /// of one connection run one at a time. 1 when connected.
  int ConnectOnce(DeviceHost& host);
  /// The connection lock, for the short updates device lists make under it.
  AutoMutex& ConnectionLock() { return lock_; }

  // Background operations (operation_queue.cpp). -------------------------------
  /// Asks for the data sets of \p mask in the background and returns at
  /// once. Does nothing for mask 0 or when any bit of \p mask is fetched.
  void RequestData(std::uint32_t mask);
  /// Lists a new operation for a non-zero \p mask, dropping the finished
  /// ones, then wakes the worker (also for mask 0). Does not start the
  /// worker.
  void QueueOperation(std::uint32_t mask);
  /// 1 at once when every bit of a non-zero \p mask is fetched. Otherwise
  /// waits for the listed operations in turn, removing each one waited for,
  /// until every bit is fetched (1) or the list is empty (0). Mask 0 waits
  /// for the list to empty and gives 0.
  int WaitForData(std::uint32_t mask);
  /// Removes every operation whose mask lies within \p mask. A removed
  /// operation that is still pending is finished, so nobody waits for it in
  /// vain.
  void RemoveOperations(std::uint32_t mask);
  /// Waits for every listed operation and removes it; a connected or failed
  /// state returns to not connected.
  void DrainOperations();
  /// Ends the worker thread: pending operations of bits 1 to 8 are dropped,
  /// those asking for a VP list are still run. Waits for the thread.
  void StopWorker();
  /// Number of listed operations, pending or finished.
  std::size_t ListedOperations();

  // Device data (export_settings.cpp). -------------------------------------
  /// Records that the data sets \p bits were fetched and merges \p cache
  /// (may be null) into the device cache of each of them; a key already
  /// held for a data set takes the new value.
  void MarkFetched(const KVCache* cache, std::uint32_t bits);
  /// Fetches what \p mask needs when none of its bits is fetched, waits
  /// (WaitForData), then writes the settings text of the data sets of
  /// \p mask: one block per setting (key, NUL, value, NUL, NUL) in key order
  /// and a final NUL. For a key several data sets supplied, the highest
  /// bit's value wins. Null when the wait gives 0 or no setting was
  /// supplied; \p count receives the units including the final NUL (0 with
  /// a null result).
  std::unique_ptr<char16_t[]> ExportSettings(std::uint32_t mask, std::int32_t& count);

 private:
  /// Body of the PPD thread.
  std::uint32_t RunGetPPD(const std::u16string& path);
  /// Starts the worker unless it runs; without a thread, finishes the
  /// pending operations so that nobody waits for them in vain.
  void StartWorker();
  /// Queues an operation for \p mask and starts the worker unless \p mask
  /// is 0 or one of its bits is fetched.
  void QueueUnlessFetched(std::uint32_t mask);
  /// Body of the worker thread.
  std::uint32_t RunWorker();
  /// One worker pass over the data-set table for \p pass_mask.
  void RunPass(std::uint32_t pass_mask);
  /// The first listed operation, pending only if \p pending_only; null
  /// for none. Caller holds the lock.
  std::shared_ptr<CBiDiOperation> FirstOperation(bool pending_only) const;
  /// True when every bit of \p mask is fetched. Caller holds the lock.
  bool AllFetched(std::uint32_t mask) const { return (fetched_mask_ & mask) == mask; }

  DeviceHost& host_;
  std::atomic<int> closed_{0};
  AutoMutex lock_;
  VXDeviceBlock device_block_{};
  int state_ = kStateNotConnected;                  // guarded by lock_
  // Settings per data-set bit, clones of the configuration's settings
  // with the device's values.
  std::map<std::uint32_t, KVCache> device_cache_;   // guarded by lock_
  std::uint32_t fetched_mask_ = 0;                  // guarded by lock_
  std::vector<std::shared_ptr<CBiDiOperation>> operations_;  // guarded by lock_
  std::unique_ptr<platform::Thread> worker_;        // guarded by lock_
  platform::Event wake_{platform::ResetPolicy::kAutomatic, platform::InitialState::kNotSignaled};
  int stop_ = 0;                                    // guarded by lock_
  // Serialises connecting between the worker and a PPD request, so the
  // library never fills one device block twice at once.
  AutoMutex connect_lock_;
  const std::u16string description_path_;
  const CfgSettingsManager::Pin configuration_;
  const std::u16string device_address_;
  const std::u16string vp_selector_;
  std::unique_ptr<platform::Thread> ppd_thread_;    // guarded by lock_; set once
  std::unique_ptr<platform::Event> ppd_done_;       // guarded by lock_
  std::u16string ppd_path_;                         // guarded by lock_
  int ppd_failed_ = 0;                              // guarded by lock_
};

#endif  // BIDI_CONNECTION_BIDI_CONNECTION_H
