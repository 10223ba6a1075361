// Parses fuzzer bytes as a PPD held in memory (every include names the same
// bytes, so include handling is exercised too), groups the statements and
// walks the entries.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <memory>

#include "ppd/mem_io.h"
#include "ppd/ppd_settings.h"

namespace {

// A source that serves the same block under every name.
class MemoryPlugIn : public PPDParser::CBaseFileIOPlugIn {
 public:
  MemoryPlugIn(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Open(int mode) override {
    if (mode != PPDParser::kOpenRead || stream_) return false;
    stream_ = std::make_unique<PPDParser::CMemIO>(data_, static_cast<std::uint32_t>(size_));
    return true;
  }
  bool Close() override { return std::exchange(stream_, nullptr) != nullptr; }
  std::uint32_t Read(void* buffer, std::uint32_t count) override {
    std::uint32_t got = 0;
    if (stream_) stream_->Read(buffer, count, &got);
    return got;
  }
  std::uint32_t Write(const void*, std::uint32_t) override { return 0; }
  bool Seek(std::uint32_t offset) override { return stream_ && stream_->Seek(offset); }
  std::unique_ptr<PPDParser::CBaseFileIOPlugIn> CreateFor(const char16_t*, std::uint16_t) const override {
    return std::make_unique<MemoryPlugIn>(data_, size_);
  }
  void Cleanup() override { Close(); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::unique_ptr<PPDParser::CMemIO> stream_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemoryPlugIn source(data, size);
  PPDParser::CPPDSettings document(nullptr);
  document.Parse(u"fuzz/input.ppd", &source);
  document.BuildEntries();
  std::size_t total = 0;
  for (std::int32_t list = 0; list < PPDParser::kEntryListCount; ++list) {
    for (const auto& entry : document.GetEntryList(list)) {
      total += entry->strName.size() + entry->strDisplayName.size() + entry->vOptions.size();
      for (const PPDParser::PPDStatement* s : entry->vOthers) total += s->strValue.size();
    }
  }
  return total == SIZE_MAX ? 1 : 0;
}
