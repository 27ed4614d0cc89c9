// The records in which commercial documents travel between the page and the
// core: the document with its lines and payments, an activity row, and the
// findings of a validation. Amounts are currency units here; the tables hold
// integer cents.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/json.hpp"

namespace pos::commercial {

struct CommercialDocumentLine {
  std::optional<std::int64_t> id;
  std::int64_t line_order = 0;
  std::string description;
  double quantity = 0;
  double unit_price = 0;
  double discount_amount = 0;
  std::int64_t vat_rate = 0;
  double total_amount = 0;
};
POS_RECORD(CommercialDocumentLine, "CommercialDocumentLine",
           field("id", &CommercialDocumentLine::id, optional),
           field("line_order", &CommercialDocumentLine::line_order, required),
           field("description", &CommercialDocumentLine::description, required),
           field("quantity", &CommercialDocumentLine::quantity, required),
           field("unit_price", &CommercialDocumentLine::unit_price, required),
           field("discount_amount", &CommercialDocumentLine::discount_amount, required),
           field("vat_rate", &CommercialDocumentLine::vat_rate, required),
           field("total_amount", &CommercialDocumentLine::total_amount, required));

struct CommercialDocumentPayment {
  std::optional<std::int64_t> id;
  std::string payment_date;
  std::string payment_method;
  std::string reference;
  double amount = 0;
  std::string notes;
};
POS_RECORD(CommercialDocumentPayment, "CommercialDocumentPayment",
           field("id", &CommercialDocumentPayment::id, optional),
           field("payment_date", &CommercialDocumentPayment::payment_date, required),
           field("payment_method", &CommercialDocumentPayment::payment_method, required),
           field("reference", &CommercialDocumentPayment::reference, required),
           field("amount", &CommercialDocumentPayment::amount, required),
           field("notes", &CommercialDocumentPayment::notes, required));

struct CommercialDocument {
  std::optional<std::int64_t> id;
  std::string public_id;
  std::string kind;
  std::string status;
  std::string party_role;
  std::string party_id;
  std::string party_name;
  std::string document_number;
  std::string currency;
  std::string issued_at;
  std::optional<std::string> due_at;
  std::optional<std::string> valid_until;
  std::optional<std::string> linked_document_id;
  std::optional<std::string> source_document_id;
  std::optional<std::string> attachment_path;
  double subtotal_amount = 0;
  double discount_amount = 0;
  double vat_0_amount = 0;
  double vat_7_amount = 0;
  double vat_10_amount = 0;
  double vat_14_amount = 0;
  double vat_20_amount = 0;
  double total_amount = 0;
  double paid_amount = 0;
  double balance_due = 0;
  std::string legal_mentions;
  std::string notes;
  std::string payment_schedule_json;
  std::string party_snapshot_json;
  std::string company_snapshot_json;
  std::optional<std::string> locked_at;
  std::optional<std::string> deleted_at;
  std::string created_by;
  std::string created_at;
  std::string updated_at;
  std::vector<CommercialDocumentLine> lines;
  // Absent: a save leaves the stored payments alone; a list replaces them.
  std::optional<std::vector<CommercialDocumentPayment>> payments;
};
POS_RECORD(CommercialDocument, "CommercialDocument",
           field("id", &CommercialDocument::id, optional),
           field("public_id", &CommercialDocument::public_id, required),
           field("kind", &CommercialDocument::kind, required),
           field("status", &CommercialDocument::status, required),
           field("party_role", &CommercialDocument::party_role, required),
           field("party_id", &CommercialDocument::party_id, required),
           field("party_name", &CommercialDocument::party_name, required),
           field("document_number", &CommercialDocument::document_number, required),
           field("currency", &CommercialDocument::currency, required),
           field("issued_at", &CommercialDocument::issued_at, required),
           field("due_at", &CommercialDocument::due_at, optional),
           field("valid_until", &CommercialDocument::valid_until, optional),
           field("linked_document_id", &CommercialDocument::linked_document_id, optional),
           field("source_document_id", &CommercialDocument::source_document_id, optional),
           field("attachment_path", &CommercialDocument::attachment_path, optional),
           field("subtotal_amount", &CommercialDocument::subtotal_amount, required),
           field("discount_amount", &CommercialDocument::discount_amount, required),
           field("vat_0_amount", &CommercialDocument::vat_0_amount, required),
           field("vat_7_amount", &CommercialDocument::vat_7_amount, required),
           field("vat_10_amount", &CommercialDocument::vat_10_amount, required),
           field("vat_14_amount", &CommercialDocument::vat_14_amount, required),
           field("vat_20_amount", &CommercialDocument::vat_20_amount, required),
           field("total_amount", &CommercialDocument::total_amount, required),
           field("paid_amount", &CommercialDocument::paid_amount, required),
           field("balance_due", &CommercialDocument::balance_due, required),
           field("legal_mentions", &CommercialDocument::legal_mentions, required),
           field("notes", &CommercialDocument::notes, required),
           field("payment_schedule_json", &CommercialDocument::payment_schedule_json, required),
           field("party_snapshot_json", &CommercialDocument::party_snapshot_json, required),
           field("company_snapshot_json", &CommercialDocument::company_snapshot_json, required),
           field("locked_at", &CommercialDocument::locked_at, optional),
           field("deleted_at", &CommercialDocument::deleted_at, optional),
           field("created_by", &CommercialDocument::created_by, required),
           field("created_at", &CommercialDocument::created_at, required),
           field("updated_at", &CommercialDocument::updated_at, required),
           field("lines", &CommercialDocument::lines, required),
           field("payments", &CommercialDocument::payments, optional));

// One row of a document's activity log; only ever written out.
struct CommercialDocumentEvent {
  std::optional<std::int64_t> id;
  std::string document_public_id;
  std::string action;
  std::string actor;
  std::string summary;
  std::string metadata_json;
  std::string created_at;
};
POS_RECORD(CommercialDocumentEvent, "CommercialDocumentEvent",
           field("id", &CommercialDocumentEvent::id, optional),
           field("document_public_id", &CommercialDocumentEvent::document_public_id, required),
           field("action", &CommercialDocumentEvent::action, required),
           field("actor", &CommercialDocumentEvent::actor, required),
           field("summary", &CommercialDocumentEvent::summary, required),
           field("metadata_json", &CommercialDocumentEvent::metadata_json, required),
           field("created_at", &CommercialDocumentEvent::created_at, required));

struct ValidationIssue {
  std::string field;
  std::string code;
  std::string message;
  std::string severity;
};
POS_RECORD(ValidationIssue, "ValidationIssue",
           field("field", &ValidationIssue::field, required),
           field("code", &ValidationIssue::code, required),
           field("message", &ValidationIssue::message, required),
           field("severity", &ValidationIssue::severity, required));

struct DocumentValidationResult {
  bool ok = true;
  std::vector<ValidationIssue> issues;
};
POS_RECORD(DocumentValidationResult, "DocumentValidationResult",
           field("ok", &DocumentValidationResult::ok, required),
           field("issues", &DocumentValidationResult::issues, required));

}  // namespace pos::commercial
