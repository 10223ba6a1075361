// The parser's stream: a fixed buffer refilled from an IO plug-in.
#include "ppd/funct_io.h"

#include <algorithm>
#include <cstdint>

namespace PPDParser {

// Supplies line reading with bytes from a plug-in through one heap buffer. After a successful
// Open, Refill appends plug-in bytes behind those already buffered, while Read bypasses the buffer
// and takes bytes directly from the plug-in. m_nState decides which calls may run, and m_nStatus
// tells why one failed. Seek discards buffered bytes and restarts the consumed count at the new
// offset.
CFunctIO::CFunctIO(CBaseIOPlugIn* plugin)
    : m_pPlugIn(plugin), m_pOwnedBuffer(std::make_unique_for_overwrite<char[]>(kFunctIOBufferSize)) {
  ResetBuffer();
  SetBuffer(m_pOwnedBuffer.get(), kFunctIOBufferSize, 0);
  m_nState = kStateBuffered;
  m_nStatus = kStatusOk;
}

CFunctIO::~CFunctIO() {
  if (m_nState == kStateOpen) Close();
}

void CFunctIO::ReleaseBuffer() {
  // The base class must let go of the buffer before it is freed, or it would keep a dangling
  // pointer.
  SetBuffer(nullptr, 0, 0);
  m_pOwnedBuffer.reset();
}

bool CFunctIO::Open() {
  if (m_nState == kStateBuffered) {
    if (m_pPlugIn != nullptr && m_pPlugIn->Open(kOpenRead)) {
      m_nState = kStateOpen;
      m_nStatus = kStatusOk;
      return true;
    }
    if (m_pPlugIn != nullptr) m_pPlugIn->Close();
    m_nStatus = kStatusOpenFailed;
  } else if (m_nState == kStateOpen) {
    Close();
    // Set after Close, which writes a status of its own.
    m_nStatus = kStatusReopened;
  } else if (m_pPlugIn != nullptr) {
    m_pPlugIn->Close();
  }
  m_nState = kStateClosed;
  ReleaseBuffer();
  return false;
}

bool CFunctIO::Close() {
  bool closed = m_pPlugIn != nullptr && m_pPlugIn->Close();
  // A closed stream reads nothing more, whatever the plug-in said.
  m_nState = kStateClosed;
  m_nStatus = closed ? kStatusOk : kStatusCloseFailed;
  ResetBuffer();
  return closed;
}

bool CFunctIO::Refill() {
  // The refill that meets the end still returns true with its last bytes; the next one fails here
  // and ends the stream.
  if (m_nState != kStateOpen || m_nEnd) {
    m_nState = kStateClosed;
    m_nStatus = kStatusRefillFailed;
    return false;
  }
  Compact();
  // Offsets into a source are 32-bit: a larger source cannot be read.
  std::int64_t room = std::int64_t{INT32_MAX} - m_nConsumed - m_nValid;
  if (room <= 0) {
    m_nState = kStateClosed;
    m_nStatus = kStatusRefillFailed;
    return false;
  }
  // With 240 valid bytes in the 10240-byte buffer this asks for 10000, or less when the 32-bit
  // offset limit is nearer.
  auto wanted = static_cast<std::uint32_t>(std::min<std::int64_t>(m_nCapacity - m_nValid, room));
  std::uint32_t got = m_pPlugIn->Read(m_pBuffer + m_nValid, wanted);
  // A plug-in reports its end as a short or empty read.
  if (got < wanted) m_nEnd = 1;
  SetBuffer(m_pBuffer, m_nCapacity, m_nValid + static_cast<std::int32_t>(got));
  return true;
}

bool CFunctIO::Read(void* buffer, std::uint32_t count, std::uint32_t* outCount) {
  if (m_nState != kStateOpen || buffer == nullptr || count == 0) {
    m_nStatus = kStatusNotOpen;
    return false;
  }
  // Stays in place on a short read: asking for 100 bytes and getting 40 returns true with this
  // status, so callers need outCount to see the difference.
  m_nStatus = kStatusNoMoreData;
  std::uint32_t got = m_pPlugIn->Read(buffer, count);
  if (outCount != nullptr) *outCount = got;
  if (got == count) {
    m_nStatus = kStatusOk;
    return true;
  }
  m_nEnd = 1;
  return got > 0;
}

bool CFunctIO::Seek(std::uint32_t offset) {
  if (m_nState != kStateOpen) {
    m_nStatus = kStatusNotOpen;
    return false;
  }
  m_nStatus = kStatusNoMoreData;
  // Buffered bytes belong to the old position, so they go even if the plug-in then refuses the
  // offset.
  ResetBuffer();
  if (!m_pPlugIn->Seek(offset)) return false;
  m_nConsumed = static_cast<std::int32_t>(offset);
  m_nStatus = kStatusOk;
  return true;
}

}  // namespace PPDParser
