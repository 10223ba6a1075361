// Joining one call's request fragments.
#include "rpc/reassembler.h"

namespace rpc {

DecodeError Reassembler::Add(const PduHeader& header, const RequestPdu& request, bool& complete) {
  complete = false;
  if (header.flags & kFlagFirstFrag) {
    if (in_progress_) return DecodeError::kBadValue;
    in_progress_ = true;
    call_id_ = header.call_id;
    // Later fragments repeat context id and opnum; the first one's count.
    context_id_ = request.context_id;
    opnum_ = request.opnum;
    stub_.clear();
    // alloc_hint only serves to refuse early; buffers grow with real data.
    if (request.alloc_hint > max_stub_) return DecodeError::kTooLarge;
  } else if (!in_progress_ || header.call_id != call_id_) {
    return DecodeError::kBadValue;
  }
  if (max_stub_ - stub_.size() < request.stub.size()) return DecodeError::kTooLarge;
  stub_.insert(stub_.end(), request.stub.begin(), request.stub.end());
  complete = (header.flags & kFlagLastFrag) != 0;
  return DecodeError::kNone;
}

void Reassembler::Orphan(uint32_t call_id) {
  if (in_progress_ && call_id == call_id_) Reset();
}

void Reassembler::Reset() {
  in_progress_ = false;
  stub_.clear();
}

}  // namespace rpc
