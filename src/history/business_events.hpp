// Plain writes and look-ups of the business event log: one event with its
// entities, found again by its source and type.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "json/value.hpp"

namespace pos::history {

struct RewindEventEntity {
  std::string role;
  std::string entity_type;
  std::string entity_id;
  std::optional<std::int64_t> quantity;
  std::optional<std::int64_t> amount_cents;
  json::Value metadata = json::Value(json::Object());
};

struct BusinessEvent {
  std::string event_type;
  std::string source_table;
  std::string source_id;
  std::string occurred_at;
  std::optional<std::int64_t> actor_user_id;
  std::string actor_name;
  std::string eligibility;
  std::string summary;
  json::Value payload = json::Value(json::Object());
  std::vector<RewindEventEntity> entities;
};

// Inside the caller's transaction: one `rewind_business_events` row (new
// "rewind-event" id, payload written compactly with its keys in byte order,
// state hash = SHA-256 of that text) and one `rewind_event_entities` row per
// entity. Answers the new event id; a second event of the same source and
// type is refused by the table.
Result<std::string> record_business_event(db::Connection& connection, const BusinessEvent& event);

// The id of the event of (source table, source id, type), if recorded.
Result<std::optional<std::string>> find_business_event(db::Connection& connection, std::string_view source_table,
                                                       std::string_view source_id, std::string_view event_type);

// When the sale has an "earn" ledger row: makes sure its "loyalty.earned"
// event exists and is linked from the sale's event. Safe to run twice.
Result<void> record_loyalty_earned_event(db::Connection& connection, std::int64_t sale_id,
                                         std::string_view sale_event_id, std::optional<std::int64_t> actor_user_id,
                                         std::string_view actor_name);

}  // namespace pos::history
