#include "ppd/base_io.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "ppd/code_page_text.h"

namespace PPDParser {

// Offset of the first CR or LF among `count` bytes, or `count` when none.
static std::int32_t FindLineEnd(const char* bytes, std::int32_t count) {
  const void* lf = std::memchr(bytes, '\n', static_cast<std::size_t>(count));
  std::int32_t limit = lf ? static_cast<std::int32_t>(static_cast<const char*>(lf) - bytes) : count;
  const void* cr = std::memchr(bytes, '\r', static_cast<std::size_t>(limit));
  return cr ? static_cast<std::int32_t>(static_cast<const char*>(cr) - bytes) : limit;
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
