// Patients of the dispensary.
#include "pharmacy/patient_store.hpp"
#include "pharmacy/pharmacy_commands.hpp"

namespace pos::pharmacy {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

constexpr std::string_view kManage = "pharmacy.patients.manage";
constexpr std::string_view kView = "pharmacy.patients.view";

Result<CommandAnswer> upsert_patient(CommandContext& ctx) {
  const auto patient = TRY(ctx.arg<Patient>("patient"));
  TRY(ctx.require_permission(kManage));
  return CommandAnswer(json::Value(TRY(db_upsert_patient(ctx.db(), patient, ctx.now()))));
}

Result<CommandAnswer> list_patients(CommandContext& ctx) {
  const auto query = TRY(ctx.arg<std::optional<std::string>>("query"));
  const auto limit = TRY(ctx.arg<std::optional<std::int64_t>>("limit"));
  const auto offset = TRY(ctx.arg<std::optional<std::int64_t>>("offset"));
  TRY(ctx.require_permission(kView));
  return CommandAnswer::record(TRY(db_list_patients(ctx.db(), query, limit, offset)));
}

Result<CommandAnswer> get_patient(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  TRY(ctx.require_permission(kView));
  return CommandAnswer::record(TRY(db_get_patient(ctx.db(), id)));
}

Result<CommandAnswer> soft_delete_patient(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  TRY(ctx.require_permission(kManage));
  TRY(db_soft_delete_patient(ctx.db(), id));
  return CommandAnswer(json::Value());
}

}  // namespace

void register_patient_commands(commands::CommandTable& table) {
  table.add("upsert_patient", upsert_patient);
  table.add("list_patients", list_patients);
  table.add("get_patient", get_patient);
  table.add("soft_delete_patient", soft_delete_patient);
}

}  // namespace pos::pharmacy
