// The card of one registered phone: identity, specifications, security
// audit, prices, seller and contract, with its document buttons; and the two
// lookups that give the captions of the phone's documents.
#pragma once

#include <cstdint>
#include <string>

#include "db/database.hpp"
#include "notifications/report_text.hpp"

namespace pos::notifications {

// The document buttons appear only when the chat may download documents.
ReportReply build_phone_detail(db::Database& db, std::int64_t id, bool download_pdfs, BotLanguage lang);

struct PhoneCaptionFields {
  std::string brand;
  std::string model;
  std::string third;  // IMEI for the phone's technical sheet, seller name for the contract
  friend bool operator==(const PhoneCaptionFields&, const PhoneCaptionFields&) = default;
};
// "Device", "", "" when the phone cannot be read.
PhoneCaptionFields phone_spec_caption_fields(db::Database& db, std::int64_t id);
PhoneCaptionFields phone_contract_caption_fields(db::Database& db, std::int64_t id);

}  // namespace pos::notifications
