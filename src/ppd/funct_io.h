// The stream the PPD parser reads through: a fixed buffer refilled from an IO
// plug-in, so a line never straddles a refill.
#ifndef BIDI_PPD_FUNCT_IO_H
#define BIDI_PPD_FUNCT_IO_H

#include <cstdint>
#include <memory>

#include "ppd/base_io.h"
#include "ppd/io_plugin.h"

namespace PPDParser {

/// Size of the stream buffer; lines are read from it in one piece.
constexpr std::int32_t kFunctIOBufferSize = 10240;

/// Buffered reading from a plug-in that the caller owns and keeps alive for
/// the stream's life.
///
/// States: constructed with the buffer attached (state 1, status 0). Open
/// opens the plug-in for reading: state 0 and status 0, or state 2 and status
/// 3 when the plug-in refuses. Open on an open stream closes it (state 2,
/// status 2); Open on a closed stream closes again and keeps the status. A
/// stream left in state 2 frees its buffer and is never reopened.
class CFunctIO : public CBaseIO {
 public:
  /// `plugin` may be null: Open then fails with status 3.
  explicit CFunctIO(CBaseIOPlugIn* plugin);
  ~CFunctIO() override;

  bool Refill() override;
  bool Seek(std::uint32_t offset) override;
  bool Read(void* buffer, std::uint32_t count, std::uint32_t* outCount) override;

  /// See the class comment. True when the stream is open.
  bool Open();
  /// Closes the plug-in: state 2 and status 0, or status 5 when the plug-in
  /// reports nothing to close. The buffer is reset either way.
  bool Close();

 private:
  void ReleaseBuffer();

  CBaseIOPlugIn* m_pPlugIn;
  std::unique_ptr<char[]> m_pOwnedBuffer;
};

}  // namespace PPDParser

#endif  // BIDI_PPD_FUNCT_IO_H
