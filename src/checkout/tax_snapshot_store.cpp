#include "checkout/tax_snapshot_store.hpp"

#include <string>

#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/value_helpers.hpp"

namespace pos::checkout {

Result<void> insert_sale_tax_summary(db::Connection& connection, std::int64_t sale_id,
                                     const SaleTaxSnapshot& snapshot) {
  auto exists = TRY(db::query_row(connection, "SELECT EXISTS(SELECT 1 FROM sale_tax_summaries WHERE sale_id = ?1)",
                                  {sale_id}, db::read_int64));
  if (exists != 0) return std::unexpected(db::invalid_parameter_error("A committed sale tax snapshot cannot be replaced"));
  auto trimmed = [](const std::string& text) { return std::string(db::trim_unicode(text)); };
  TRY(db::conn_execute(connection,
                       "INSERT INTO sale_tax_summaries (sale_id, enabled, jurisdiction_code, tax_id_number, "
                       "tax_id_label, subtotal_before_tax_cents, included_tax_cents, added_tax_cents, "
                       "fiscal_charge_cents, total_tax_cents) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
                       {sale_id, std::int64_t{snapshot.enabled ? 1 : 0}, trimmed(snapshot.jurisdiction_code),
                        trimmed(snapshot.tax_id_number), trimmed(snapshot.tax_id_label),
                        snapshot.subtotal_before_tax_cents, snapshot.included_tax_cents, snapshot.added_tax_cents,
                        snapshot.fiscal_charge_cents, snapshot.total_tax_cents}));
  auto insert_line = TRY(db::conn_prepare(
      connection,
      "INSERT INTO sale_tax_lines (sale_id, tax_rate_id, name, rate, taxable_amount_cents, tax_amount_cents, "
      "inclusive, kind) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"));
  for (const auto& line : snapshot.lines) {
    TRY(insert_line.execute({sale_id, line.tax_rate_id, trimmed(line.name), line.rate, line.taxable_amount_cents,
                             line.tax_amount_cents, std::int64_t{line.inclusive ? 1 : 0}, line.kind}));
  }
  return {};
}

}  // namespace pos::checkout
