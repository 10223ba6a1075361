// A stream over a memory block the caller owns.
#include "ppd/mem_io.h"

#include <algorithm>
#include <cstring>

namespace PPDParser {

// Line reading never writes to the buffer of a memory stream (it only
// compacts buffers it refills), so the block can stay const for the caller.
CMemIO::CMemIO(const void* block, std::uint32_t size)
    : m_pBlock(static_cast<const char*>(block)),
      m_nSize(std::min<std::uint32_t>(size, INT32_MAX)) {
  if (m_pBlock == nullptr) return;
  SetBuffer(const_cast<char*>(m_pBlock), static_cast<std::int32_t>(m_nSize),
            static_cast<std::int32_t>(m_nSize));
  m_nState = kStateOpen;
  m_nStatus = kStatusOk;
}

bool CMemIO::Refill() {
  if (m_nState != kStateOpen) {
    m_nStatus = kStatusRefillFailed;
    return false;
  }
  if (m_nValid == 0) {
    std::uint32_t left = m_nSize - m_nBlockPos;
    SetBuffer(const_cast<char*>(m_pBlock + m_nBlockPos), static_cast<std::int32_t>(left),
              static_cast<std::int32_t>(left));
  }
  m_nEnd = 1;
  return true;
}

bool CMemIO::Seek(std::uint32_t offset) {
  if (m_nState != kStateOpen) {
    m_nStatus = kStatusNotOpen;
    return false;
  }
  ResetBuffer();
  if (offset >= m_nSize) {
    m_nStatus = kStatusNoMoreData;
    return false;
  }
  m_nBlockPos = offset;
  m_nConsumed = static_cast<std::int32_t>(offset);
  m_nStatus = kStatusOk;
  return true;
}

bool CMemIO::Read(void* buffer, std::uint32_t count, std::uint32_t* outCount) {
  if (m_nState != kStateOpen || buffer == nullptr || count == 0) {
    m_nStatus = kStatusNotOpen;
    return false;
  }
  std::uint32_t left = m_nSize - m_nBlockPos;
  std::uint32_t copied = std::min(count, left);
  std::memcpy(buffer, m_pBlock + m_nBlockPos, copied);
  m_nBlockPos += copied;
  if (outCount != nullptr) *outCount = copied;
  if (copied < count) {
    m_nEnd = 1;
    m_nStatus = kStatusNoMoreData;
    return left > 0;
  }
  m_nStatus = kStatusOk;
  return true;
}

}  // namespace PPDParser
