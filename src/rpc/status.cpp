// The fault status each kind of bad PDU earns.
#include "rpc/status.h"

namespace rpc {

Status FaultFor(DecodeError error) {
  switch (error) {
    case DecodeError::kNone:
      return Status::kOk;
    case DecodeError::kBadStub:
      return Status::kBadStubData;
    case DecodeError::kTooLarge:
      // Oversized reassembly is refused as access denied, as Samba does.
      return Status::kAccessDenied;
    case DecodeError::kTruncated:
    case DecodeError::kBadHeader:
    case DecodeError::kBadFlags:
    case DecodeError::kUnsupportedAuth:
    case DecodeError::kBadValue:
      return Status::kProtoError;
  }
  return Status::kProtoError;
}

}  // namespace rpc
