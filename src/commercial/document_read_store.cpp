// Reading documents: one by public id, the whole live list (three statements
// joined in memory), and a document's activity log.
#include <unordered_map>

#include "commercial/document_store.hpp"
#include "db/statement.hpp"

namespace pos::commercial {
namespace {

constexpr std::string_view kDocumentColumns =
    "id, public_id, kind, status, party_role, party_id, party_name, document_number, currency, issued_at, due_at, "
    "valid_until, linked_document_id, source_document_id, attachment_path, subtotal_cents, discount_cents, "
    "vat_0_cents, vat_7_cents, vat_10_cents, vat_14_cents, vat_20_cents, total_cents, paid_cents, balance_due_cents, "
    "legal_mentions, notes, payment_schedule_json, party_snapshot_json, company_snapshot_json, locked_at, "
    "deleted_at, created_by, created_at, updated_at";

double cents_to_amount(std::int64_t cents) { return static_cast<double>(cents) / 100.0; }

// Stamps the schema lets be NULL read as "" rather than failing the read.
Result<std::string> stamp_text(const db::Row& row, int index) {
  return TRY(row.get_optional_text(index)).value_or("");
}

Result<CommercialDocument> read_document_row(const db::Row& row, int first = 0) {
  CommercialDocument d;
  int c = first;
  d.id = TRY(row.get_optional_int64(c++));
  for (auto* text : {&d.public_id, &d.kind, &d.status, &d.party_role, &d.party_id, &d.party_name,
                     &d.document_number, &d.currency, &d.issued_at})
    *text = TRY(row.get_text(c++));
  for (auto* text : {&d.due_at, &d.valid_until, &d.linked_document_id, &d.source_document_id, &d.attachment_path})
    *text = TRY(row.get_optional_text(c++));
  for (auto* amount : {&d.subtotal_amount, &d.discount_amount, &d.vat_0_amount, &d.vat_7_amount, &d.vat_10_amount,
                       &d.vat_14_amount, &d.vat_20_amount, &d.total_amount, &d.paid_amount, &d.balance_due})
    *amount = cents_to_amount(TRY(row.get_int64(c++)));
  for (auto* text : {&d.legal_mentions, &d.notes, &d.payment_schedule_json, &d.party_snapshot_json,
                     &d.company_snapshot_json})
    *text = TRY(row.get_text(c++));
  d.locked_at = TRY(row.get_optional_text(c++));
  d.deleted_at = TRY(row.get_optional_text(c++));
  d.created_by = TRY(row.get_text(c++));
  d.created_at = TRY(stamp_text(row, c++));
  d.updated_at = TRY(stamp_text(row, c++));
  d.payments.emplace();
  return d;
}

Result<CommercialDocumentLine> read_line_row(const db::Row& row, int first = 0) {
  CommercialDocumentLine line;
  line.id = TRY(row.get_optional_int64(first));
  line.line_order = TRY(row.get_int64(first + 1));
  line.description = TRY(row.get_text(first + 2));
  line.quantity = TRY(row.get_double(first + 3));
  line.unit_price = cents_to_amount(TRY(row.get_int64(first + 4)));
  line.discount_amount = cents_to_amount(TRY(row.get_int64(first + 5)));
  line.vat_rate = TRY(row.get_int64(first + 6));
  line.total_amount = cents_to_amount(TRY(row.get_int64(first + 7)));
  return line;
}

Result<CommercialDocumentPayment> read_payment_row(const db::Row& row, int first = 0) {
  CommercialDocumentPayment payment;
  payment.id = TRY(row.get_optional_int64(first));
  payment.payment_date = TRY(row.get_text(first + 1));
  payment.payment_method = TRY(row.get_text(first + 2));
  payment.reference = TRY(row.get_text(first + 3));
  payment.amount = cents_to_amount(TRY(row.get_int64(first + 4)));
  payment.notes = TRY(row.get_text(first + 5));
  return payment;
}

Result<CommercialDocumentEvent> read_activity_row(const db::Row& row) {
  CommercialDocumentEvent event;
  event.id = TRY(row.get_optional_int64(0));
  event.document_public_id = TRY(row.get_text(1));
  event.action = TRY(row.get_text(2));
  event.actor = TRY(row.get_text(3));
  event.summary = TRY(row.get_text(4));
  event.metadata_json = TRY(row.get_text(5));
  event.created_at = TRY(stamp_text(row, 6));
  return event;
}

const std::string kGetSql = "SELECT " + std::string(kDocumentColumns) +
                            " FROM commercial_documents WHERE public_id = ?1 AND deleted_at IS NULL";
const std::string kListSql = "SELECT " + std::string(kDocumentColumns) +
                             " FROM commercial_documents WHERE deleted_at IS NULL "
                             "ORDER BY issued_at DESC, created_at DESC";

}  // namespace

Result<std::optional<CommercialDocument>> read_document(db::Connection& conn, const std::string& public_id) {
  auto document = TRY(db::query_optional_row(conn, kGetSql, {public_id}, [](const db::Row& r) {
    return read_document_row(r);
  }));
  if (!document) return std::optional<CommercialDocument>();
  document->lines = TRY(db::query_rows(
      conn,
      "SELECT id, line_order, description, quantity, unit_price_cents, discount_cents, vat_rate, total_cents "
      "FROM commercial_document_lines WHERE document_public_id = ?1 ORDER BY line_order ASC, id ASC",
      {public_id}, [](const db::Row& r) { return read_line_row(r); }));
  document->payments = TRY(db::query_rows(
      conn,
      "SELECT id, payment_date, payment_method, reference, amount_cents, notes FROM commercial_document_payments "
      "WHERE document_public_id = ?1 ORDER BY payment_date DESC, id DESC",
      {public_id}, [](const db::Row& r) { return read_payment_row(r); }));
  return document;
}

Result<std::optional<CommercialDocument>> db_get_commercial_document(db::Database& db, const std::string& public_id) {
  auto guard = TRY(db.conn());
  return read_document(*guard, public_id);
}

Result<std::vector<CommercialDocument>> db_list_commercial_documents(db::Database& db) {
  auto guard = TRY(db.conn());
  auto documents = TRY(db::query_rows(*guard, kListSql, {}, [](const db::Row& r) { return read_document_row(r); }));
  if (documents.empty()) return documents;

  std::unordered_map<std::string, std::vector<CommercialDocumentLine>> lines;
  TRY(db::for_each_row(
      *guard,
      "SELECT document_public_id, id, line_order, description, quantity, unit_price_cents, discount_cents, "
      "vat_rate, total_cents FROM commercial_document_lines WHERE document_public_id IN (SELECT public_id FROM "
      "commercial_documents WHERE deleted_at IS NULL) ORDER BY line_order ASC, id ASC",
      {}, [&](const db::Row& row) -> Result<void> {
        auto owner = TRY(row.get_text(0));
        lines[std::move(owner)].push_back(TRY(read_line_row(row, 1)));
        return {};
      }));
  std::unordered_map<std::string, std::vector<CommercialDocumentPayment>> payments;
  TRY(db::for_each_row(
      *guard,
      "SELECT document_public_id, id, payment_date, payment_method, reference, amount_cents, notes FROM "
      "commercial_document_payments WHERE document_public_id IN (SELECT public_id FROM commercial_documents "
      "WHERE deleted_at IS NULL) ORDER BY payment_date DESC, id DESC",
      {}, [&](const db::Row& row) -> Result<void> {
        auto owner = TRY(row.get_text(0));
        payments[std::move(owner)].push_back(TRY(read_payment_row(row, 1)));
        return {};
      }));
  for (auto& document : documents) {
    if (auto found = lines.find(document.public_id); found != lines.end()) document.lines = std::move(found->second);
    if (auto found = payments.find(document.public_id); found != payments.end())
      document.payments = std::move(found->second);
  }
  return documents;
}

Result<std::vector<CommercialDocumentEvent>> db_list_commercial_document_activity(db::Database& db,
                                                                                  const std::string& public_id) {
  auto guard = TRY(db.conn());
  return db::query_rows(*guard,
                        "SELECT id, document_public_id, action, actor, summary, metadata_json, created_at FROM "
                        "commercial_document_activity WHERE document_public_id = ?1 ORDER BY created_at DESC, id DESC",
                        {public_id}, read_activity_row);
}

}  // namespace pos::commercial
