#include "electronics/electronics_item_delete.hpp"

#include <fmt/format.h>

#include "db/statement.hpp"
#include "electronics/electronics_item_update.hpp"
#include "electronics/electronics_register_store.hpp"
#include "phone/legacy_json.hpp"

namespace pos::electronics {
namespace {

// The claims keep their item's history; removing the row under them would
// fail on their reference anyway, after the marks were written.
Result<void> refuse_item_with_claims(db::Connection& c, std::int64_t id) {
  auto claim = TRY(db::query_optional_row(c, "SELECT id FROM electronics_warranty_claims WHERE electronics_id=?1 LIMIT 1",
                                          {id}, db::read_int64));
  if (claim) return phone::refuse(fmt::format("electronics register {} has warranty claims; use a soft delete", id));
  return {};
}

}  // namespace

Result<json::Value> db_electronics_register_delete(db::Database& database, std::int64_t id,
                                                   std::int64_t expected_version, bool hard,
                                                   const std::optional<std::string>& reason, std::int64_t user_id,
                                                   std::string_view user_name) {
  const DeletionMarks marks{phone::utc_now_rfc3339(), std::string(user_name),
                            reason.value_or(hard ? "hard-delete-requested" : "soft-delete")};
  const json::Value patch = json::Value::object({
      {"deleted_at", json::Value(marks.deleted_at)},
      {"deleted_by", json::Value(marks.deleted_by)},
      {"deleted_reason", json::Value(marks.deleted_reason)},
  });
  return run_electronics_change(
      database, user_id, user_name, std::nullopt,
      [&](db::Connection& c, const ElectronicsActor& actor) -> Result<ElectronicsChange> {
        if (hard) TRY(refuse_item_with_claims(c, id));
        ElectronicsChange change = TRY(apply_electronics_update(c, actor, id, patch, expected_version, marks));
        if (!hard) return change;
        TRY(db::conn_execute(c, "DELETE FROM electronics_register WHERE id=?1", {id}));
        change.answer = json::Value::object({{"deleted", true}, {"hard", true}, {"id", id}});
        return change;
      });
}

}  // namespace pos::electronics
