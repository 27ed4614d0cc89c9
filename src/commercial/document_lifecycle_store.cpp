// After a document is saved: locking it for good, moving it to the trash,
// and recording payments against it.
#include <algorithm>
#include <cstdio>

#include "base/saturating.hpp"
#include "commercial/document_store.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "db/value_helpers.hpp"
#include "json/json.hpp"

namespace pos::commercial {

Result<CommercialDocument> db_lock_commercial_document(db::Database& db, const std::string& public_id,
                                                       const std::string& actor) {
  {
    auto guard = TRY(db.conn());
    auto tx = TRY(db::Transaction::immediate(*guard));
    const auto before = TRY(db::query_optional_row(
        *guard, "SELECT locked_at FROM commercial_documents WHERE public_id = ?1 AND deleted_at IS NULL",
        {public_id}, db::read_optional_text));
    const bool was_locked = before && *before;
    const auto changed = TRY(db::conn_execute(
        *guard,
        "UPDATE commercial_documents SET locked_at = COALESCE(locked_at, CURRENT_TIMESTAMP), "
        "status = CASE WHEN status = 'draft' THEN 'sent' ELSE status END, updated_at = CURRENT_TIMESTAMP "
        "WHERE public_id = ?1 AND deleted_at IS NULL",
        {public_id}));
    if (changed == 0) return fail(std::string(kNotFoundText));
    if (!was_locked) (void)add_activity(*guard, public_id, "locked", actor, "Document locked (immutable)", "{}");
    TRY(tx.commit());
  }
  return read_back(db, public_id);
}

Result<void> db_delete_commercial_document(db::Database& db, const std::string& public_id, const std::string& actor) {
  auto guard = TRY(db.conn());
  // Look-up, mark and entry stand or fall together.
  auto tx = TRY(db::Transaction::immediate(*guard));
  const auto locked = TRY(db::query_optional_row(
      *guard, "SELECT locked_at FROM commercial_documents WHERE public_id = ?1", {public_id}, db::read_optional_text));
  if (locked && *locked) return fail("Cannot delete a locked document. Issue a credit note instead.");
  const auto changed = TRY(db::conn_execute(
      *guard,
      "UPDATE commercial_documents SET deleted_at = CURRENT_TIMESTAMP, updated_at = CURRENT_TIMESTAMP "
      "WHERE public_id = ?1",
      {public_id}));
  if (changed == 0) return fail(std::string(kNotFoundText));
  (void)add_activity(*guard, public_id, "deleted", actor, "Document moved to trash", "{}");
  TRY(tx.commit());
  return {};
}

Result<CommercialDocument> db_add_commercial_document_payment(db::Database& db, const std::string& public_id,
                                                              const CommercialDocumentPayment& payment) {
  if (!(payment.amount > 0)) return fail("Payment amount must be greater than zero.");
  if (db::trim_unicode(payment.payment_date).empty()) return fail("Payment date is required.");
  {
    auto guard = TRY(db.conn());
    auto tx = TRY(db::Transaction::immediate(*guard));
    const auto total = TRY(db::query_optional_row(
        *guard, "SELECT total_cents FROM commercial_documents WHERE public_id = ?1 AND deleted_at IS NULL",
        {public_id}, db::read_int64));
    if (!total) return fail(std::string(kNotFoundText));
    const auto paid_before = TRY(db::query_row(
        *guard, "SELECT COALESCE(SUM(amount_cents), 0) FROM commercial_document_payments WHERE document_public_id = ?1",
        {public_id}, db::read_int64));
    const auto cents = std::max<std::int64_t>(0, db::amount_to_cents(payment.amount));
    const auto paid = saturating_add(paid_before, cents);
    if (*total < paid) return fail("Payment exceeds remaining balance.");
    TRY(db::conn_execute(*guard,
                         "INSERT INTO commercial_document_payments (document_public_id, payment_date, payment_method, "
                         "reference, amount_cents, notes) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                         {public_id, payment.payment_date, payment.payment_method, payment.reference, cents,
                          payment.notes}));
    const auto balance = std::max<std::int64_t>(0, saturating_sub(*total, paid));
    TRY(db::conn_execute(*guard,
                         "UPDATE commercial_documents SET paid_cents = ?2, balance_due_cents = ?3, status = ?4, "
                         "updated_at = CURRENT_TIMESTAMP WHERE public_id = ?1",
                         {public_id, paid, balance, balance == 0 ? "paid" : "partial"}));
    char amount[64];
    std::snprintf(amount, sizeof amount, "%.2f", payment.amount);
    const auto metadata = json::json_value_to_text(json::Value::object({
        {"amount", json::Value(payment.amount)},
        {"method", json::Value(payment.payment_method)},
        {"reference", json::Value(payment.reference)},
    }));
    (void)add_activity(*guard, public_id, "payment_recorded", "system",
                       "Recorded " + std::string(amount) + " " + payment.payment_method, metadata);
    TRY(tx.commit());
  }
  return read_back(db, public_id);
}

}  // namespace pos::commercial
