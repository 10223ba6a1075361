// The binary interface between the bidi server and a device communication
// library: the records a library fills, the list that carries them, and the
// sixteen C entry points the server resolves by name. A device library is built
// against this header alone; everything here is inline.
//
// Layout is part of the interface: field order, widths, array lengths and the
// list's node and block structure must not change.
#ifndef VXDEVICE_VXDEVICE_H
#define VXDEVICE_VXDEVICE_H

#include <cstddef>
#include <cstdint>
#include <new>

/// Capacity of `VXKeyVal::key` in UTF-16 units, terminator included.
inline constexpr std::size_t kVXKeyChars = 128;
/// Capacity of `VXKeyVal::value` in UTF-16 units, terminator included.
inline constexpr std::size_t kVXValueChars = 260;
/// Size of the per-connection device block a library fills on connect.
inline constexpr std::size_t kVXDeviceBlockSize = 80;
/// Nodes per block of every list the server creates.
inline constexpr std::int32_t kVXListBlockSize = 10;

/// Base of every record. Records are deleted through this destructor.
class VXObject {
 public:
  VXObject() = default;
  VXObject(const VXObject&) = default;
  VXObject& operator=(const VXObject&) = default;
  virtual ~VXObject() = default;
};

/// One device attribute as text. Both arrays always hold a NUL-terminated
/// string; writers must never store more than capacity - 1 units.
class VXKeyVal : public VXObject {
 public:
  char16_t key[kVXKeyChars] = {};
  char16_t value[kVXValueChars] = {};
};

/// The device's answer on e-mail notification.
class VXEmailNotification : public VXObject {
 public:
  /// Non-zero when the device reports e-mail notification as ready.
  std::int32_t ready = 0;
};

/// A doubly linked list of record pointers whose nodes are carved from blocks.
/// The list never deletes the records it points to: records a library appends
/// are released by the library's matching Free entry point, records the server
/// appends are the server's. Not thread-safe; one owner at a time.
class VXObList : public VXObject {
 public:
  /// One list node; a position is a node pointer.
  struct Node {
    Node* next;
    Node* prev;
    VXObject* data;
  };
  using Position = Node*;

  /// \param [in] block_size nodes per allocation; values below 1 mean 1.
  explicit VXObList(std::int32_t block_size = kVXListBlockSize)
      : block_size_(block_size < 1 ? 1 : block_size) {}
  VXObList(const VXObList&) = delete;
  VXObList& operator=(const VXObList&) = delete;
  ~VXObList() override { RemoveAll(); }

  /// Appends a record (null is allowed and skipped by readers).
  /// \return the new node's position, or null when no block could be
  /// allocated (the list is then unchanged).
  Position AddTail(VXObject* record) {
    if (free_ == nullptr && !AddBlock()) return nullptr;
    Node* node = free_;
    free_ = node->next;
    node->prev = tail_;
    node->next = nullptr;
    node->data = record;
    ++count_;
    if (tail_ != nullptr) {
      tail_->next = node;
    } else {
      head_ = node;
    }
    tail_ = node;
    return node;
  }

  /// Position of the first node, null when empty.
  Position GetHeadPosition() const { return head_; }

  /// Returns the data at `position` and moves `position` to the next node
  /// (null after the last). Precondition: `position` is a non-null position
  /// of this list.
  VXObject*& GetNext(Position& position) const {
    Node* node = position;
    position = node->next;
    return node->data;
  }

  /// Number of nodes in use.
  std::int32_t GetCount() const { return count_; }

  /// Empties the list and frees every block; the records are left untouched.
  void RemoveAll() {
    count_ = 0;
    head_ = tail_ = free_ = nullptr;
    while (blocks_ != nullptr) {
      void* previous = *static_cast<void**>(blocks_);
      ::operator delete(blocks_);
      blocks_ = previous;
    }
  }

 private:
  // A block is one allocation: the link to the previous block, then
  // block_size_ nodes. Nodes go onto the free list last to first so that the
  // block's first node is used first.
  bool AddBlock() {
    const std::size_t bytes = sizeof(void*) + static_cast<std::size_t>(block_size_) * sizeof(Node);
    void* block = ::operator new(bytes, std::nothrow);
    if (block == nullptr) return false;
    *static_cast<void**>(block) = blocks_;
    blocks_ = block;
    Node* nodes = reinterpret_cast<Node*>(static_cast<void**>(block) + 1);
    for (std::int32_t i = block_size_ - 1; i >= 0; --i) {
      nodes[i].next = free_;
      free_ = &nodes[i];
    }
    return true;
  }

  Node* head_ = nullptr;
  Node* tail_ = nullptr;
  std::int32_t count_ = 0;
  Node* free_ = nullptr;
  void* blocks_ = nullptr;
  std::int32_t block_size_;
};

static_assert(sizeof(VXObList::Node) == 3 * sizeof(void*));
static_assert(sizeof(VXKeyVal) == sizeof(void*) + 2 * (kVXKeyChars + kVXValueChars));

/// The 80-byte block a library fills on connect and receives back with every
/// per-printer call. Opaque to the server, which zeroes it before connecting.
struct VXDeviceBlock {
  alignas(8) unsigned char bytes[kVXDeviceBlockSize];
};
static_assert(sizeof(VXDeviceBlock) == kVXDeviceBlockSize);

// The sixteen entry points, in the order the server resolves them. Each
// returns a negative value on failure and takes the address of the library
// context first (0 before VXServerInitialize fills it). Texts are NUL-terminated
// UTF-16. `reserved` arguments are always 0. They stay exported when a
// library is built with hidden visibility.
#pragma GCC visibility push(default)
extern "C" {
std::intptr_t VXServerInitialize(std::intptr_t* context);
std::intptr_t VXServerTerminate(std::intptr_t* context);
std::intptr_t VXServerConnect(std::intptr_t* context, const char16_t* address,
                              VXDeviceBlock* device);
std::intptr_t VXServerDisconnect(std::intptr_t* context, VXDeviceBlock* device);
std::intptr_t VXServerGetInstallablesList(std::intptr_t* context, VXDeviceBlock* device,
                                          VXObList* list, std::intptr_t reserved);
std::intptr_t VXServerFreeInstallablesList(std::intptr_t* context, VXDeviceBlock* device,
                                           VXObList* list);
std::intptr_t VXServerGetFeaturesList(std::intptr_t* context, VXDeviceBlock* device, VXObList* list,
                                      std::intptr_t reserved);
std::intptr_t VXServerFreeFeaturesList(std::intptr_t* context, VXDeviceBlock* device,
                                       VXObList* list);
std::intptr_t VXServerGetEMailNotifyInfo(std::intptr_t* context, VXDeviceBlock* device,
                                         VXEmailNotification* notification, std::intptr_t reserved);
std::intptr_t VXServerGetMultipleDefaults(std::intptr_t* context, VXDeviceBlock* device,
                                          VXObList* list, std::intptr_t reserved);
std::intptr_t VXServerFreeMultipleDefaults(std::intptr_t* context, VXDeviceBlock* device,
                                           VXObList* list);
std::intptr_t VXServerGetVPAttributes(std::intptr_t* context, VXDeviceBlock* device,
                                      const char16_t* selector, VXObList* first, VXObList* second);
std::intptr_t VXServerFreeVPAttributes(std::intptr_t* context, VXDeviceBlock* device,
                                       VXObList* first, VXObList* second);
/// On success `*bytes` points to `*byte_count` bytes owned by the library
/// until VXServerFreeDiscover.
std::intptr_t VXServerDiscover(std::intptr_t* context, std::uint32_t* byte_count, char** bytes,
                               const char16_t* first_text, const char16_t* second_text,
                               std::int32_t value);
std::intptr_t VXServerFreeDiscover(std::intptr_t* context, char** bytes);
std::intptr_t VXServerGetPPD(std::intptr_t* context, VXDeviceBlock* device,
                             const char16_t* target_path);
}
#pragma GCC visibility pop

/// Pointer types of the entry points, for libraries resolved at run time.
using VXServerInitializeFn = decltype(&VXServerInitialize);
using VXServerTerminateFn = decltype(&VXServerTerminate);
using VXServerConnectFn = decltype(&VXServerConnect);
using VXServerDisconnectFn = decltype(&VXServerDisconnect);
using VXServerGetInstallablesListFn = decltype(&VXServerGetInstallablesList);
using VXServerFreeInstallablesListFn = decltype(&VXServerFreeInstallablesList);
using VXServerGetFeaturesListFn = decltype(&VXServerGetFeaturesList);
using VXServerFreeFeaturesListFn = decltype(&VXServerFreeFeaturesList);
using VXServerGetEMailNotifyInfoFn = decltype(&VXServerGetEMailNotifyInfo);
using VXServerGetMultipleDefaultsFn = decltype(&VXServerGetMultipleDefaults);
using VXServerFreeMultipleDefaultsFn = decltype(&VXServerFreeMultipleDefaults);
using VXServerGetVPAttributesFn = decltype(&VXServerGetVPAttributes);
using VXServerFreeVPAttributesFn = decltype(&VXServerFreeVPAttributes);
using VXServerDiscoverFn = decltype(&VXServerDiscover);
using VXServerFreeDiscoverFn = decltype(&VXServerFreeDiscover);
using VXServerGetPPDFn = decltype(&VXServerGetPPD);

/// The entry points of one loaded library, in resolution order, so a host can
/// resolve kVXEntryPointNames[i] into the i-th member.
struct VXEntryPoints {
  VXServerInitializeFn Initialize;
  VXServerTerminateFn Terminate;
  VXServerConnectFn Connect;
  VXServerDisconnectFn Disconnect;
  VXServerGetInstallablesListFn GetInstallablesList;
  VXServerFreeInstallablesListFn FreeInstallablesList;
  VXServerGetFeaturesListFn GetFeaturesList;
  VXServerFreeFeaturesListFn FreeFeaturesList;
  VXServerGetEMailNotifyInfoFn GetEMailNotifyInfo;
  VXServerGetMultipleDefaultsFn GetMultipleDefaults;
  VXServerFreeMultipleDefaultsFn FreeMultipleDefaults;
  VXServerGetVPAttributesFn GetVPAttributes;
  VXServerFreeVPAttributesFn FreeVPAttributes;
  VXServerDiscoverFn Discover;
  VXServerFreeDiscoverFn FreeDiscover;
  VXServerGetPPDFn GetPPD;
};

/// Number of entry points.
inline constexpr std::size_t kVXEntryPointCount = 16;
/// Their names, in resolution order.
inline constexpr const char* kVXEntryPointNames[kVXEntryPointCount] = {
    "VXServerInitialize",
    "VXServerTerminate",
    "VXServerConnect",
    "VXServerDisconnect",
    "VXServerGetInstallablesList",
    "VXServerFreeInstallablesList",
    "VXServerGetFeaturesList",
    "VXServerFreeFeaturesList",
    "VXServerGetEMailNotifyInfo",
    "VXServerGetMultipleDefaults",
    "VXServerFreeMultipleDefaults",
    "VXServerGetVPAttributes",
    "VXServerFreeVPAttributes",
    "VXServerDiscover",
    "VXServerFreeDiscover",
    "VXServerGetPPD",
};

#endif  // VXDEVICE_VXDEVICE_H
