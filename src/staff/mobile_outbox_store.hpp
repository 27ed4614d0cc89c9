// The mobile summary outbox (table `mobile_outbox`): each built summary waits
// here until the delivery task pushes it ("telegram") or the owner's client
// fetches it ("pull"). Every operation takes the shared connection itself.
// Times the program writes are RFC 3339 UTC texts of the given `now`.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/value.hpp"

namespace pos::staff {

using TimePoint = std::chrono::system_clock::time_point;

struct DueMobilePayload {
  std::int64_t id = 0;
  std::string payload_id;
  std::string payload_json;
  std::string channel;
  std::int64_t delivery_attempts = 0;
  std::optional<std::string> last_attempt_at;
};

struct PulledMobilePayload {
  std::int64_t id = 0;
  std::string payload_id;
  std::string payload_json;
};

// The id of the row holding `payload_id`; an id already queued keeps its
// first payload and channel.
Result<std::int64_t> enqueue_mobile_summary(db::Database& db, std::string_view payload_id,
                                            std::string_view payload_json, std::string_view channel);
// Pending push rows below the cap whose pause after the last attempt has
// passed at `now` (0, 5, 10, 20 s; 40 beyond); oldest first, at most 25.
// "pull" rows wait for their client and are never due.
Result<std::vector<DueMobilePayload>> get_due_mobile_payloads(db::Database& db, std::int64_t cap, TimePoint now);
Result<void> mark_delivered(db::Database& db, std::int64_t id, TimePoint now);
// Records a failed push attempt; answers true when it gave the row up.
Result<bool> fail_mobile_delivery(db::Database& db, std::int64_t id, std::int64_t cap, std::string_view error,
                                  TimePoint now);
// Deletes the finished rows that finished more than `hours` before `now`.
Result<std::int64_t> purge_mobile_outbox(db::Database& db, std::int64_t hours, TimePoint now);
// Hands out the oldest waiting "pull" row once, marking it delivered.
Result<std::optional<PulledMobilePayload>> db_pull_mobile_summary(db::Database& db, TimePoint now);
// Newest first, without the payloads; the limit is clamped to 1..200.
Result<std::vector<json::Value>> db_list_mobile_outbox(db::Database& db, std::int64_t limit);

}  // namespace pos::staff
