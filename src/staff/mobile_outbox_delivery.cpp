#include "staff/mobile_outbox_delivery.hpp"

#include <fmt/format.h>

#include "accounts/audit_log_store.hpp"
#include "base/log.hpp"
#include "json/json.hpp"

namespace pos::staff {
namespace {

auto logger() { return log::target("app_lib::employees::mobile_delivery"); }

const json::Value* member(const json::Value* value, std::string_view key) {
  return value ? value->get(key) : nullptr;
}

std::string money_or_dash(const json::Value* value) {
  if (!value || !value->is_number()) return "—";
  return fmt::format("{:.2f}", *value->get_f64());
}

std::int64_t integer_or_zero(const json::Value* value) {
  if (!value || !value->is_integer()) return 0;
  return value->get_i64().value_or(0);
}

std::string text_or_question(const json::Value* value) {
  if (!value || !value->is_string()) return "?";
  return value->as_string();
}

Result<void> audit_give_up(db::Database& db, const DueMobilePayload& row, std::string_view error, TimePoint now) {
  // Keys in this order: attempts, channel, error.
  const std::string details = fmt::format(R"({{"attempts":{},"channel":{},"error":{}}})", row.delivery_attempts + 1,
                                          json::to_text(json::Value(row.channel)), json::to_text(json::Value(error)));
  TRY(accounts::db_add_audit_entry(db, accounts::audit_entry_id("audit-mobsum-fail-", now, accounts::RandomPart::Hex8),
                                   accounts::AuditRow{.action = "mobile_summary.delivery_failed",
                                                      .user = "system",
                                                      .details = details,
                                                      .entity_type = "mobile_outbox",
                                                      .entity_id = row.payload_id,
                                                      .severity = "high"},
                                   now));
  return {};
}

}  // namespace

std::string mobile_summary_message(std::string_view payload_json, std::string_view payload_id) {
  const auto parsed = json::parse_json_value_text(payload_json);
  const json::Value payload = parsed ? *parsed : json::Value();
  const json::Value* kpis = payload.get("kpis");
  const json::Value* hours = member(kpis, "total_hours");
  const double hours_value = hours && hours->is_number() ? *hours->get_f64() : 0.0;
  std::string message = fmt::format("Hours: {:.1f} • Sales: {} • SPH: {} • Open exceptions: {}\n", hours_value,
                                    money_or_dash(member(kpis, "total_sales")),
                                    money_or_dash(member(kpis, "avg_sales_per_hour")),
                                    integer_or_zero(member(kpis, "open_exceptions")));
  if (const json::Value* exceptions = payload.get("exceptions_today"); exceptions && exceptions->is_array()) {
    const auto& list = exceptions->as_array();
    for (std::size_t i = 0; i < list.size() && i < 5; ++i) {
      message += fmt::format("• {} {} ({}m)\n", text_or_question(list[i].get("user_name")),
                             text_or_question(list[i].get("kind")), integer_or_zero(list[i].get("magnitude_minutes")));
    }
  }
  message += fmt::format("(payload {})", payload_id);
  return message;
}

Result<std::int64_t> run_mobile_delivery_pass(db::Database& db, const NotificationHandOver& hand_over, TimePoint now) {
  auto due = get_due_mobile_payloads(db, kMobileDeliveryCap, now);
  if (!due) return fail("get_due_mobile_payloads: " + due.error().message);
  std::int64_t handled = 0;
  for (const DueMobilePayload& row : *due) {
    std::string error;
    if (row.channel == "pull") {
      continue;
    } else if (row.channel == "telegram") {
      const auto handed =
          hand_over("custom", custom_notification("📊 Daily summary", mobile_summary_message(row.payload_json, row.payload_id)));
      if (handed) {
        if (auto marked = mark_delivered(db, row.id, now); !marked) {
          logger()->warn("mobile_delivery: mark_delivered failed for id={}: {}", row.id, marked.error().message);
        } else {
          ++handled;
        }
        continue;
      }
      error = "dispatch_refused: " + handed.error().message;
    } else if (row.channel == "email") {
      error = "email_channel_not_configured";
    } else {
      error = "unknown_channel: " + row.channel;
    }
    ++handled;
    const auto given_up = fail_mobile_delivery(db, row.id, kMobileDeliveryCap, error, now);
    if (given_up && *given_up) {
      if (auto audited = audit_give_up(db, row, error, now); !audited)
        logger()->warn("mobile_delivery: failed to write delivery_failed audit for payload_id={}: {}", row.payload_id,
                       audited.error().message);
    }
  }
  return handled;
}

}  // namespace pos::staff
