// The bodies of the deal commands that make, read and end deals: each takes
// the database and plain required values (the window's commands and the
// terminal's dispatcher call the same ones), builds the request that the
// idempotent runner hashes and audits, and answers the deal detail record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/value.hpp"
#include "phone/deals/phone_deal_line_link.hpp"
#include "phone/deals/phone_deal_work.hpp"

namespace pos::phone {

struct DealActorIds {
  std::int64_t user_id = 0;
  std::string_view name;
};

// The record of the deal, or JSON null when there is none.
Result<json::Value> db_phone_deal_get(const db::Database& db, std::string_view deal_id);

Result<json::Value> db_phone_deal_create(db::Database& db, const DealClock& clock, const json::Value& input,
                                         std::string_view idempotency_key, DealActorIds actor);
Result<json::Value> db_phone_deal_reverse(db::Database& db, const DealClock& clock, std::string_view deal_id,
                                          std::string_view reason, std::int64_t expected_version,
                                          std::string_view idempotency_key, DealActorIds actor);
Result<json::Value> db_phone_deal_cancel(db::Database& db, const DealClock& clock, std::string_view deal_id,
                                         std::int64_t expected_version, std::string_view idempotency_key,
                                         DealActorIds actor);
Result<json::Value> db_phone_deal_archive(db::Database& db, const DealClock& clock, std::string_view deal_id,
                                          std::int64_t expected_version, std::string_view idempotency_key,
                                          DealActorIds actor);
Result<json::Value> db_phone_deal_link_line_phone(db::Database& db, const DealClock& clock,
                                                  const LineLinkInput& input, std::string_view idempotency_key,
                                                  DealActorIds actor);

}  // namespace pos::phone
