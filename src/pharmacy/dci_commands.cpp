// The DCI catalogue: entries by hand, search, product links and the CSV load.
// The CSV load reads a file of this computer, so it is offered to the
// window only.
#include "pharmacy/dci_import.hpp"
#include "pharmacy/dci_store.hpp"
#include "pharmacy/pharmacy_commands.hpp"

namespace pos::pharmacy {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

constexpr std::string_view kManage = "pharmacy.dci.manage";
constexpr std::string_view kView = "pharmacy.dci.view";

Result<CommandAnswer> upsert_dci_entry(CommandContext& ctx) {
  const auto entry = TRY(ctx.arg<DciEntry>("entry"));
  TRY(ctx.require_permission(kManage));
  return CommandAnswer(json::Value(TRY(db_upsert_dci_entry(ctx.db(), entry, ctx.now()))));
}

Result<CommandAnswer> list_dci_entries(CommandContext& ctx) {
  const auto query = TRY(ctx.arg<std::optional<std::string>>("query"));
  const auto limit = TRY(ctx.arg<std::optional<std::int64_t>>("limit"));
  TRY(ctx.require_permission(kView));
  return CommandAnswer::record(TRY(db_list_dci_entries(ctx.db(), query, limit)));
}

Result<CommandAnswer> link_product_to_dci(CommandContext& ctx) {
  const auto product_id = TRY(ctx.arg<std::int64_t>("productId"));
  const auto dci_code = TRY(ctx.arg<std::string>("dciCode"));
  TRY(ctx.require_permission("products.edit"));
  TRY(db_link_product_to_dci(ctx.db(), product_id, dci_code));
  return CommandAnswer(json::Value());
}

// Reading the file and writing thousands of lines take a while: the work
// answers from the blocking pool.
Result<CommandAnswer> import_dci_database_from_csv(CommandContext& ctx) {
  auto file_path = TRY(ctx.arg<std::string>("filePath"));
  TRY(ctx.require_permission(kManage));
  return ctx.answer_from_pool(
      [db = ctx.db(), file_path = std::move(file_path)]() mutable -> Result<CommandAnswer> {
        return CommandAnswer::record(TRY(db_import_dci_database_from_csv(db, file_path)));
      },
      "DCI import failed: ");
}

}  // namespace

void register_dci_commands(commands::CommandTable& table) {
  table.add("upsert_dci_entry", upsert_dci_entry);
  table.add("list_dci_entries", list_dci_entries);
  table.add("link_product_to_dci", link_product_to_dci);
  table.add("import_dci_database_from_csv", import_dci_database_from_csv);
}

}  // namespace pos::pharmacy
