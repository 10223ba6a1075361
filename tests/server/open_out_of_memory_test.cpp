// BiDiOpen when memory runs out: the routine answers the null handle and the
// call itself succeeds, so the transport connection stays. The routine runs
// in process, through the interface's own stub; the allocation of the
// connection object is made to fail by this binary's operator new.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "interface/bidi_interface.h"
#include "interface/message.h"
#include "rpc/call.h"
#include "server/bidi_server.h"
#include "support/scratch_dir.h"
#include "server/server_routines.h"

namespace {
// When set, the next allocation of this many bytes fails.
std::atomic<std::size_t> fail_size{0};

void* Allocate(std::size_t size, std::size_t alignment = alignof(std::max_align_t)) {
  std::size_t armed = size;
  if (size != 0 && fail_size.compare_exchange_strong(armed, 0)) return nullptr;
  if (size == 0) size = 1;
  if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
  return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}
void* AllocateOrThrow(std::size_t size, std::size_t alignment = alignof(std::max_align_t)) {
  void* memory = Allocate(size, alignment);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}
}  // namespace

// Every form is replaced, so new and delete always pair malloc with free.
void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, std::align_val_t align) { return AllocateOrThrow(size, std::size_t(align)); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateOrThrow(size, std::size_t(align)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return Allocate(size, std::size_t(align));
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return Allocate(size, std::size_t(align));
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

namespace {

using bidi_interface::Message;
using bidi_interface::Op;

// BiDiOpen through the interface's stub; the response, or nothing when the
// call failed.
std::optional<Message> Open(rpc::ContextTable& table, uint32_t group) {
  std::vector<std::byte> in;
  const Message request{{}, {u"/nowhere/x.ppd", u"Printer.Example", u""}, {}, {}};
  if (!bidi_interface::Push(bidi_interface::LayoutOf(Op::kBiDiOpen).in, request, in)) return std::nullopt;
  const rpc::InterfaceDefinition& definition = BiDiServerInterface();
  std::vector<std::byte> out;
  rpc::Call call(table, group, definition, in, out);
  if (definition.procedures[static_cast<size_t>(Op::kBiDiOpen)](call) != rpc::Status::kOk) return std::nullopt;
  Message response;
  if (!bidi_interface::Pull(bidi_interface::LayoutOf(Op::kBiDiOpen).out, call.Out(), response)) return std::nullopt;
  return response;
}

TEST(BiDiOpen, OutOfMemoryAnswersTheNullHandle) {
  const bidi::test::ScratchDir scratch("bidi-oom");
  scratch.UseAsRuntimeDir();
  GetServer(u"/nowhere/libvxsim.so");
  rpc::ContextTable table;
  const uint32_t group = table.CreateGroup();
  ASSERT_NE(group, 0u);

  fail_size = sizeof(CBiDiConnection);
  std::optional<Message> failed = Open(table, group);
  EXPECT_EQ(fail_size.load(), 0u) << "the connection was never allocated";
  ASSERT_TRUE(failed.has_value()) << "the call itself failed";
  ASSERT_EQ(failed->handles.size(), 1u);
  EXPECT_TRUE(failed->handles[0].IsNull());

  // With memory again, the next open succeeds.
  std::optional<Message> opened = Open(table, group);
  ASSERT_TRUE(opened.has_value());
  ASSERT_EQ(opened->handles.size(), 1u);
  EXPECT_FALSE(opened->handles[0].IsNull());
}

}  // namespace
