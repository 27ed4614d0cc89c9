// The prices at which handsets were listed, keyed by IMEI and serial number
// (table `phone_price_history`). The sale recorder appends "sale" entries of
// its own; entries are never changed or deleted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/json.hpp"

namespace pos::phone {

struct PhonePriceHistoryEntry {
  std::int64_t id = 0;
  std::optional<std::string> imei;
  std::optional<std::string> serial_number;
  std::int64_t listed_price_cents = 0;
  std::string listed_at;
  std::optional<std::int64_t> listed_by;
  std::string source;
};
POS_RECORD(PhonePriceHistoryEntry, "PhonePriceHistoryEntry",
           field("id", &PhonePriceHistoryEntry::id, required),
           field("imei", &PhonePriceHistoryEntry::imei, optional),
           field("serial_number", &PhonePriceHistoryEntry::serial_number, optional),
           field("listed_price_cents", &PhonePriceHistoryEntry::listed_price_cents, required),
           field("listed_at", &PhonePriceHistoryEntry::listed_at, required),
           field("listed_by", &PhonePriceHistoryEntry::listed_by, optional),
           field("source", &PhonePriceHistoryEntry::source, required));

struct NewPriceListing {
  std::optional<std::string> imei;
  std::optional<std::string> serial_number;
  std::int64_t listed_price_cents = 0;
  std::string listed_at;
  std::string source;
};

// Appends the listing and answers its id, or 0 when an entry with the same
// five values exists already (an absent IMEI or serial matches only an
// absent one; texts are compared exactly). The values are stored as given.
Result<std::int64_t> db_phone_price_history_insert(db::Database& db, const NewPriceListing& listing);

// The entries of the IMEI or of the serial number, latest listing first (ties
// by descending id), at most 100. An absent identifier matches nothing.
Result<std::vector<PhonePriceHistoryEntry>> db_phone_price_history_for(db::Database& db,
                                                                       const std::optional<std::string>& imei,
                                                                       const std::optional<std::string>& serial);

}  // namespace pos::phone
