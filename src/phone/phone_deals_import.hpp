// The one-time import of settings-held phone deals ("phoneShop_deals") and
// party credit ceilings ("phoneShop_party_ceilings"); records that fail are
// kept in phone_deal_migration_quarantine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "json/value.hpp"

namespace pos::phone {

// Runs the import unless the run is already complete or needs attention.
Result<void> run_legacy_deal_import(db::Connection& connection);

// True when the deal was inserted, false when its derived id exists already.
Result<bool> import_legacy_deal(db::Connection& connection, const json::Value& record, std::int64_t position);
// True when a row was inserted, false when the party key had one already.
Result<bool> import_legacy_party_ceiling(db::Connection& connection, std::string_view party_key,
                                         const json::Value& value);

Result<void> upsert_deal_migration_quarantine(db::Connection& connection, std::string_view source_key,
                                              std::optional<std::int64_t> source_index, std::string_view raw_json,
                                              std::string_view error);

// The party key from kind, CIN and phone (each already trimmed).
Result<std::string> phone_party_key(std::string_view kind, std::string_view cin, std::string_view phone);
// "D-" + the next free sequence number, at least four digits; the sequence
// row is stamped with `now` (RFC 3339), or the system's time when empty.
Result<std::string> next_phone_deal_ref(db::Connection& connection, std::string_view actor_id,
                                        std::string_view actor_name, std::string_view now = {});
// The trimmed text's first ten bytes must be a calendar date "%Y-%m-%d",
// else "{label} must be an ISO date".
Result<void> require_iso_date(std::string_view text, std::string_view label);
// 64 lower-case hex digits: SHA-256 of the value's canonical compact text.
std::string phone_deal_request_hash(const json::Value& value);

}  // namespace pos::phone
