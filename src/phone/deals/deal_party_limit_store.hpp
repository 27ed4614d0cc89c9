// Party credit limits: per party key, the most the shop may owe the party and
// the most the party may owe the shop (0 means no ceiling). A party key from
// a caller is trimmed before it is used, so a padded key can never hold a
// ceiling that no deal would ever meet.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "phone/deals/phone_deal_work.hpp"
#include "json/value.hpp"

namespace pos::phone {

struct PartyLimitPageRequest {
  std::int64_t limit = 0;
  std::optional<std::string> before_updated_at;
  std::optional<std::string> before_id;
  std::optional<std::string> as_of_updated_at;
};

struct PartyLimitChange {
  std::string party_key;
  std::int64_t max_we_owe_cents = 0;
  std::int64_t max_they_owe_cents = 0;
  std::int64_t expected_version = 0;
  std::string idempotency_key;
};

// The limits object of a (trimmed) key: version 0 and no "updated_at" when
// the key has no row.
Result<json::Value> read_party_limit_record(db::Connection& connection, std::string_view party_key);

Result<json::Value> db_phone_party_credit_limit_get(const db::Database& database, std::string_view party_key);
Result<json::Value> db_phone_party_credit_limit_list_page(const db::Database& database,
                                                          const PartyLimitPageRequest& request, std::string_view now);

// The write inside the idempotent runner's transaction: inserts the row at
// version 1 (expected version 0) or updates it at the expected version.
Result<json::Value> upsert_party_credit_limit(DealWork& work, const PartyLimitChange& change);

// The command body of the set, as "phone_deal.set_party_credit_limit".
Result<json::Value> db_phone_party_credit_limit_set(db::Database& database, const DealClock& clock,
                                                    PartyLimitChange change, std::int64_t actor_user_id,
                                                    std::string_view actor_name);

}  // namespace pos::phone
