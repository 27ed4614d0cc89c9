#include "phone/shop/phone_shop_purge.hpp"

#include <fmt/format.h>

#include "accounts/audit_log_store.hpp"
#include "db/statement.hpp"
#include "phone/shop/phone_shop_key_readers.hpp"

namespace pos::phone {
namespace {

// "?,?,…" for `count` values; only placeholders enter the SQL text.
std::string placeholders(std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += i == 0 ? "?" : ",?";
  return out;
}

struct KeptFamily {
  std::string_view table;
  std::string_view count_sql;
};

// Records that name the person but belong to other parts of the system
// (money owed, deals, theft reports, the register's own history, bookings,
// loans); the purge leaves them and says so.
constexpr KeptFamily kKeptFamilies[] = {
    {"phone_deal_parties", "SELECT COUNT(*) FROM phone_deal_parties WHERE phone=?1 OR cin=?1"},
    {"customer_credits",
     "SELECT COUNT(*) FROM customer_credits WHERE customer_phone=?1 OR "
     "(length(customer_id)>length(?1) AND substr(customer_id, -length(?1)-1)=':'||?1)"},
    {"phone_theft_reports", "SELECT COUNT(*) FROM phone_theft_reports WHERE reporter_phone=?1 OR reporter_id_number=?1"},
    {"phone_acquisition_cycles", "SELECT COUNT(*) FROM phone_acquisition_cycles WHERE seller_cin=?1 OR seller_phone=?1"},
    {"phone_shop_appointments", "SELECT COUNT(*) FROM phone_shop_appointments WHERE customer_phone=?1"},
    {"phone_shop_loaners", "SELECT COUNT(*) FROM phone_shop_loaners WHERE borrower_phone=?1"},
};

}  // namespace

Result<std::vector<std::string>> purge_subject_rows(db::Connection& connection, std::string_view identifier) {
  std::vector<std::string> report;
  const std::vector<std::int64_t> ids = TRY(read_purge_registration_ids(connection, identifier));
  std::vector<db::Param> id_params(ids.begin(), ids.end());

  if (!ids.empty()) {
    // A warranty claim keeps its phone: refuse before anything is changed.
    const std::string claim_sql = fmt::format(
        "SELECT id, phone_registration_id FROM warranty_claims WHERE phone_registration_id IN ({}) ORDER BY id LIMIT 1",
        placeholders(ids.size()));
    std::optional<std::pair<std::int64_t, std::int64_t>> claim;
    TRY(db::for_each_row(connection, claim_sql, id_params, [&](const db::Row& row) -> Result<void> {
      claim = std::make_pair(TRY(row.get_int64(0)), TRY(row.get_int64(1)));
      return {};
    }));
    if (claim) {
      return fail(fmt::format("Purge refused: warranty claim {} refers to phone register entry {}; nothing was purged",
                              claim->first, claim->second),
                  ErrorKind::Conflict);
    }
    const std::int64_t orders = TRY(db::conn_execute(
        connection,
        fmt::format("DELETE FROM service_orders WHERE EXISTS (SELECT 1 FROM phone_registrations p WHERE "
                    "service_orders.item_identifier = p.imei AND p.id IN ({}))",
                    placeholders(ids.size())),
        id_params));
    if (orders > 0) report.push_back(fmt::format("service_orders ({})", orders));
  }
  report.emplace_back("intake_photos (delegated to frontend)");
  report.emplace_back("contracts (delegated to frontend)");
  if (!ids.empty()) {
    const std::int64_t phones = TRY(db::conn_execute(
        connection, fmt::format("DELETE FROM phone_registrations WHERE id IN ({})", placeholders(ids.size())),
        id_params));
    if (phones > 0) report.push_back(fmt::format("phone_registrations ({})", phones));
  }
  const std::int64_t layaways = TRY(db::conn_execute(
      connection,
      "UPDATE layaway_orders SET customer_phone='', customer_id_number=NULL WHERE customer_phone=?1 OR "
      "customer_id_number=?1",
      {identifier}));
  if (layaways > 0) report.push_back(fmt::format("layaway_orders anonymised ({})", layaways));
  const std::int64_t applications = TRY(db::conn_execute(
      connection,
      "UPDATE customer_credit_applications SET customer_phone='', customer_id_number=NULL WHERE customer_phone=?1 OR "
      "customer_id_number=?1",
      {identifier}));
  if (applications > 0) report.push_back(fmt::format("customer_credit_applications anonymised ({})", applications));

  for (const KeptFamily& family : kKeptFamilies) {
    const std::int64_t kept = TRY(db::query_row(connection, family.count_sql, {identifier}, db::read_int64));
    if (kept > 0) report.push_back(fmt::format("{} kept ({})", family.table, kept));
  }
  return report;
}

Result<std::int64_t> db_phoneshop_purge_subject(db::Database& db, const ShopClock& clock, const ShopUser& user,
                                                const PurgeRequest& request) {
  const std::string identifier(trim_unicode(request.subject_identifier));
  if (identifier.empty()) return fail("subject_identifier cannot be empty", ErrorKind::InvalidInput);
  return run_phone_shop_write(db, [&](db::Connection& c) -> Result<std::int64_t> {
    const std::vector<std::string> report = TRY(purge_subject_rows(c, identifier));
    std::string joined;
    for (const std::string& entry : report) joined += (joined.empty() ? "" : "; ") + entry;
    TRY(db::conn_execute(c,
                         "INSERT INTO gdpr_purges (subject_kind, subject_identifier, reason, operator, purged_tables) "
                         "VALUES (?1, ?2, ?3, ?4, ?5)",
                         {request.subject_kind, request.subject_identifier, request.reason, user.name, joined}));
    const std::int64_t purge_id = db::last_insert_rowid(c);
    // The entry names the purge, never the person's identifier.
    accounts::AuditRow row;
    row.action = "phoneshop_purge_subject";
    row.user = user.name;
    row.details = compact_json(json::Value::object({{"purge_id", json::Value(purge_id)}}));
    row.entity_type = "gdpr_purge";
    row.entity_id = std::to_string(purge_id);
    TRY(accounts::insert_audit_log_entry(c, row, clock()));
    return purge_id;
  });
}

}  // namespace pos::phone
