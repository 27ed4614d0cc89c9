#include "education/write_frame.hpp"

#include "db/statement.hpp"
#include "db/utf8.hpp"
#include "db/value_helpers.hpp"
#include "education/identifiers.hpp"
#include "json/json.hpp"

namespace pos::education {

Result<void> require_one_row(std::int64_t changed, std::string_view conflict_code) {
  if (changed != 1) return refuse(conflict_code);
  return {};
}

std::size_t character_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++count) at += db::decode_utf8_char(text, at).length;
  return count;
}

Result<std::string> require_text_field(std::string_view text, std::string_view label, std::size_t maximum) {
  const std::string_view trimmed = db::trim_unicode(text);
  if (trimmed.empty()) return refuse(std::string(label) + " is required");
  if (character_count(trimmed) > maximum) return refuse(std::string(label) + " is too long");
  return std::string(trimmed);
}

Result<std::string> limit_text_field(std::string_view text, std::string_view label, std::size_t maximum) {
  const std::string_view trimmed = db::trim_unicode(text);
  if (character_count(trimmed) > maximum) return refuse(std::string(label) + " is too long");
  return std::string(trimmed);
}

Result<std::chrono::sys_days> parse_date_field(std::string_view text, std::string_view label) {
  auto day = parse_iso_date(text);
  if (!day) return refuse(std::string(label) + " must use YYYY-MM-DD");
  return *day;
}

namespace {
constexpr std::size_t kKeyMaximum = 160;
}

Result<std::optional<std::string>> find_idempotent_result(db::Connection& connection, std::string_view key,
                                                          std::string_view kind, std::string_view request_hash) {
  const std::string trimmed = TRY(require_text_field(key, "Idempotency key", kKeyMaximum));
  struct Stored {
    std::string kind, hash, result;
  };
  auto row = TRY(db::query_optional_row(
      connection,
      "SELECT operation_kind,request_hash,result_json FROM education_idempotency_operations WHERE idempotency_key=?1",
      {trimmed}, [](const db::Row& r) -> Result<Stored> {
        return Stored{TRY(r.get_text(0)), TRY(r.get_text(1)), TRY(r.get_text(2))};
      }));
  if (!row) return std::optional<std::string>();
  if (row->kind != kind || row->hash != request_hash) return refuse(kKeyReused);
  return std::optional<std::string>(std::move(row->result));
}

Result<void> record_idempotent_result(db::Connection& connection, std::string_view key, std::string_view kind,
                                      std::string_view request_hash, std::string_view result_json,
                                      std::string_view timestamp) {
  TRY(db::conn_execute(connection,
                       "INSERT INTO education_idempotency_operations(idempotency_key,operation_kind,request_hash,"
                       "result_json,created_at) VALUES (?1,?2,?3,?4,?5)",
                       {db::trim_unicode(key), kind, request_hash, result_json, timestamp}));
  return {};
}

std::optional<std::string> read_stored_text_member(std::string_view stored, std::string_view member) {
  auto value = json::parse_json_value_text(stored);
  if (!value) return std::nullopt;
  const json::Value* found = value->get(member);
  if (found == nullptr || !found->is_string()) return std::nullopt;
  return found->as_string();
}

accounts::AuditRow education_audit(std::string action, const WriteContext& context, std::string details,
                                   std::string entity_type, std::string entity_id,
                                   std::optional<std::string> new_value, std::optional<std::string> old_value) {
  accounts::AuditRow row;
  row.action = std::move(action);
  row.user = context.user_name;
  row.details = std::move(details);
  row.entity_type = std::move(entity_type);
  row.entity_id = std::move(entity_id);
  row.old_value = std::move(old_value);
  row.new_value = std::move(new_value);
  row.severity = "info";
  return row;
}

namespace detail {

Result<db::ConnGuard> take_connection(db::Database& database) { return database.conn(); }

std::string timestamp_of(const WriteContext& context) { return education_timestamp(context.now); }

}  // namespace detail

Result<std::int64_t> stored_version_result(db::Connection&, const std::string& stored) {
  auto value = json::parse_json_value_text(stored);
  if (!value) return std::int64_t{1};
  const json::Value* found = value->get("version");
  if (found == nullptr || !found->is_integer()) return std::int64_t{1};
  return found->get_i64().value_or(1);
}

}  // namespace pos::education
