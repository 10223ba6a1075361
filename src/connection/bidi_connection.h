// CBiDiConnection: one printer as one client sees it. Created by BiDiOpen,
// named by the client's context handle, marked closed by BiDiClose or the
// context rundown and destroyed by the server's next sweep. It connects to
// the device only on the first request that needs it.
//
// Connection state: 0 not connected (created, or after a disconnect), 1 the
// connect failed (never retried for the life of the connection), 2 connected.
// Every successful connect starts with empty device data.
//
// The connection is three parts: this class holds the connect state, the
// device block and the PPD fetch; its OperationQueue (operation_queue.h)
// lists the requests for data sets (data_sets.h) and runs them on a worker
// thread; its DeviceData (device_data.h) keeps what each data set reported.
// Each data set is fetched at most once per connect.
//
// The PPD fetch runs once per connection on a thread of its own: the first
// request fixes the target path; later requests with the same path report
// that fetch's result, requests with another path fail.
//
// The connection connects its own device with the entry points and context
// its host (the server) provides, and hands each fetch routine only the
// parts it uses (data_sets.h).
//
// Locks: the connection lock guards the state and the PPD members and is
// held only for short updates, never across a library call or a wait. A
// configuration's lock is always taken before it, the device data's lock
// after it; the operation queue's lock is taken alone.
#ifndef BIDI_CONNECTION_BIDI_CONNECTION_H
#define BIDI_CONNECTION_BIDI_CONNECTION_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "config/cfg_settings_manager.h"
#include "connection/data_sets.h"
#include "connection/device_data.h"
#include "connection/device_host.h"
#include "connection/operation_queue.h"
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
  /// connected device and drains its operations (DrainOperations).
  ~CBiDiConnection();
  CBiDiConnection(const CBiDiConnection&) = delete;
  CBiDiConnection& operator=(const CBiDiConnection&) = delete;

  /// Marks the connection for the next sweep; safe from any thread.
  void SetClosed() { closed_.store(1, std::memory_order_release); }
  bool IsClosed() const { return closed_.load(std::memory_order_acquire) != 0; }

  /// Whether the device is connected (connecting on demand); with an
  /// \p address, also whether it names this connection's device, ignoring
  /// ASCII case. 0/1.
  int IsConnected(const char16_t* address = nullptr);

  /// Starts the PPD fetch to \p target_path (connecting first) unless one
  /// was started; with one started, 1 only if \p target_path equals its path
  /// exactly. 0 for a null path or when the connect fails.
  int StartGetPPD(const char16_t* target_path) EXCLUDES(lock_);
  /// StartGetPPD, then waits for the fetch: 1 only if the library reported
  /// success.
  int GetPPD(const char16_t* target_path) EXCLUDES(lock_);

  /// The state, read under the lock.
  int State() EXCLUDES(lock_);
  const char16_t* DeviceAddress() const { return device_address_.c_str(); }
  const char16_t* DescriptionPath() const { return description_path_.c_str(); }
  /// The configuration of the description, as it was when the connection
  /// was made: the device cache names slots of its soup.
  const CfgSettingsManager::Pin& Configuration() const { return configuration_; }

  /// What the device reported, per data set.
  DeviceData& Data() { return data_; }
  /// The listed requests for data sets and their worker.
  OperationQueue& Operations() { return operations_; }

  /// Asks for the data sets of \p mask in the background and returns at
  /// once. Does nothing for mask 0 or when any bit of \p mask is fetched.
  void RequestData(std::uint32_t mask);
  /// 1 at once when every bit of a non-zero \p mask is fetched. Otherwise
  /// waits for the listed operations in turn, removing each one waited for,
  /// until every bit is fetched (1) or the list is empty (0). Mask 0 waits
  /// for the list to empty and gives 0.
  int WaitForData(std::uint32_t mask);
  /// Waits for every listed operation and removes it; a connected or failed
  /// state returns to not connected.
  void DrainOperations() EXCLUDES(lock_);
  /// Fetches what \p mask needs when none of its bits is fetched, waits
  /// (WaitForData), then writes the settings text of the data sets of
  /// \p mask: one block per setting (key, NUL, value, NUL, NUL) in key order
  /// and a final NUL. For a key several data sets supplied, the highest
  /// bit's value wins. Empty when the wait gives 0 or no setting was
  /// supplied; its size counts the final NUL.
  std::u16string ExportSettings(std::uint32_t mask);

 private:
  /// Initialises the library if needed, then connects unless connected or
  /// a connect already failed (never retried). A successful connect empties
  /// the device data. Connects of one connection run one at a time. 1 when
  /// connected.
  int ConnectOnce() EXCLUDES(connect_lock_, lock_);
  /// ConnectOnce, then marks bit 1 fetched. 0 when the connect fails.
  int FetchConnect();
  /// FetchConnect, then \p fetch (none for bit 1) with this connection's
  /// parts. 0 when the connect fails or the library is not initialised.
  int Fetch(FetchRoutine fetch);
  /// Body of the PPD thread.
  std::uint32_t RunGetPPD(const std::u16string& path) EXCLUDES(lock_);
  /// One worker pass over the data-set table for \p pass_mask.
  void RunPass(std::uint32_t pass_mask);

  DeviceHost& host_;
  std::atomic<int> closed_{0};
  AutoMutex lock_;
  VXDeviceBlock device_block_{};
  int state_ GUARDED_BY(lock_) = kStateNotConnected;
  // Serialises connecting between the worker and a PPD request, so the
  // library never fills one device block twice at once.
  AutoMutex connect_lock_;
  const std::u16string description_path_;
  const CfgSettingsManager::Pin configuration_;
  const std::u16string device_address_;
  const std::u16string vp_selector_;
  std::unique_ptr<platform::Thread> ppd_thread_ GUARDED_BY(lock_);  // set once
  std::unique_ptr<platform::Event> ppd_done_ GUARDED_BY(lock_);
  std::u16string ppd_path_ GUARDED_BY(lock_);
  int ppd_failed_ GUARDED_BY(lock_) = 0;
  // Declared last: its worker runs passes over the members above.
  DeviceData data_;
  OperationQueue operations_{[this](std::uint32_t pass_mask) { RunPass(pass_mask); }};
};

#endif  // BIDI_CONNECTION_BIDI_CONNECTION_H
