#include "purchasing/supplier_return_store.hpp"

#include <array>
#include <string_view>

#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "purchasing/supplier_ledger_store.hpp"

namespace pos::purchasing {
namespace {

constexpr std::array<std::string_view, 3> kDecidedStatuses = {"approved", "rejected", "closed"};

bool is_decided(std::string_view status) {
  for (auto s : kDecidedStatuses)
    if (s == status) return true;
  return false;
}

// The product's cost in cents as stored; no product or no cost counts as 0.
Result<std::int64_t> product_cost_cents(db::Connection& connection, const std::string& barcode) {
  auto cost = TRY(db::query_optional_row(connection, "SELECT cost_price_cents FROM products WHERE barcode = ?1",
                                         {barcode}, db::read_optional_int64));
  return cost && *cost ? **cost : 0;
}

Result<std::int64_t> stock_value_cents(std::int64_t cost_cents, std::int64_t qty) {
  std::int64_t amount = 0;
  if (__builtin_mul_overflow(cost_cents, qty, &amount)) return db::sql_invalid_input_error_copy("Ledger amount overflow");
  return amount;
}

Result<SupplierRmaRecord> read_supplier_rma_row(const db::Row& row) {
  SupplierRmaRecord r;
  r.id = TRY(row.get_int64(0));
  r.rma_number = TRY(row.get_text(1));
  r.supplier_id = TRY(row.get_optional_int64(2));
  r.product_barcode = TRY(row.get_optional_text(3));
  r.product_name = TRY(row.get_optional_text(4));
  r.qty = TRY(row.get_int32(5));
  r.reason = TRY(row.get_optional_text(6));
  r.status = TRY(row.get_text(7));
  r.opened_at = TRY(row.get_optional_text(8));
  r.closed_at = TRY(row.get_optional_text(9));
  r.notes = TRY(row.get_optional_text(10));
  r.refund_cents = TRY(row.get_optional_int64(11));
  r.restocked = TRY(row.get_int64(12)) != 0;
  return r;
}

struct StoredReturn {
  std::optional<std::int64_t> supplier_id;
  std::optional<std::string> product_barcode;
  std::int64_t qty = 0;
  bool restocked = false;
  std::string status;
};

Result<StoredReturn> read_stored_return(const db::Row& row) {
  return StoredReturn{.supplier_id = TRY(row.get_optional_int64(0)),
                      .product_barcode = TRY(row.get_optional_text(1)),
                      .qty = TRY(row.get_int64(2)),
                      .restocked = TRY(row.get_int64(3)) != 0,
                      .status = TRY(row.get_text(4))};
}

}  // namespace

Result<std::int64_t> open_supplier_return(db::Database& db, const NewSupplierReturn& in) {
  if (in.qty < 1) return db::sql_invalid_input_error_copy("Quantity must be at least 1");
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::deferred(*guard));
  TRY(db::conn_execute(*guard,
                       "INSERT INTO supplier_rma (rma_number, supplier_id, product_barcode, product_name, qty, reason, "
                       "notes, restocked, opened_by) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
                       {in.rma_number, in.supplier_id, in.product_barcode, in.product_name, in.qty, in.reason,
                        in.notes, in.restock ? 1 : 0, in.opened_by}));
  const auto rma_id = db::last_insert_rowid(*guard);
  if (in.restock && in.product_barcode) {
    TRY(db::conn_execute(*guard, "UPDATE products SET stock_quantity = stock_quantity + ?1 WHERE barcode = ?2",
                         {in.qty, *in.product_barcode}));
    if (in.supplier_id) {
      const auto cost = TRY(product_cost_cents(*guard, *in.product_barcode));
      TRY(insert_ledger_movement(*guard, LedgerMovement{.supplier_id = *in.supplier_id,
                                                        .kind = kLedgerRmaDebit,
                                                        .amount_cents = TRY(stock_value_cents(cost, in.qty)),
                                                        .currency = in.currency,
                                                        .reference = in.rma_number,
                                                        .rma_id = rma_id,
                                                        .operator_name = in.opened_by}));
    }
  }
  TRY(tx.commit());
  return rma_id;
}

Result<void> decide_supplier_return(db::Database& db, const SupplierReturnDecision& d) {
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::deferred(*guard));
  const auto rma = TRY(db::query_row(*guard,
                                     "SELECT supplier_id, product_barcode, qty, restocked, status FROM supplier_rma "
                                     "WHERE id = ?1",
                                     {d.rma_id}, read_stored_return));
  // A decided return keeps no mark of which effects it already had, so it
  // takes no further change; a decision needs an open one.
  if (is_decided(rma.status) || (is_decided(d.status) && rma.status != "open"))
    return std::unexpected(db::invalid_parameter_error("Only an open supplier return can be decided"));

  if (d.status == "approved" && rma.supplier_id && d.refund_cents) {
    TRY(insert_ledger_movement(*guard, LedgerMovement{.supplier_id = *rma.supplier_id,
                                                      .kind = kLedgerRmaCredit,
                                                      .amount_cents = *d.refund_cents,
                                                      .currency = d.currency,
                                                      .reference = std::nullopt,
                                                      .rma_id = d.rma_id,
                                                      .operator_name = d.decided_by}));
  } else if (d.status == "rejected" && rma.product_barcode && rma.restocked) {
    TRY(db::conn_execute(*guard, "UPDATE products SET stock_quantity = stock_quantity - ?1 WHERE barcode = ?2",
                         {rma.qty, *rma.product_barcode}));
    if (rma.supplier_id) {
      const auto cost = TRY(product_cost_cents(*guard, *rma.product_barcode));
      const auto value = TRY(stock_value_cents(cost, rma.qty));
      TRY(insert_ledger_movement(*guard, LedgerMovement{.supplier_id = *rma.supplier_id,
                                                        .kind = kLedgerRmaDebitReversal,
                                                        .amount_cents = -value,
                                                        .currency = d.currency,
                                                        .reference = std::nullopt,
                                                        .rma_id = d.rma_id,
                                                        .operator_name = d.decided_by}));
    }
  }
  TRY(db::conn_execute(*guard,
                       "UPDATE supplier_rma SET status = ?1, refund_cents = ?2, decided_at = CURRENT_TIMESTAMP, "
                       "decided_by = ?3, closed_at = CASE WHEN ?1 IN ('approved', 'rejected', 'closed') THEN "
                       "CURRENT_TIMESTAMP ELSE closed_at END WHERE id = ?4",
                       {d.status, d.refund_cents, d.decided_by, d.rma_id}));
  return tx.commit();
}

Result<std::vector<SupplierRmaRecord>> list_supplier_returns(db::Database& db) {
  auto guard = TRY(db.conn());
  return db::query_rows(*guard,
                        "SELECT id, rma_number, supplier_id, product_barcode, product_name, qty, reason, status, "
                        "opened_at, closed_at, notes, refund_cents, restocked FROM supplier_rma "
                        "ORDER BY opened_at DESC, id DESC",
                        {}, read_supplier_rma_row);
}

}  // namespace pos::purchasing
