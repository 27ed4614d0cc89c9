// Documents, payments, conversion, activity and the journal export.
#include "commercial/commercial_commands.hpp"
#include "commercial/document_store.hpp"
#include "commercial/document_validation.hpp"
#include "commercial/journal_export.hpp"

namespace pos::commercial {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

constexpr std::string_view kRead = "commercial_documents";
constexpr std::string_view kAdd = "commercial_documents.add";
constexpr std::string_view kEdit = "commercial_documents.edit";

Result<CommandAnswer> validate_document(CommandContext& ctx) {
  const auto document = TRY(ctx.arg<CommercialDocument>("document"));
  TRY(ctx.require_permission(kRead));
  return CommandAnswer::record(validate_commercial_document(document, true));
}

Result<CommandAnswer> save_document(CommandContext& ctx) {
  auto document = TRY(ctx.arg<CommercialDocument>("document"));
  const auto user = TRY(ctx.require_any_permission({kAdd, kEdit}));
  return CommandAnswer::record(TRY(db_save_commercial_document(ctx.db(), std::move(document), user.name, ctx.now())));
}

Result<CommandAnswer> lock_document(CommandContext& ctx) {
  const auto public_id = TRY(ctx.arg<std::string>("publicId"));
  const auto user = TRY(ctx.require_any_permission({kEdit, kAdd}));
  return CommandAnswer::record(TRY(db_lock_commercial_document(ctx.db(), public_id, user.name)));
}

Result<CommandAnswer> delete_document(CommandContext& ctx) {
  const auto public_id = TRY(ctx.arg<std::string>("publicId"));
  const auto user = TRY(ctx.require_permission(kEdit));
  TRY(db_delete_commercial_document(ctx.db(), public_id, user.name));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> add_payment(CommandContext& ctx) {
  const auto public_id = TRY(ctx.arg<std::string>("publicId"));
  const auto payment = TRY(ctx.arg<CommercialDocumentPayment>("payment"));
  TRY(ctx.require_permission("commercial_documents.payments"));
  return CommandAnswer::record(TRY(db_add_commercial_document_payment(ctx.db(), public_id, payment)));
}

Result<CommandAnswer> get_document(CommandContext& ctx) {
  const auto public_id = TRY(ctx.arg<std::string>("publicId"));
  TRY(ctx.require_permission(kRead));
  return CommandAnswer::record(TRY(db_get_commercial_document(ctx.db(), public_id)));
}

Result<CommandAnswer> list_documents(CommandContext& ctx) {
  TRY(ctx.require_permission(kRead));
  return CommandAnswer::record(TRY(db_list_commercial_documents(ctx.db())));
}

Result<CommandAnswer> convert_document(CommandContext& ctx) {
  const auto public_id = TRY(ctx.arg<std::string>("publicId"));
  const auto target_kind = TRY(ctx.arg<std::string>("targetKind"));
  const auto user = TRY(ctx.require_permission("commercial_documents.convert"));
  return CommandAnswer::record(
      TRY(db_convert_commercial_document(ctx.db(), public_id, target_kind, user.name, ctx.now())));
}

Result<CommandAnswer> list_activity(CommandContext& ctx) {
  const auto public_id = TRY(ctx.arg<std::string>("publicId"));
  TRY(ctx.require_permission(kRead));
  return CommandAnswer::record(TRY(db_list_commercial_document_activity(ctx.db(), public_id)));
}

Result<CommandAnswer> export_fec(CommandContext& ctx) {
  const auto year = TRY(ctx.arg<std::int32_t>("year"));
  TRY(ctx.require_permission("commercial_documents.exports"));
  return CommandAnswer(json::Value(TRY(db_export_commercial_fec(ctx.db(), year))));
}

}  // namespace

void register_commercial_document_commands(commands::CommandTable& table) {
  table.add("validate_commercial_document", validate_document);
  table.add("save_commercial_document", save_document);
  table.add("lock_commercial_document", lock_document);
  table.add("delete_commercial_document", delete_document);
  table.add("add_commercial_document_payment", add_payment);
  table.add("get_commercial_document", get_document);
  table.add("list_commercial_documents", list_documents);
  table.add("convert_commercial_document", convert_document);
  table.add("list_commercial_document_activity", list_activity);
  table.add("export_commercial_fec", export_fec);
}

}  // namespace pos::commercial
