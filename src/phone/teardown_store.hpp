// Teardowns: a donor handset taken apart into salvaged parts, the parts
// stocked at their share of the donor's cost, and the soft reversal that
// takes it all back. Each operation takes the connection once; creation and
// reversal run in one deferred transaction with their audit row.
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/value.hpp"
#include "phone/teardown_records.hpp"

namespace pos::phone {

// Who records the change and when; `actor` is the signed-in user's name.
struct TeardownActor {
  std::string_view name;
  std::chrono::system_clock::time_point now;
};

// Records the teardown and answers its row id.
Result<std::int64_t> db_phone_teardown_create(db::Database& db, const PhoneTeardownInput& input,
                                              const TeardownActor& actor);

// Reverses a standing teardown; a reversed one is left as it is.
Result<void> db_phone_teardown_reverse(db::Database& db, std::int64_t teardown_id, std::string_view reason,
                                       const TeardownActor& actor);

// Standing teardowns (all when `include_reversed`), newest first, at most
// max(limit, 1), each with its lines, sales revenue and unsold cost.
Result<json::Value> db_phone_teardown_list(db::Database& db, bool include_reversed, std::int64_t limit);

// The number the next teardown will get; creation takes it again itself.
Result<std::int64_t> db_phone_teardown_next_number(db::Database& db);

}  // namespace pos::phone
