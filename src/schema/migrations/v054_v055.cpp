// v54: the per-user permission customisations that older releases kept in
// one settings text ("role_permissions") become override rows. v55: the
// workforce model (branches, roles with their grants, reporting line,
// employee details, shift-exception context, assigned technician).
#include <charconv>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "accounts/roles.hpp"
#include "base/log.hpp"
#include "schema/migrations/v050_v076_bodies.hpp"
#include "db/schema_steps.hpp"
#include "db/statement.hpp"
#include "json/json.hpp"

namespace pos::db::migrations {

namespace {

// "+7", "-3", "007": an optional sign, then ASCII digits only, within 64 bits.
std::optional<std::int64_t> read_user_id_key(std::string_view key) {
  if (!key.empty() && key.front() == '+') {
    key.remove_prefix(1);
    if (!key.empty() && key.front() == '-') return std::nullopt;
  }
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), value);
  if (error != std::errc() || end != key.data() + key.size()) return std::nullopt;
  return value;
}

// What the role holds today without any override. The legacy blob was
// written against older defaults, so a stored value equal to those but not
// to today's baseline is still a customisation: skipping it would turn an
// owner's explicit denial into a grant (or a grant into a denial).
bool current_baseline_grants(const std::optional<std::string>& role, std::string_view key) {
  if (!role) return false;
  if (*role == accounts::kAdminRole) return true;
  auto baseline = accounts::role_baseline_permissions(*role);
  if (!baseline) return false;
  for (auto held : *baseline) {
    if (held == key) return true;
  }
  return false;
}

}  // namespace

Result<void> migration_v54(Connection& c) {
  auto logger = log::target("app_lib::database");
  auto stored = TRY(query_optional_row(c, "SELECT value FROM settings WHERE key = 'role_permissions'", {},
                                       [](const Row& row) { return row.get_value(0); }));
  if (!stored) {
    logger->info("v54: no legacy permission blob found; nothing to migrate");
    return {};
  }
  // A value that is not text cannot hold the blob; it must not stop start-up.
  const auto* text = std::get_if<std::string>(&*stored);
  if (text == nullptr) {
    logger->warn("v54: legacy permission blob is not text; skipping migration");
    return {};
  }
  auto blob = json::parse_json_value_text(*text);
  if (!blob) {
    logger->warn("v54: legacy permission blob is not valid JSON ({}); skipping migration", blob.error().message);
    return {};
  }
  if (!blob->is_object()) {
    logger->warn("v54: legacy permission blob is not an object; skipping migration");
    return {};
  }

  // A NULL role reads as none (no baseline), so one odd account never stops the move.
  std::map<std::int64_t, std::optional<std::string>> roles;
  TRY(for_each_row(c, "SELECT id, role FROM users", {}, [&](const Row& row) -> Result<void> {
    roles[TRY(row.get_int64(0))] = TRY(row.get_optional_text(1));
    return {};
  }));

  auto insert = TRY(conn_prepare(c, R"sql(
    INSERT OR IGNORE INTO user_permission_overrides (user_id, permission, effective, updated_at)
    VALUES (?1, ?2, ?3, CURRENT_TIMESTAMP))sql"));
  std::int64_t count = 0;
  for (const auto& [key, value] : blob->as_object()) {
    auto user_id = read_user_id_key(key);
    if (!user_id) continue;
    auto user = roles.find(*user_id);
    if (user == roles.end() || !value.is_object()) continue;
    for (const auto& [permission, granted] : value.as_object()) {
      if (!granted.is_bool()) continue;
      if (granted.as_bool() == current_baseline_grants(user->second, permission)) continue;
      TRY(insert.execute({*user_id, std::string_view(permission), granted.as_bool()}));
      ++count;
    }
  }
  logger->info("v54: migrated {} permission customization(s) from the legacy blob", count);
  return {};
}

Result<void> migration_v55(Connection& c) {
  TRY(run_required(c, R"sql(
    CREATE TABLE IF NOT EXISTS branches (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      name TEXT NOT NULL,
      code TEXT NOT NULL DEFAULT '',
      address TEXT NOT NULL DEFAULT '',
      active INTEGER NOT NULL DEFAULT 1,
      is_default INTEGER NOT NULL DEFAULT 0,
      created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
    ))sql"));
  auto branches = TRY(query_row(c, "SELECT COUNT(*) FROM branches", {}, read_int64));
  if (branches == 0) {
    TRY(run_required(c, "INSERT INTO branches (name, code, active, is_default) VALUES ('Main', 'MAIN', 1, 1)"));
  }

  TRY(run_required(c, R"sql(
    CREATE TABLE IF NOT EXISTS roles (
      key TEXT PRIMARY KEY,
      label TEXT NOT NULL,
      contribution_kind TEXT NOT NULL DEFAULT 'sales',
      is_system INTEGER NOT NULL DEFAULT 0,
      active INTEGER NOT NULL DEFAULT 1,
      sort_order INTEGER NOT NULL DEFAULT 100,
      created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
    ))sql"));
  TRY(run_required(c, R"sql(
    CREATE TABLE IF NOT EXISTS role_permission_grants (
      role_key TEXT NOT NULL REFERENCES roles(key) ON DELETE CASCADE,
      permission TEXT NOT NULL,
      PRIMARY KEY (role_key, permission)
    ))sql"));
  TRY(run_tolerant(c, "CREATE INDEX IF NOT EXISTS idx_role_permission_grants_role ON role_permission_grants(role_key)"));

  // Existing rows win: an edited label survives, and grants are only added.
  auto insert_role = TRY(conn_prepare(c, R"sql(
    INSERT OR IGNORE INTO roles (key, label, contribution_kind, is_system, active, sort_order)
    VALUES (?1, ?2, ?3, 1, 1, ?4))sql"));
  auto insert_grant =
      TRY(conn_prepare(c, "INSERT OR IGNORE INTO role_permission_grants (role_key, permission) VALUES (?1, ?2)"));
  for (const auto& role : accounts::role_catalogue()) {
    TRY(insert_role.execute({role.key, role.label, role.contribution_kind, role.sort_order}));
    for (auto permission : role.baseline) TRY(insert_grant.execute({role.key, permission}));
  }

  for (const char* sql : {
           "ALTER TABLE users ADD COLUMN reports_to INTEGER REFERENCES users(id) ON DELETE SET NULL",
           "ALTER TABLE users ADD COLUMN branch_id INTEGER REFERENCES branches(id) ON DELETE SET NULL",
           "UPDATE users SET branch_id = (SELECT id FROM branches WHERE is_default = 1 LIMIT 1) "
           "WHERE branch_id IS NULL",
           "CREATE INDEX IF NOT EXISTS idx_users_reports_to ON users(reports_to)",
           "CREATE INDEX IF NOT EXISTS idx_users_branch ON users(branch_id)",
       }) {
    TRY(run_tolerant(c, sql));
  }

  TRY(run_required(c, R"sql(
    CREATE TABLE IF NOT EXISTS employee_details (
      user_id INTEGER PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
      employment_type TEXT NOT NULL DEFAULT 'full_time',
      wage_type TEXT NOT NULL DEFAULT 'hourly',
      wage_amount REAL,
      hire_date TEXT,
      end_date TEXT,
      phone TEXT NOT NULL DEFAULT '',
      email TEXT NOT NULL DEFAULT '',
      emergency_contact_name TEXT NOT NULL DEFAULT '',
      emergency_contact_phone TEXT NOT NULL DEFAULT '',
      national_id TEXT NOT NULL DEFAULT '',
      notes TEXT NOT NULL DEFAULT '',
      updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
    ))sql"));

  for (const char* sql : {
           "ALTER TABLE shift_exceptions ADD COLUMN reason_code TEXT",
           "ALTER TABLE shift_exceptions ADD COLUMN reason_note TEXT",
           "ALTER TABLE shift_exceptions ADD COLUMN reason_at TEXT",
           "ALTER TABLE shift_exceptions ADD COLUMN acknowledged_by INTEGER REFERENCES users(id) ON DELETE SET NULL",
           "ALTER TABLE shift_exceptions ADD COLUMN acknowledged_at TEXT",
           "ALTER TABLE shift_exceptions ADD COLUMN acknowledged_note TEXT",
           "ALTER TABLE service_orders ADD COLUMN assigned_user_id INTEGER REFERENCES users(id) ON DELETE SET NULL",
           "CREATE INDEX IF NOT EXISTS idx_service_orders_assigned ON service_orders(assigned_user_id)",
       }) {
    TRY(run_tolerant(c, sql));
  }
  log::target("app_lib::database")->info("v55: workforce model widened");
  return {};
}

}  // namespace pos::db::migrations
