// The register of phones bought from the public: a paged list under one of
// three filters, and the search by registration number, IMEI, serial number,
// brand or model.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "db/statement.hpp"
#include "notifications/report_text.hpp"

namespace pos::notifications {

enum class PhoneListFilter { All, InStock, Sold };

// "all", "in_stock", "sold".
std::string_view phone_list_filter_key(PhoneListFilter filter);
// "sold" and "in_stock"; any other key is All.
PhoneListFilter phone_list_filter_from_key(std::string_view key);

// One phone found by the search.
struct BotPhoneHit {
  std::int64_t id = 0;
  std::string brand;
  std::string model;
  std::string imei;
  std::string imei2;
  std::string serial_number;

  friend bool operator==(const BotPhoneHit&, const BotPhoneHit&) = default;
};

// Columns 0 to 5 of a search row, in the order of BotPhoneHit (the search
// turns absent IMEIs and serial numbers into empty texts). A column that
// cannot be read fails the row; the search leaves such a row out.
Result<BotPhoneHit> read_bot_phone_hit(const db::Row& row);

// An IMEI of at most 8 bytes unchanged; a longer one "…" and its last 6 bytes
// (moved forward to a character boundary).
std::string short_imei(std::string_view imei);

ReportReply build_phone_list(db::Database& db, PhoneListFilter filter, std::uint64_t page, BotLanguage lang);
// `download_pdfs` is handed on to the card when exactly one phone matches.
ReportReply search_phones(db::Database& db, std::string_view query, bool download_pdfs, BotLanguage lang);

}  // namespace pos::notifications
