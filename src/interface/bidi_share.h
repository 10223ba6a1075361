// CBiDiShare: the 12-byte block shared by the server processes of one device
// library and their clients. It is named after the library's file title, so
// every process working with the same library finds the same block, and its
// name is also the server's RPC endpoint.
//
// Block layout, three 32-bit words:
//   0  client count    raised by clients only while a caller asks them to keep
//                      the server alive; non-zero stops the idle shutdown
//   4  server count    servers raise it when constructed, lower it when
//                      destroyed; non-zero at construction means another
//                      server already serves the library
//   8  reference tick  tick of the last client call (initially the creator's
//                      tick); the server stops once it is 60 s old and the
//                      client count is 0
//
// The protocol between clients and server: a client refreshes the reference
// tick (RefreshReferenceTick) whenever it makes a call, and holds a client
// count (IncrementClientCount / DecrementClientCount) only while its caller
// asks it to keep the server alive. Counters change only under the instance
// mutex, which every user of the block takes; the tick is written and read
// without it.
//
// A server killed without its destructor would leave the server count raised
// for as long as clients keep the block open, refusing every later server.
// ResetStaleServerCount prevents that: a live server holds a per-library
// presence lock, and a server that finds the lock free knows the count is stale.
// A client killed while it keeps the server alive would likewise pin the
// server forever. So every object that raises the client count holds a shared
// client presence lock while its raises stand, and ResetUnbackedClientCount
// clears a count that no live holder backs.
#ifndef BIDI_INTERFACE_BIDI_SHARE_H
#define BIDI_INTERFACE_BIDI_SHARE_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/named_mutex.h"
#include "platform/presence_lock.h"
#include "platform/shared_block.h"

class CBiDiShare {
 public:
  /// Opens (or creates) the block named "TITLE:GUID", TITLE being the file
  /// name of `library_path` without directory and extension. Without a path,
  /// or with a title of 256 units or more, the block is named by the GUID
  /// alone and Name() is null. A null GUID, or a block that cannot be opened,
  /// leaves no block: counters read 0 and Name() is null. The creator zeroes
  /// the block and stores the current tick as reference tick.
  CBiDiShare(const char16_t* mapping_guid, const char16_t* library_path);
  CBiDiShare(const CBiDiShare&) = delete;
  CBiDiShare& operator=(const CBiDiShare&) = delete;
  /// Releases the presence lock if held, then closes the block.
  ~CBiDiShare();

  /// True when the block was opened.
  bool IsOpen() const { return block_.has_value(); }
  /// Word 0; 0 without a block.
  std::uint32_t ClientCount() const;
  /// Word 1; 0 without a block.
  std::uint32_t ServerCount() const;
  /// Word 2; 0 without a block.
  std::uint32_t ReferenceTick() const;

  /// Raise or lower word 1 by one and return the new value; 0 and no change
  /// without a block. Lowering stops at 0: a count that a reset already
  /// cleared must not wrap around.
  std::uint32_t IncrementServerCount();
  std::uint32_t DecrementServerCount();

  /// The client side of the protocol above; same rules as the server count.
  /// While this object's own raises outnumber its lowerings it holds the
  /// client presence lock (taken before the first raise, given up after the
  /// last lowering). Call under the instance mutex.
  std::uint32_t IncrementClientCount();
  std::uint32_t DecrementClientCount();
  /// Stores the current tick as reference tick (no-op without a block).
  void RefreshReferenceTick();

  /// The block's name, which is also the server's endpoint; null when the
  /// block has no name of its own or could not be opened.
  const char16_t* Name() const;
  /// Name() as the RPC endpoint text both sides use; empty when Name() is null.
  std::string Endpoint() const;

  /// Makes the server count trustworthy. When no live server holds this
  /// library's presence lock, whatever the count holds was left by servers
  /// that died; it is set to 0 and this object takes the lock until it is
  /// destroyed. Call under the instance mutex, on the thread that will destroy
  /// the object, before reading ServerCount at construction of a server.
  /// \return true when this object now holds the presence lock (or held it).
  bool ResetStaleServerCount();

  /// Sets a non-zero client count to 0 when no live object holds the client
  /// presence lock: whoever raised it died without lowering it, or raised it
  /// without the lock. Call under the instance mutex.
  /// \return true when the count was reset.
  bool ResetUnbackedClientCount();

 private:
  std::uint32_t Add(std::size_t word, int delta);

  std::optional<platform::SharedBlock> block_;
  std::u16string name_;
  bool has_name_ = false;
  std::string native_name_;                         // the block's file-system name
  std::unique_ptr<platform::NamedMutex> presence_;  // held while not null
  std::optional<platform::PresenceLock> client_presence_;
  std::uint32_t own_client_raises_ = 0;  // held client_presence_ while non-zero
};

#endif  // BIDI_INTERFACE_BIDI_SHARE_H
