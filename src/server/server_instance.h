// ServerInstance: one server process's claim on its device library. Only one
// live server serves a library file title; the others find it through the
// share block and load nothing.
#ifndef BIDI_SERVER_SERVER_INSTANCE_H
#define BIDI_SERVER_SERVER_INSTANCE_H

#include <memory>
#include <string>

#include "foundation/auto_mutex.h"
#include "interface/bidi_share.h"
#include "server/device_library.h"

class ServerInstance {
 public:
  /// Opens the share block for `library_path` and the instance mutex. Under
  /// the mutex: clears a server count left by dead servers and a client
  /// count no live client backs, loads and binds the library if no server is
  /// counted and a path is given, and counts this server (also when nothing
  /// was loaded). Loads nothing either when the runtime directory, the
  /// instance lock or the server presence lock cannot be used: later servers
  /// could not see this one. Construct and destroy on the same thread.
  explicit ServerInstance(const char16_t* library_path);
  ServerInstance(const ServerInstance&) = delete;
  ServerInstance& operator=(const ServerInstance&) = delete;
  /// Under the instance mutex: terminates and unloads the library (no entry
  /// point may be running) and uncounts this server.
  ~ServerInstance();

  /// The bound library; null when this process has no usable library
  /// (another server serves it, or it was missing, not loadable or lacked an
  /// entry point) and must end.
  DeviceLibrary* library() const { return library_.get(); }
  /// Why this process has no library although no other server serves it
  /// (one line); empty with a library or when another server serves it.
  const std::string& refusal() const { return refusal_; }

  CBiDiShare& share() { return share_; }
  AutoMutex& instance_mutex() { return instance_mutex_; }

 private:
  CBiDiShare share_;
  AutoMutex instance_mutex_;
  std::unique_ptr<DeviceLibrary> library_;
  std::string refusal_;
};

#endif  // BIDI_SERVER_SERVER_INSTANCE_H
