#include <algorithm>
#include <vector>

#include "base/time_text.hpp"
#include "db/statement.hpp"
#include "json/json.hpp"
#include "json/writer.hpp"
#include "sales/sales_goal.hpp"

namespace pos::sales {
namespace {

int status_rank(const json::Value* status) {
  const std::string* text = status ? status->get_string() : nullptr;
  if (!text) return 0;
  if (*text == "achieved") return 3;
  if (*text == "expired") return 2;
  if (*text == "canceled") return 1;
  return 0;
}

std::string now_text(const WallClock& clock) {
  return rfc3339_utc(clock ? clock() : std::chrono::system_clock::now());
}

json::Object goal_entry(std::string_view goal_text) {
  auto parsed = json::parse_json_value_text(goal_text);
  json::Object entry;
  if (!parsed) {
    entry.set("raw_goal_json", json::Value(goal_text));
  } else if (!parsed->is_object()) {
    entry.set("raw_goal", std::move(*parsed));
  } else {
    entry = std::move(parsed->as_object());
  }
  return entry;
}

Result<std::vector<json::Value>> read_goal_history(db::Connection& connection) {
  auto stored =
      TRY(db::query_optional_row(connection, "SELECT value FROM settings WHERE key = 'goal_history'", {}, db::read_text));
  if (!stored) return std::vector<json::Value>{};
  auto parsed = json::parse_json_value_text(*stored);
  if (!parsed || !parsed->is_array()) return std::vector<json::Value>{};
  return std::move(parsed->as_array());
}

}  // namespace

std::optional<std::string> json_status_field(std::string_view text) {
  auto parsed = json::parse_json_value_text(text);
  if (!parsed) return std::nullopt;
  const json::Value* status = parsed->get("status");
  if (!status || !status->is_string()) return std::nullopt;
  return status->as_string();
}

Result<void> append_goal_history(db::Connection& connection, std::string_view goal_text, std::string_view status,
                                 const WallClock& clock) {
  json::Object entry = goal_entry(goal_text);
  entry.set("status", json::Value(status));
  const json::Value* completed = entry.find("completed_at");
  if (!completed || completed->is_null()) entry.set("completed_at", json::Value(now_text(clock)));
  entry.set("archived_at", json::Value(now_text(clock)));

  std::vector<json::Value> history = TRY(read_goal_history(connection));
  const json::Value* created = entry.find("created_at");
  const std::string* created_text = created ? created->get_string() : nullptr;
  auto same_goal = history.end();
  if (created_text && !created_text->empty()) {
    same_goal = std::ranges::find_if(history, [&](const json::Value& element) {
      const json::Value* other = element.get("created_at");
      return other && other->is_string() && other->as_string() == *created_text;
    });
  }
  if (same_goal != history.end()) {
    if (status_rank(entry.find("status")) >= status_rank(same_goal->get("status")))
      *same_goal = json::Value(std::move(entry));
  } else {
    history.push_back(json::Value(std::move(entry)));
  }
  if (history.size() > kGoalHistoryLimit)
    history.erase(history.begin(), history.end() - static_cast<std::ptrdiff_t>(kGoalHistoryLimit));

  const std::string text = json::json_value_to_text(json::Value(std::move(history)));
  TRY(db::conn_execute(connection, "INSERT OR REPLACE INTO settings (key, value) VALUES ('goal_history', ?1)", {text}));
  return {};
}

}  // namespace pos::sales
