#include "phone/device_status.hpp"

#include <array>

#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/value_helpers.hpp"
#include "phone/registration_store.hpp"

namespace pos::phone {

bool is_phone_device_status(std::string_view status) {
  constexpr std::array<std::string_view, 5> kStatuses{"clear", "stolen", "lost", "blocked", "paid"};
  for (const auto known : kStatuses)
    if (known == status) return true;
  return false;
}

Result<void> db_phone_register_set_status(const db::Database& database, std::int64_t id, std::string_view status,
                                          std::optional<std::string> reason, std::string_view actor) {
  if (!is_phone_device_status(status)) return db::sql_invalid_input_error("Invalid phone device status");
  std::optional<std::string> why;
  if (reason && !db::trim_unicode(*reason).empty()) why = std::string(db::trim_unicode(*reason));
  if (!why && (status == "stolen" || status == "lost" || status == "blocked"))
    return db::sql_invalid_input_error("A reason is required for stolen, lost, or blocked devices");
  auto guard = TRY(database.conn());
  const auto changed = TRY(db::conn_execute(*guard,
                                            "UPDATE phone_registrations SET device_status = ?2, status_reason = ?3, "
                                            "status_updated_at = datetime('now'), status_updated_by = ?4 "
                                            "WHERE id = ?1 AND deleted_at IS NULL",
                                            {id, status, why, actor}));
  if (changed == 0) return registration_not_found();
  return {};
}

}  // namespace pos::phone
