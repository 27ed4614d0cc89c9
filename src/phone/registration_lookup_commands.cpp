// Finding handsets and what was bought from a seller; the commands of price
// history, unlock follow-ups, theft reports and attached phones are put
// together here too. The register's reads show sellers' personal data and
// the shop's prices, so they need "phone_register"; the till's partial-IMEI
// search needs "checkout".
#include "phone/registration_lookup_commands.hpp"

#include <optional>
#include <string>

#include "phone/device_reader_commands.hpp"
#include "phone/phone_commands.hpp"
#include "phone/registration_lookup_store.hpp"
#include "phone/seller_history_store.hpp"
#include "phone/tools/system_device_reader.hpp"

namespace pos::phone {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

constexpr std::int64_t kDefaultRecentLimit = 20;

Result<CommandAnswer> find_by_identifier(CommandContext& ctx) {
  const auto identifier = TRY(ctx.arg<std::string>("identifier"));
  TRY(ctx.require_permission("phone_register"));
  return CommandAnswer::record(TRY(db_phone_register_find_by_identifier(ctx.db(), identifier)));
}

Result<CommandAnswer> find_by_product_barcode(CommandContext& ctx) {
  const auto barcode = TRY(ctx.arg<std::string>("productBarcode"));
  TRY(ctx.require_permission("phone_register"));
  return CommandAnswer::record(TRY(db_phone_register_find_by_product_barcode(ctx.db(), barcode)));
}

Result<CommandAnswer> get_recent(CommandContext& ctx) {
  const auto limit = TRY(ctx.arg<std::optional<std::int64_t>>("limit"));
  TRY(ctx.require_permission("phone_register"));
  return CommandAnswer::record(TRY(get_recent_phone_registrations(ctx.db(), limit.value_or(kDefaultRecentLimit))));
}

Result<CommandAnswer> cycles(CommandContext& ctx) {
  const auto registration_id = TRY(ctx.arg<std::int64_t>("registrationId"));
  TRY(ctx.require_permission("phone_register"));
  return CommandAnswer::record(TRY(db_phone_register_cycles(ctx.db(), registration_id)));
}

Result<CommandAnswer> seller_history(CommandContext& ctx) {
  const auto phone = TRY(ctx.arg<std::optional<std::string>>("phone"));
  const auto cin = TRY(ctx.arg<std::optional<std::string>>("cin"));
  TRY(ctx.require_permission("phone_register"));
  return CommandAnswer::record(TRY(db_phone_seller_history(ctx.db(), phone.value_or(""), cin.value_or(""))));
}

Result<CommandAnswer> search_by_imei(CommandContext& ctx) {
  const auto query = TRY(ctx.arg<std::string>("query"));
  TRY(ctx.require_permission("checkout"));
  return CommandAnswer::record(TRY(search_phone_registrations_by_imei(ctx.db(), query)));
}

}  // namespace

void register_registration_lookup_commands(commands::CommandTable& table) {
  table.add("phone_register_find_by_identifier", find_by_identifier);
  table.add("phone_register_find_by_product_barcode", find_by_product_barcode);
  table.add("phone_register_get_recent", get_recent);
  table.add("phone_register_cycles", cycles);
  table.add("phone_seller_history", seller_history);
  table.add("phone_registration_search_by_imei", search_by_imei);
  register_theft_report_commands(table);
  register_price_history_commands(table);
  register_unlock_follow_up_commands(table);
  register_device_reader_commands(table, system_device_reader());
}

}  // namespace pos::phone
