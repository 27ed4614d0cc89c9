// Adding, editing, deleting, listing and searching customers.
#include "customers/customer_commands.hpp"
#include "customers/customer_record_commands.hpp"
#include "customers/customer_store.hpp"
#include "json/json.hpp"

namespace pos::customers {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

// name, phone, email, address, notes and tags, in the order the commands
// read them.
Result<CustomerFields> read_contact_fields(CommandContext& ctx) {
  CustomerFields fields;
  fields.name = TRY(ctx.arg<std::string>("name"));
  fields.phone = TRY(ctx.arg<std::string>("phone"));
  fields.email = TRY(ctx.arg<std::string>("email"));
  fields.address = TRY(ctx.arg<std::string>("address"));
  fields.notes = TRY(ctx.arg<std::string>("notes"));
  fields.tags = TRY(ctx.arg<std::string>("tags"));
  return fields;
}

// The contact fields, then preferredSize, preferredFit and phonesJson.
Result<CustomerFields> read_edit_fields(CommandContext& ctx) {
  auto fields = TRY(read_contact_fields(ctx));
  fields.preferred_size = TRY(ctx.arg<std::optional<std::string>>("preferredSize"));
  fields.preferred_fit = TRY(ctx.arg<std::optional<std::string>>("preferredFit"));
  fields.phones_json = TRY(ctx.arg<std::optional<std::string>>("phonesJson"));
  return fields;
}

Result<CommandAnswer> add_customer(CommandContext& ctx) {
  const auto customer_id = TRY(ctx.arg<std::string>("customerId"));
  auto fields = TRY(read_contact_fields(ctx));
  fields.phones_json = TRY(ctx.arg<std::optional<std::string>>("phonesJson"));
  TRY(ctx.require_permission("customers.add"));
  return CommandAnswer(json::Value(TRY(db_add_customer(ctx.db(), customer_id, fields))));
}

Result<CommandAnswer> update_customer(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  const auto fields = TRY(read_edit_fields(ctx));
  TRY(ctx.require_permission("customers.edit"));
  TRY(db_update_customer(ctx.db(), id, fields, ctx.now()));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> update_customer_by_public_id(CommandContext& ctx) {
  const auto customer_id = TRY(ctx.arg<std::string>("customerId"));
  const auto fields = TRY(read_edit_fields(ctx));
  const auto expected_version = TRY(ctx.arg<std::int64_t>("expectedVersion"));
  TRY(ctx.require_permission("customers.edit"));
  TRY(db_update_customer_by_public_id(ctx.db(), customer_id, fields, expected_version, ctx.now()));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> delete_customer(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  TRY(ctx.require_permission("customers.delete"));
  TRY(db_delete_customer(ctx.db(), id));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> get_all_customers(CommandContext& ctx) {
  TRY(ctx.require_permission("customers"));
  return CommandAnswer::record(TRY(db_get_all_customers(ctx.db())));
}

Result<CommandAnswer> search_customers(CommandContext& ctx) {
  const auto query = TRY(ctx.arg<std::string>("query"));
  TRY(ctx.require_permission("customers"));
  return CommandAnswer::record(TRY(db_search_customers(ctx.db(), query)));
}

}  // namespace

void register_customer_record_commands(commands::CommandTable& table) {
  table.add("add_customer", add_customer);
  table.add("update_customer", update_customer);
  table.add("update_customer_by_public_id", update_customer_by_public_id);
  table.add("delete_customer", delete_customer);
  table.add("get_all_customers", get_all_customers);
  table.add("search_customers", search_customers);
  register_customer_state_commands(table);
  register_customer_history_commands(table);
}

}  // namespace pos::customers
