// Saving one commercial document: validation, identity, number, totals,
// paid and balance, snapshots, lines, payments and the "saved" entry.
#include <algorithm>

#include "base/saturating.hpp"
#include "commercial/company_profile_store.hpp"
#include "commercial/document_numbering.hpp"
#include "commercial/document_store.hpp"
#include "commercial/document_totals.hpp"
#include "commercial/document_validation.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "db/value_helpers.hpp"

namespace pos::commercial {
namespace {

struct StoredState {
  std::optional<std::string> locked_at;
  std::optional<std::string> deleted_at;
  std::string document_number;
};

Result<StoredState> read_stored_state(const db::Row& row) {
  return StoredState{TRY(row.get_optional_text(0)), TRY(row.get_optional_text(1)), TRY(row.get_text(2))};
}

bool empty_snapshot(std::string_view text) {
  const auto trimmed = db::trim_unicode(text);
  return trimmed.empty() || trimmed == "{}";
}

}  // namespace

Result<void> add_activity(db::Connection& conn, const std::string& public_id, std::string_view action,
                          const std::string& actor, const std::string& summary, const std::string& metadata_json) {
  TRY(db::conn_execute(conn,
                       "INSERT INTO commercial_document_activity (document_public_id, action, actor, summary, "
                       "metadata_json) VALUES (?1, ?2, ?3, ?4, ?5)",
                       {public_id, action, actor, summary, metadata_json}));
  return {};
}

Result<CommercialDocument> read_back(db::Database& db, const std::string& public_id) {
  auto document = TRY(db_get_commercial_document(db, public_id));
  if (!document) return std::unexpected(db::no_rows_error());
  return std::move(*document);
}

Result<std::string> save_document_in_transaction(db::Connection& conn, CommercialDocument document,
                                                 const std::string& actor, TimePoint now) {
  const auto profile = TRY(read_company_profile(conn));

  std::string public_id(db::trim_unicode(document.public_id));
  if (public_id.empty()) public_id = new_document_public_id(now);

  // A document in the trash is as closed to writes as a locked one.
  const auto stored = TRY(db::query_optional_row(
      conn, "SELECT locked_at, deleted_at, document_number FROM commercial_documents WHERE public_id = ?1",
      {public_id}, read_stored_state));
  if (stored && (stored->locked_at || stored->deleted_at)) return fail(std::string(kLockedText));

  // A stored document keeps its number; only a new one draws.
  std::string number;
  if (stored) {
    number = stored->document_number;
  } else {
    number = std::string(db::trim_unicode(document.document_number));
    if (number.empty()) number = TRY(next_document_number(conn, profile, document.kind, now));
  }

  const std::string status = db::trim_unicode(document.status).empty() ? "draft" : document.status;
  const auto totals = compute_document_totals(document.lines);

  std::int64_t paid = 0;
  if (document.payments) {
    for (const auto& payment : *document.payments)
      paid = saturating_add(paid, std::max<std::int64_t>(0, db::amount_to_cents(payment.amount)));
  } else {
    paid = std::max<std::int64_t>(0, db::amount_to_cents(document.paid_amount));
  }
  const auto balance = std::max<std::int64_t>(0, saturating_sub(totals.total, paid));

  std::string party_snapshot = document.party_snapshot_json;
  if (empty_snapshot(party_snapshot)) {
    if ((document.kind == "invoice" || document.kind == "credit_note") && status != "draft")
      return fail("Party snapshot is required when issuing this document.");
    party_snapshot = "{}";
  }
  std::string company_snapshot = document.company_snapshot_json;
  if (empty_snapshot(company_snapshot)) company_snapshot = json::to_text(profile);

  TRY(db::conn_execute(
      conn,
      "INSERT INTO commercial_documents (public_id, kind, status, party_role, party_id, party_name, document_number, "
      "currency, issued_at, due_at, valid_until, linked_document_id, source_document_id, attachment_path, "
      "subtotal_cents, discount_cents, vat_0_cents, vat_7_cents, vat_10_cents, vat_14_cents, vat_20_cents, "
      "total_cents, paid_cents, balance_due_cents, legal_mentions, notes, payment_schedule_json, party_snapshot_json, "
      "company_snapshot_json, locked_at, deleted_at, created_by, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, "
      "?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27, ?28, ?29, ?30, "
      "NULL, ?31, CURRENT_TIMESTAMP) ON CONFLICT(public_id) DO UPDATE SET kind = excluded.kind, "
      "status = excluded.status, party_role = excluded.party_role, party_id = excluded.party_id, "
      "party_name = excluded.party_name, currency = excluded.currency, issued_at = excluded.issued_at, "
      "due_at = excluded.due_at, valid_until = excluded.valid_until, linked_document_id = excluded.linked_document_id, "
      "source_document_id = excluded.source_document_id, attachment_path = excluded.attachment_path, "
      "subtotal_cents = excluded.subtotal_cents, discount_cents = excluded.discount_cents, "
      "vat_0_cents = excluded.vat_0_cents, vat_7_cents = excluded.vat_7_cents, vat_10_cents = excluded.vat_10_cents, "
      "vat_14_cents = excluded.vat_14_cents, vat_20_cents = excluded.vat_20_cents, "
      "total_cents = excluded.total_cents, paid_cents = excluded.paid_cents, "
      "balance_due_cents = excluded.balance_due_cents, legal_mentions = excluded.legal_mentions, "
      "notes = excluded.notes, payment_schedule_json = excluded.payment_schedule_json, "
      "party_snapshot_json = excluded.party_snapshot_json, company_snapshot_json = excluded.company_snapshot_json, "
      "locked_at = excluded.locked_at, updated_at = CURRENT_TIMESTAMP",
      {public_id, document.kind, status, document.party_role, document.party_id, document.party_name, number,
       document.currency, document.issued_at, document.due_at, document.valid_until, document.linked_document_id,
       document.source_document_id, document.attachment_path, totals.subtotal, totals.discount, totals.vat_0,
       totals.vat_7, totals.vat_10, totals.vat_14, totals.vat_20, totals.total, paid, balance,
       document.legal_mentions, document.notes, document.payment_schedule_json, party_snapshot, company_snapshot,
       document.locked_at, actor}));

  TRY(db::conn_execute(conn, "DELETE FROM commercial_document_lines WHERE document_public_id = ?1", {public_id}));
  {
    auto insert = TRY(db::conn_prepare_cached(
        conn,
        "INSERT INTO commercial_document_lines (document_public_id, line_order, description, quantity, "
        "unit_price_cents, discount_cents, vat_rate, total_cents) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"));
    for (const auto& line : document.lines) {
      // The stored line total is the net the totals count, not the caller's figure.
      TRY(insert.execute({public_id, line.line_order, line.description, line.quantity,
                          db::amount_to_cents(line.unit_price), db::amount_to_cents(line.discount_amount),
                          line.vat_rate, line_amounts(line).net}));
    }
  }

  if (document.payments) {
    TRY(db::conn_execute(conn, "DELETE FROM commercial_document_payments WHERE document_public_id = ?1", {public_id}));
    for (const auto& payment : *document.payments) {
      if (!(payment.amount > 0)) return fail("Payment amounts must be greater than zero.");
      TRY(db::conn_execute(conn,
                           "INSERT INTO commercial_document_payments (document_public_id, payment_date, "
                           "payment_method, reference, amount_cents, notes) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                           {public_id, payment.payment_date, payment.payment_method, payment.reference,
                            db::amount_to_cents(payment.amount), payment.notes}));
    }
  }

  (void)add_activity(conn, public_id, "saved", actor, "Saved as " + number, "{}");
  return public_id;
}

Result<CommercialDocument> db_save_commercial_document(db::Database& db, CommercialDocument document,
                                                       const std::string& actor, TimePoint now) {
  const auto checked = validate_commercial_document(document, false);
  if (!checked.ok) return fail(first_error_text(checked));
  std::string public_id;
  {
    auto guard = TRY(db.conn());
    auto tx = TRY(db::Transaction::immediate(*guard));
    public_id = TRY(save_document_in_transaction(*guard, std::move(document), actor, now));
    TRY(tx.commit());
  }
  return read_back(db, public_id);
}

}  // namespace pos::commercial
