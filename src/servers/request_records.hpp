// The request bodies the local servers read: the kitchen display's move of
// one order line to another kitchen status, and the contract-signing pages'
// signature or document photos.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "json/json.hpp"

namespace pos::servers {

struct AdvanceItemRequest {
  std::int64_t item_id = 0;
  std::string new_status;
  friend bool operator==(const AdvanceItemRequest&, const AdvanceItemRequest&) = default;
};
POS_RECORD(AdvanceItemRequest, "AdvanceItemRequest", field("item_id", &AdvanceItemRequest::item_id, required),
           field("new_status", &AdvanceItemRequest::new_status, required));

// The signature pad sends only "signature", the document-photo page only
// "captures"; a missing key reads as empty, a null one is refused.
struct SubmitSignatureRequest {
  std::string signature;
  std::vector<std::string> captures;
  friend bool operator==(const SubmitSignatureRequest&, const SubmitSignatureRequest&) = default;
};
POS_RECORD(SubmitSignatureRequest, "SubmitSignatureRequest",
           field("signature", &SubmitSignatureRequest::signature, default_value),
           field("captures", &SubmitSignatureRequest::captures, default_value));

// Each reads one JSON value making up the whole text (whitespace may follow).
inline Result<AdvanceItemRequest> read_advance_item_request(std::string_view body) {
  return json::from_text<AdvanceItemRequest>(body);
}
inline Result<SubmitSignatureRequest> read_submit_signature_request(std::string_view body) {
  return json::from_text<SubmitSignatureRequest>(body);
}

}  // namespace pos::servers
