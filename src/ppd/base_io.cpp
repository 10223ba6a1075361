// The buffered line reader under the parser.
#include "ppd/base_io.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>

#include "ppd/code_page_text.h"

namespace PPDParser {

// Offset of the first CR or LF among `count` bytes, or `count` when none.
// One pass looks for both, 16 bytes a step; a line's last bytes are one more
// step that overlaps the one before, and only lines under 16 bytes go byte
// by byte.
static std::int32_t FindLineEnd(const char* bytes, std::int32_t count) {
  using Block = unsigned char __attribute__((vector_size(16)));
  constexpr std::int32_t kStep = sizeof(Block);
  if (count < kStep) {
    std::int32_t i = 0;
    while (i < count && bytes[i] != '\n' && bytes[i] != '\r') ++i;
    return i;
  }
  for (std::int32_t i = 0;; i += kStep) {
    i = std::min(i, count - kStep);
    Block block;
    std::memcpy(&block, bytes + i, sizeof block);
    auto hits = (block == '\n') | (block == '\r');
    std::array<std::uint64_t, 2> words;
    static_assert(sizeof hits == sizeof words);
    std::memcpy(words.data(), &hits, sizeof words);
    if (words[0] != 0) return i + std::countr_zero(words[0]) / 8;
    if (words[1] != 0) return i + 8 + std::countr_zero(words[1]) / 8;
    if (i == count - kStep) return count;
  }
}

bool CBaseIO::SkipLineEnd() {
  m_nStatus = kStatusOk;
  if (Unread() == 0) return true;
  char first = m_pBuffer[m_nPos++];
  ++m_nConsumed;
  if (Unread() == 0) {
    if (m_nEnd) return true;
    if (!Refill()) return false;
  }
  if (Unread() > 0) {
    char second = m_pBuffer[m_nPos];
    if ((first == '\r' && second == '\n') || (first == '\n' && second == '\r')) {
      ++m_nPos;
      ++m_nConsumed;
    }
  }
  return true;
}

void CBaseIO::SetBuffer(char* address, std::int32_t capacity, std::int32_t valid) {
  m_pBuffer = address;
  m_nCapacity = capacity;
  m_nValid = valid;
  m_nPos = 0;
}

void CBaseIO::ResetBuffer() {
  m_nEnd = 0;
  m_nPos = 0;
  m_nValid = 0;
  m_nConsumed = 0;
}

void CBaseIO::Compact() {
  if (m_nPos != 0 && m_nPos != m_nValid) {
    std::memmove(m_pBuffer, m_pBuffer + m_nPos, static_cast<std::size_t>(Unread()));
  }
  m_nValid -= m_nPos;
  m_nPos = 0;
}

bool CBaseIO::SkipLongLine() {
  for (;;) {
    std::int32_t unread = Unread();
    std::int32_t end = FindLineEnd(m_pBuffer + m_nPos, unread);
    m_nConsumed += end;
    m_nPos += end;
    if (end < unread || m_nEnd) break;
    if (!Refill()) return false;
  }
  if (!SkipLineEnd()) return false;
  m_nStatus = kStatusLineTooLong;
  return false;
}

bool CBaseIO::ReadLine(char16_t* output, std::int32_t maxChars, std::int32_t* outLength,
                       std::uint16_t codePage) {
  if (m_nState != kStateOpen) {
    m_nStatus = kStatusNotOpen;
    return false;
  }
  m_nStatus = kStatusNoMoreData;
  if (output == nullptr || maxChars < 1) return false;
  if (!m_nEnd && Unread() < maxChars && !Refill()) return false;
  std::int32_t count = std::min(Unread(), maxChars);
  if (count == 0) return false;
  const char* line = m_pBuffer + m_nPos;
  std::int32_t length = FindLineEnd(line, count);
  if (length == count && count == maxChars) return SkipLongLine();
  // Decoded before the line end is skipped: skipping may refill the buffer
  // and overwrite the line's bytes.
  std::size_t units =
      DecodeBytes(codePage, std::string_view(line, static_cast<std::size_t>(length)), output);
  output[units] = u'\0';
  m_nConsumed += length;
  m_nPos += length;
  if (outLength != nullptr) *outLength = length;
  if (!SkipLineEnd()) return false;
  m_nStatus = kStatusOk;
  return true;
}

}  // namespace PPDParser
