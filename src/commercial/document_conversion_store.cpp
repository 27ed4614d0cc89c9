// Converting a document into the next one of its chain. The new document's
// save and the source's mark are one transaction: a failing mark leaves no
// orphan document behind, and a second conversion of the same source cannot
// slip between the check and the mark.
#include <array>
#include <utility>

#include "commercial/document_store.hpp"
#include "commercial/document_validation.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "json/json.hpp"

namespace pos::commercial {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kChains = {{
    {"quote", "delivery_note"},
    {"quote", "invoice"},
    {"delivery_note", "invoice"},
    {"invoice", "credit_note"},
    {"purchase_bca", "purchase_br"},
    {"purchase_br", "purchase_faf"},
    {"purchase_faf", "purchase_avf"},
}};

bool conversion_allowed(std::string_view from, std::string_view to) {
  for (const auto& [source, target] : kChains)
    if (source == from && target == to) return true;
  return false;
}

CommercialDocument converted_copy(const CommercialDocument& source, const std::string& target_kind,
                                  const std::string& actor, TimePoint now) {
  CommercialDocument out;
  out.kind = target_kind;
  out.status = "draft";
  out.issued_at = local_date(now);
  out.party_role = source.party_role;
  out.party_id = source.party_id;
  out.party_name = source.party_name;
  out.currency = source.currency;
  out.due_at = source.due_at;
  out.legal_mentions = source.legal_mentions;
  out.notes = source.notes;
  out.payment_schedule_json = source.payment_schedule_json;
  out.party_snapshot_json = source.party_snapshot_json;
  out.company_snapshot_json = source.company_snapshot_json;
  out.lines = source.lines;
  for (auto& line : out.lines) line.id.reset();
  out.linked_document_id = source.public_id;
  out.source_document_id = source.public_id;
  out.payments.emplace();
  out.created_by = actor;
  return out;
}

}  // namespace

Result<CommercialDocument> db_convert_commercial_document(db::Database& db, const std::string& public_id,
                                                          const std::string& target_kind, const std::string& actor,
                                                          TimePoint now) {
  std::string new_id;
  {
    auto guard = TRY(db.conn());
    auto tx = TRY(db::Transaction::immediate(*guard));
    auto source = TRY(read_document(*guard, public_id));
    if (!source) return std::unexpected(db::no_rows_error());
    if (!is_document_kind(target_kind)) return fail("Unsupported target document kind.");
    if (source->status == "converted") return fail("Source document is already converted.");
    if (!conversion_allowed(source->kind, target_kind))
      return fail("Conversion from '" + source->kind + "' to '" + target_kind + "' is not allowed.");

    auto copy = converted_copy(*source, target_kind, actor, now);
    const auto checked = validate_commercial_document(copy, false);
    if (!checked.ok) return fail(first_error_text(checked));
    new_id = TRY(save_document_in_transaction(*guard, std::move(copy), actor, now));

    TRY(db::conn_execute(*guard,
                         "UPDATE commercial_documents SET status = 'converted', linked_document_id = ?2, "
                         "updated_at = CURRENT_TIMESTAMP WHERE public_id = ?1",
                         {public_id, new_id}));
    const auto metadata = json::json_value_to_text(json::Value::object({
        {"target_kind", json::Value(target_kind)},
        {"target_public_id", json::Value(new_id)},
    }));
    (void)add_activity(*guard, public_id, "converted", actor, "Converted to " + target_kind, metadata);
    TRY(tx.commit());
  }
  return read_back(db, new_id);
}

}  // namespace pos::commercial
