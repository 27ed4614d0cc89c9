#include "history/business_events.hpp"

#include "base/crypto_text.hpp"
#include "db/statement.hpp"
#include "history/rewind_common.hpp"
#include "json/json.hpp"
#include "json/writer.hpp"

namespace pos::history {

Result<std::string> record_business_event(db::Connection& connection, const BusinessEvent& event) {
  const auto payload = json::json_value_to_text(event.payload);
  auto event_id = new_rewind_id("rewind-event");
  TRY(db::conn_execute(connection,
                       "INSERT INTO rewind_business_events(event_id,event_type,source_table,source_id,occurred_at,"
                       "actor_user_id,actor_name,eligibility,summary,payload_json,state_hash) "
                       "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11)",
                       {event_id, event.event_type, event.source_table, event.source_id, event.occurred_at,
                        event.actor_user_id, event.actor_name, event.eligibility, event.summary, payload,
                        sha256_hex(payload)}));
  for (const auto& entity : event.entities) {
    TRY(db::conn_execute(connection,
                         "INSERT INTO rewind_event_entities(event_id,role,entity_type,entity_id,quantity,amount_cents,"
                         "metadata_json) VALUES (?1,?2,?3,?4,?5,?6,?7)",
                         {event_id, entity.role, entity.entity_type, entity.entity_id, entity.quantity,
                          entity.amount_cents, json::json_value_to_text(entity.metadata)}));
  }
  return event_id;
}

Result<std::optional<std::string>> find_business_event(db::Connection& connection, std::string_view source_table,
                                                       std::string_view source_id, std::string_view event_type) {
  return db::query_optional_row(
      connection, "SELECT event_id FROM rewind_business_events WHERE source_table=?1 AND source_id=?2 AND event_type=?3",
      {source_table, source_id, event_type}, db::read_text);
}

Result<void> record_loyalty_earned_event(db::Connection& connection, std::int64_t sale_id,
                                         std::string_view sale_event_id, std::optional<std::int64_t> actor_user_id,
                                         std::string_view actor_name) {
  struct Earn {
    std::string id, customer_id, customer_name;
    std::int64_t points = 0, balance_after = 0;
    std::string reference, created_at;
  };
  const auto earn = TRY(db::query_optional_row(
      connection,
      "SELECT id,customer_id,customer_name,points,balance_after,reference,created_at FROM loyalty_transactions "
      "WHERE sale_id=?1 AND transaction_type='earn'",
      {sale_id}, [](const db::Row& row) -> Result<Earn> {
        return Earn{TRY(row.get_text(0)),  TRY(row.get_text(1)), TRY(row.get_text(2)), TRY(row.get_int64(3)),
                    TRY(row.get_int64(4)), TRY(row.get_text(5)), TRY(row.get_text(6))};
      }));
  if (!earn) return {};
  auto event_id = TRY(find_business_event(connection, "loyalty_transactions", earn->id, "loyalty.earned"));
  if (!event_id) {
    BusinessEvent event{
        .event_type = "loyalty.earned",
        .source_table = "loyalty_transactions",
        .source_id = earn->id,
        .occurred_at = earn->created_at,
        .actor_user_id = actor_user_id,
        .actor_name = std::string(actor_name),
        .eligibility = "inspect_only",
        .summary = std::to_string(earn->points) + " loyalty points earned",
        .payload = json::Value::object({{"balance_after", earn->balance_after},
                                        {"customer_id", earn->customer_id},
                                        {"points", earn->points},
                                        {"reference", earn->reference},
                                        {"sale_id", sale_id},
                                        {"transaction_id", earn->id}}),
        .entities = {RewindEventEntity{
            .role = "loyalty_member",
            .entity_type = "customer",
            .entity_id = earn->customer_id,
            .quantity = earn->points,
            .amount_cents = std::nullopt,
            .metadata = json::Value::object(
                {{"balance_after", earn->balance_after}, {"customer_name", earn->customer_name}})}}};
    event_id = TRY(record_business_event(connection, event));
  }
  const auto evidence = json::json_value_to_text(json::Value::object(
      {{"points", earn->points}, {"sale_id", sale_id}, {"transaction_id", earn->id}}));
  TRY(db::conn_execute(connection,
                       "INSERT INTO rewind_event_links(from_event_id,to_event_id,relationship,entity_type,entity_id,"
                       "confidence,evidence_json) VALUES (?1,?2,'loyalty_earned_from_sale','customer',?3,'exact',?4) "
                       "ON CONFLICT(from_event_id,to_event_id,relationship,entity_type,entity_id) DO NOTHING",
                       {sale_event_id, *event_id, earn->customer_id, evidence}));
  return {};
}

}  // namespace pos::history
