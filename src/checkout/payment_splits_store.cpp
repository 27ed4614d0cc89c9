// The split tenders of a sale, written once the sale row exists.
#include "checkout/tender_stages.hpp"
#include "db/row_reading.hpp"
#include "db/statement.hpp"

namespace pos::checkout {

Result<void> replace_sale_payment_splits(db::Connection& connection, std::int64_t sale_id,
                                         const std::vector<ValidatedSplit>& splits) {
  TRY(db::conn_execute(connection, "DELETE FROM sale_payment_splits WHERE sale_id = ?1", {sale_id}));
  auto insert = TRY(db::conn_prepare(connection,
                                     "INSERT INTO sale_payment_splits (sale_id, method, amount, amount_cents, "
                                     "amount_received, amount_received_cents, change_given, change_given_cents) "
                                     "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"));
  for (const auto& split : splits) {
    TRY(insert.execute({sale_id, split.method, db::cents_to_amount(split.amount_cents), split.amount_cents,
                        db::cents_to_amount(split.amount_received_cents), split.amount_received_cents,
                        db::cents_to_amount(split.change_given_cents), split.change_given_cents}));
  }
  return {};
}

}  // namespace pos::checkout
