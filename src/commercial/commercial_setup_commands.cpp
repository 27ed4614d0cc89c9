// Partners, templates, schedules, reminder rules and log, company profile.
#include "commercial/commercial_commands.hpp"
#include "commercial/company_profile_store.hpp"
#include "commercial/partner_store.hpp"
#include "commercial/setup_store.hpp"
#include "db/value_helpers.hpp"

namespace pos::commercial {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

constexpr std::string_view kRead = "commercial_documents";
constexpr std::string_view kAdd = "commercial_documents.add";
constexpr std::string_view kEdit = "commercial_documents.edit";
constexpr std::string_view kCompliance = "commercial_documents.compliance";

CommandAnswer null_answer() { return CommandAnswer(json::Value()); }

Result<CommandAnswer> save_partner(CommandContext& ctx) {
  auto partner = TRY(ctx.arg<CommercialPartner>("partner"));
  TRY(ctx.require_any_permission({kAdd, kEdit}));
  return CommandAnswer::record(TRY(db_save_commercial_partner(ctx.db(), std::move(partner), ctx.now())));
}

Result<CommandAnswer> list_partners(CommandContext& ctx) {
  TRY(ctx.require_permission(kRead));
  return CommandAnswer::record(TRY(db_list_commercial_partners(ctx.db())));
}

Result<CommandAnswer> get_partner(CommandContext& ctx) {
  const auto public_id = TRY(ctx.arg<std::string>("publicId"));
  TRY(ctx.require_permission(kRead));
  return CommandAnswer::record(TRY(db_get_commercial_partner(ctx.db(), public_id)));
}

Result<CommandAnswer> delete_partner(CommandContext& ctx) {
  const auto public_id = TRY(ctx.arg<std::string>("publicId"));
  TRY(ctx.require_permission(kEdit));
  TRY(db_delete_commercial_partner(ctx.db(), public_id));
  return null_answer();
}

Result<CommandAnswer> partner_stats(CommandContext& ctx) {
  TRY(ctx.require_permission(kRead));
  return CommandAnswer::record(TRY(db_list_commercial_partner_stats(ctx.db())));
}

Result<CommandAnswer> list_templates(CommandContext& ctx) {
  TRY(ctx.require_permission(kRead));
  return CommandAnswer::record(TRY(db_list_commercial_templates(ctx.db())));
}

Result<CommandAnswer> save_template(CommandContext& ctx) {
  auto tpl = TRY(ctx.arg<CommercialDocumentTemplate>("template"));
  TRY(ctx.require_permission(kCompliance));
  return CommandAnswer::record(TRY(db_save_commercial_template(ctx.db(), std::move(tpl), ctx.now())));
}

Result<CommandAnswer> delete_template(CommandContext& ctx) {
  const auto public_id = TRY(ctx.arg<std::string>("publicId"));
  TRY(ctx.require_permission(kCompliance));
  TRY(db_delete_commercial_template(ctx.db(), public_id));
  return null_answer();
}

Result<CommandAnswer> list_recurring(CommandContext& ctx) {
  TRY(ctx.require_permission(kRead));
  return CommandAnswer::record(TRY(db_list_commercial_recurring(ctx.db())));
}

Result<CommandAnswer> save_recurring(CommandContext& ctx) {
  auto recurring = TRY(ctx.arg<CommercialRecurringDocument>("recurring"));
  const auto user = TRY(ctx.require_any_permission({kAdd, kEdit}));
  // The creator is whoever is signed in; a stored creator is never rewritten.
  recurring.created_by = user.name;
  return CommandAnswer::record(TRY(db_save_commercial_recurring(ctx.db(), std::move(recurring), ctx.now())));
}

Result<CommandAnswer> delete_recurring(CommandContext& ctx) {
  const auto public_id = TRY(ctx.arg<std::string>("publicId"));
  TRY(ctx.require_permission(kEdit));
  TRY(db_delete_commercial_recurring(ctx.db(), public_id));
  return null_answer();
}

Result<CommandAnswer> list_rules(CommandContext& ctx) {
  TRY(ctx.require_permission(kRead));
  return CommandAnswer::record(TRY(db_list_commercial_reminder_rules(ctx.db())));
}

Result<CommandAnswer> save_rule(CommandContext& ctx) {
  auto rule = TRY(ctx.arg<CommercialReminderRule>("rule"));
  TRY(ctx.require_permission(kEdit));
  return CommandAnswer::record(TRY(db_save_commercial_reminder_rule(ctx.db(), std::move(rule), ctx.now())));
}

Result<CommandAnswer> delete_rule(CommandContext& ctx) {
  const auto public_id = TRY(ctx.arg<std::string>("publicId"));
  TRY(ctx.require_permission(kEdit));
  TRY(db_delete_commercial_reminder_rule(ctx.db(), public_id));
  return null_answer();
}

Result<CommandAnswer> record_reminder(CommandContext& ctx) {
  const auto entry = TRY(ctx.arg<CommercialReminderLogEntry>("entry"));
  TRY(ctx.require_permission("commercial_documents.payments"));
  TRY(db_record_commercial_reminder_sent(ctx.db(), entry));
  return null_answer();
}

Result<CommandAnswer> get_profile(CommandContext& ctx) {
  TRY(ctx.require_permission(kRead));
  return CommandAnswer::record(TRY(db_get_company_profile(ctx.db())));
}

Result<CommandAnswer> save_profile(CommandContext& ctx) {
  const auto profile = TRY(ctx.arg<MoroccanCompanyProfile>("profile"));
  TRY(ctx.require_permission(kCompliance));
  TRY(db_save_company_profile(ctx.db(), profile));
  return null_answer();
}

Result<CommandAnswer> check_identity(CommandContext& ctx) {
  const auto ice = TRY(ctx.arg<std::string>("ice"));
  const auto if_number = TRY(ctx.arg<std::string>("ifNumber"));
  return CommandAnswer(validate_company_identity(ice, if_number));
}

}  // namespace

void register_commercial_setup_commands(commands::CommandTable& table) {
  table.add("save_commercial_partner", save_partner);
  table.add("list_commercial_partners", list_partners);
  table.add("get_commercial_partner", get_partner);
  table.add("delete_commercial_partner", delete_partner);
  table.add("list_commercial_partner_stats", partner_stats);
  table.add("list_commercial_templates", list_templates);
  table.add("save_commercial_template", save_template);
  table.add("delete_commercial_template", delete_template);
  table.add("list_commercial_recurring", list_recurring);
  table.add("save_commercial_recurring", save_recurring);
  table.add("delete_commercial_recurring", delete_recurring);
  table.add("list_commercial_reminder_rules", list_rules);
  table.add("save_commercial_reminder_rule", save_rule);
  table.add("delete_commercial_reminder_rule", delete_rule);
  table.add("record_commercial_reminder_sent", record_reminder);
  table.add("get_company_profile", get_profile);
  table.add("save_company_profile", save_profile);
  table.add("validate_company_identity", check_identity);
}

}  // namespace pos::commercial
