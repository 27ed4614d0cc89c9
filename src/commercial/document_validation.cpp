#include "commercial/document_validation.hpp"

#include <array>

#include "base/saturating.hpp"
#include "commercial/document_totals.hpp"
#include "db/value_helpers.hpp"

namespace pos::commercial {
namespace {

constexpr std::array<std::string_view, 8> kKinds = {"quote",        "invoice",      "delivery_note", "credit_note",
                                                    "purchase_bca", "purchase_br",  "purchase_faf",  "purchase_avf"};

bool blank(std::string_view text) { return db::trim_unicode(text).empty(); }

void push_validation_error(DocumentValidationResult& out, std::string field, std::string code, std::string message) {
  out.issues.push_back({std::move(field), std::move(code), std::move(message), "error"});
  out.ok = false;
}

void push_validation_warning(DocumentValidationResult& out, std::string field, std::string code,
                             std::string message) {
  out.issues.push_back({std::move(field), std::move(code), std::move(message), "warning"});
}

std::string indexed(std::string_view list, std::size_t index, std::string_view name) {
  return std::string(list) + "[" + std::to_string(index) + "]." + std::string(name);
}

}  // namespace

bool is_document_kind(std::string_view kind) {
  for (auto k : kKinds)
    if (k == kind) return true;
  return false;
}

DocumentValidationResult validate_commercial_document(const CommercialDocument& document, bool check_total) {
  DocumentValidationResult out;
  if (!is_document_kind(document.kind))
    push_validation_error(out, "kind", "invalid_kind", "Unsupported document kind.");
  if (document.party_role != "customer" && document.party_role != "supplier")
    push_validation_error(out, "party_role", "invalid_party_role", "Party role must be customer or supplier.");
  if (blank(document.party_name))
    push_validation_error(out, "party_name", "party_required", "Select a party for this document.");
  if (blank(document.issued_at)) push_validation_error(out, "issued_at", "date_required", "Issue date is required.");
  if (document.kind == "invoice" && (!document.due_at || blank(*document.due_at)))
    push_validation_warning(out, "due_at", "due_date_recommended", "Invoices should include a due date.");
  if (document.lines.empty()) push_validation_error(out, "lines", "no_lines", "At least one line item is required.");

  std::int64_t net_sum = 0;
  for (std::size_t i = 0; i < document.lines.size(); ++i) {
    const auto& line = document.lines[i];
    if (blank(line.description))
      push_validation_error(out, indexed("lines", i, "description"), "description_required",
                            "Line description is required.");
    if (!(line.quantity > 0))
      push_validation_error(out, indexed("lines", i, "quantity"), "quantity_positive",
                            "Quantity must be greater than zero.");
    if (line.unit_price < 0)
      push_validation_error(out, indexed("lines", i, "unit_price"), "price_negative", "Unit price cannot be negative.");
    if (line.discount_amount < 0)
      push_validation_error(out, indexed("lines", i, "discount_amount"), "discount_negative",
                            "Discount cannot be negative.");
    if (!is_known_vat_rate(line.vat_rate))
      push_validation_error(out, indexed("lines", i, "vat_rate"), "invalid_vat", "VAT rate must be 0, 7, 10, 14, or 20.");
    const auto amounts = line_amounts(line);
    if (amounts.gross < amounts.discount)
      push_validation_error(out, indexed("lines", i, "discount_amount"), "discount_exceeds_line",
                            "Line discount exceeds line total.");
    net_sum = saturating_add(net_sum, amounts.net);
  }
  if (check_total && !document.lines.empty() && net_sum == 0)
    push_validation_warning(out, "lines", "zero_total", "Document total is zero.");

  if (document.payments) {
    for (std::size_t i = 0; i < document.payments->size(); ++i) {
      const auto& payment = (*document.payments)[i];
      if (!(payment.amount > 0))
        push_validation_error(out, indexed("payments", i, "amount"), "payment_positive",
                              "Payment amount must be greater than zero.");
      if (blank(payment.payment_date))
        push_validation_error(out, indexed("payments", i, "payment_date"), "payment_date_required",
                              "Payment date is required.");
    }
  }
  return out;
}

std::string first_error_text(const DocumentValidationResult& result) {
  for (const auto& issue : result.issues)
    if (issue.severity == "error") return issue.field + ": " + issue.message;
  return "Invalid commercial document";
}

}  // namespace pos::commercial
