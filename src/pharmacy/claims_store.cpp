#include "pharmacy/claims_store.hpp"

#include <algorithm>
#include <array>
#include <span>

#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"

namespace pos::pharmacy {
namespace {

constexpr std::string_view kClaimsWithStatus =
    "SELECT s.id, s.timestamp, s.mutuelle_card_number, s.mutuelle_coverage_cents, s.patient_copay_cents, "
    "s.mutuelle_claim_status, p.full_name, p.national_id, s.total_amount_cents FROM sales s "
    "LEFT JOIN patients p ON p.id = s.patient_id WHERE s.mutuelle_id = ?1 AND s.timestamp >= ?2 AND s.timestamp < ?3 "
    "AND s.mutuelle_claim_status = ?4 ORDER BY s.timestamp DESC";
constexpr std::string_view kClaimsOrdered =
    "SELECT s.id, s.timestamp, s.mutuelle_card_number, s.mutuelle_coverage_cents, s.patient_copay_cents, "
    "s.mutuelle_claim_status, p.full_name, p.national_id, s.total_amount_cents FROM sales s "
    "LEFT JOIN patients p ON p.id = s.patient_id WHERE s.mutuelle_id = ?1 AND s.timestamp >= ?2 AND s.timestamp < ?3 "
    "ORDER BY s.timestamp DESC";
constexpr std::string_view kCsvLines =
    "SELECT s.timestamp, si.product_name, si.quantity, si.unit_price_cents, si.mutuelle_coverage_percent, "
    "p.full_name, p.national_id, s.mutuelle_card_number\n"
    "FROM sales s\n"
    "JOIN sale_items si ON si.sale_id = s.id\n"
    "LEFT JOIN patients p ON p.id = s.patient_id\n"
    "WHERE s.mutuelle_id = ?1 AND s.timestamp >= ?2 AND s.timestamp < ?3\n"
    "ORDER BY s.timestamp DESC, si.id ASC";

constexpr std::array<std::string_view, 4> kStatuses = {"pending", "submitted", "paid", "rejected"};
// Ids per statement, well under SQLite's limit of bound values.
constexpr std::size_t kIdsPerStatement = 500;

Result<MutuelleClaimRow> read_claim_row(const db::Row& row) {
  MutuelleClaimRow c;
  c.sale_id = TRY(row.get_int64(0));
  c.sale_date = TRY(row.get_text(1));
  c.patient_name = TRY(row.get_optional_text(6));
  c.patient_cin = TRY(row.get_optional_text(7));
  c.mutuelle_card = TRY(row.get_optional_text(2)).value_or("");
  c.coverage_cents = TRY(row.get_optional_int64(3)).value_or(0);
  c.copay_cents = TRY(row.get_optional_int64(4)).value_or(0);
  c.claim_status = TRY(row.get_optional_text(5)).value_or("pending");
  c.total_cents = TRY(row.get_optional_int64(8)).value_or(0);
  return c;
}

Result<MutuelleClaimCsvLine> read_csv_line_row(const db::Row& row) {
  MutuelleClaimCsvLine l;
  l.date = TRY(row.get_text(0));
  l.product_name = TRY(row.get_text(1));
  l.quantity = TRY(row.get_int32(2));
  l.unit_price_cents = TRY(row.get_int64(3));
  l.coverage_percent = TRY(row.get_optional_int64(4)).value_or(0);
  l.patient_name = TRY(row.get_optional_text(5)).value_or("");
  l.patient_cin = TRY(row.get_optional_text(6)).value_or("");
  l.mutuelle_card = TRY(row.get_optional_text(7)).value_or("");
  const std::int64_t amount = static_cast<std::int64_t>(l.quantity) * l.unit_price_cents;
  l.covered_cents = l.coverage_percent * amount / 100;  // C++ division truncates toward zero
  l.copay_cents = amount - l.covered_cents;
  return l;
}

std::string update_sql(std::size_t ids) {
  std::string sql = "UPDATE sales SET mutuelle_claim_status = ?1 WHERE mutuelle_id IS NOT NULL AND id IN (";
  for (std::size_t i = 0; i < ids; ++i) sql += i == 0 ? "?" : ",?";
  return sql + ")";
}

}  // namespace

Result<std::vector<MutuelleClaimRow>> db_list_mutuelle_claims(const db::Database& db, std::int64_t mutuelle_id,
                                                              const std::string& from, const std::string& to,
                                                              const std::optional<std::string>& status) {
  auto guard = TRY(db.conn());
  if (status) return db::query_rows(*guard, kClaimsWithStatus, {mutuelle_id, from, to, *status}, read_claim_row);
  return db::query_rows(*guard, kClaimsOrdered, {mutuelle_id, from, to}, read_claim_row);
}

Result<std::vector<MutuelleClaimCsvLine>> claim_csv_lines_on(db::Connection& connection, std::int64_t mutuelle_id,
                                                             const std::string& from, const std::string& to) {
  return db::query_rows(connection, kCsvLines, {mutuelle_id, from, to}, read_csv_line_row);
}

Result<std::int64_t> db_mark_mutuelle_claims_status(const db::Database& db, const std::vector<std::int64_t>& sale_ids,
                                                    const std::string& status) {
  if (std::find(kStatuses.begin(), kStatuses.end(), status) == kStatuses.end())
    return std::unexpected(db::invalid_parameter_error("Invalid status"));
  // Each sale counts once however often the list names it.
  std::vector<std::int64_t> ids = sale_ids;
  std::ranges::sort(ids);
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  if (ids.empty()) return 0;
  auto guard = TRY(db.conn());
  auto transaction = TRY(db::Transaction::immediate(*guard));
  std::int64_t changed = 0;
  for (std::size_t start = 0; start < ids.size(); start += kIdsPerStatement) {
    const auto chunk = std::span(ids).subspan(start, std::min(kIdsPerStatement, ids.size() - start));
    std::vector<db::SqlValue> params;
    params.reserve(chunk.size() + 1);
    params.emplace_back(status);
    for (std::int64_t id : chunk) params.emplace_back(id);
    changed += TRY(db::conn_execute_boxed_params(*guard, update_sql(chunk.size()), params));
  }
  TRY(transaction.commit());
  return changed;
}

}  // namespace pos::pharmacy
