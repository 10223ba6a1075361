// The buffered line reader under the PPD parser. A stream holds a window of
// source bytes and hands them out one line at a time, decoded with the code
// page the caller names; subclasses decide where the bytes come from.
#ifndef BIDI_PPD_BASE_IO_H
#define BIDI_PPD_BASE_IO_H

#include <cstdint>

namespace PPDParser {

/// Stream states.
constexpr std::int32_t kStateOpen = 0;
constexpr std::int32_t kStateBuffered = 1;  ///< buffer attached, source not yet opened
constexpr std::int32_t kStateClosed = 2;    ///< closed or failed

/// Stream status: the result of the last operation.
constexpr std::int32_t kStatusOk = 0;
constexpr std::int32_t kStatusNotOpened = 1;
constexpr std::int32_t kStatusReopened = 2;   ///< Open on an open stream (now closed)
constexpr std::int32_t kStatusOpenFailed = 3;
constexpr std::int32_t kStatusNotOpen = 4;    ///< read or seek on a stream not open
constexpr std::int32_t kStatusCloseFailed = 5;
constexpr std::int32_t kStatusRefillFailed = 6;
constexpr std::int32_t kStatusNoMoreData = 7;
constexpr std::int32_t kStatusLineTooLong = 8;  ///< the line was skipped

/// Abstract stream. Single-threaded.
///
/// The consumed count is the number of source bytes line reading has used;
/// after each line it is the offset of the next line in the source.
class CBaseIO {
 public:
  /// Consumes one line end at the read position: CR, LF, CR LF or LF CR.
  /// Status 0; false only when a needed refill failed.
  virtual bool SkipLineEnd();
  /// Attaches `capacity` bytes at `address` of which `valid` hold data; read position 0.
  virtual void SetBuffer(char* address, std::int32_t capacity, std::int32_t valid);
  /// End flag, read position, valid bytes and consumed count back to 0.
  virtual void ResetBuffer();
  /// Moves the unread bytes to the buffer start.
  virtual void Compact();
  /// Brings more bytes into the buffer; true when more may now be there.
  virtual bool Refill() = 0;
  virtual ~CBaseIO() = default;
  /// Raw positioning at `offset` from the source start, bypassing line reading.
  virtual bool Seek(std::uint32_t offset) = 0;

  /// Reads one line of fewer than `maxChars` bytes (`maxChars` >= 1), decodes
  /// it with `codePage` into `output` (room for `maxChars` units; at most one
  /// unit per byte, then a terminating zero) and stores its byte count in
  /// `outLength` when not null. The line end is consumed, never returned.
  /// False with status 7 when no data is left, 4 when not open, 6 when a
  /// refill failed, and 8 when the line is `maxChars` bytes or longer: then it
  /// is skipped whole, up to and including its line end.
  virtual bool ReadLine(char16_t* output, std::int32_t maxChars, std::int32_t* outLength,
                        std::uint16_t codePage);

  /// Raw read of up to `count` bytes, bypassing line reading; `outCount`
  /// receives the number read. Status 4 and false when not open, `buffer` is
  /// null or `count` is 0.
  virtual bool Read(void* buffer, std::uint32_t count, std::uint32_t* outCount) = 0;

  std::int32_t GetState() const { return m_nState; }
  std::int32_t GetStatus() const { return m_nStatus; }
  bool IsAtEnd() const { return m_nEnd != 0; }
  std::int32_t GetConsumed() const { return m_nConsumed; }

 protected:
  CBaseIO() = default;
  CBaseIO(const CBaseIO&) = delete;
  CBaseIO& operator=(const CBaseIO&) = delete;

  std::int32_t Unread() const { return m_nValid - m_nPos; }
  /// Consumes the rest of an over-long line, refilling as needed.
  bool SkipLongLine();

  std::int32_t m_nState = kStateClosed;
  std::int32_t m_nStatus = kStatusNotOpened;
  std::int32_t m_nEnd = 0;
  std::int32_t m_nConsumed = 0;
  char* m_pBuffer = nullptr;
  std::int32_t m_nValid = 0;
  std::int32_t m_nPos = 0;
  std::int32_t m_nCapacity = 0;
};

}  // namespace PPDParser

#endif  // BIDI_PPD_BASE_IO_H
