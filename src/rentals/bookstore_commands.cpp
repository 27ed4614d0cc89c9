// The bookshop's commands: catalogue profiles and search, school lists and
// special orders. Writes name the signed-in user as their actor.
#include "rentals/bookstore_catalog_store.hpp"
#include "rentals/bookstore_search.hpp"
#include "rentals/rentals_commands.hpp"
#include "rentals/school_list_store.hpp"
#include "rentals/special_order_store.hpp"

namespace pos::rentals {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

Result<CommandAnswer> upsert_catalog_profile(CommandContext& ctx) {
  const auto profile = TRY(ctx.arg<BookstoreCatalogProfile>("profile"));
  const auto user = TRY(ctx.require_permission("bookstore.catalog.manage"));
  return CommandAnswer::record(TRY(db_bookstore_upsert_catalog_profile(ctx.db(), profile, user.name, ctx.now())));
}

Result<CommandAnswer> get_catalog_profile(CommandContext& ctx) {
  const auto barcode = TRY(ctx.arg<std::string>("productBarcode"));
  TRY(ctx.require_permission("bookstore"));
  const auto profile = TRY(db_bookstore_get_catalog_profile(ctx.db(), barcode));
  if (!profile) return CommandAnswer(json::Value());
  return CommandAnswer::record(*profile);
}

Result<CommandAnswer> search_catalog(CommandContext& ctx) {
  CatalogSearch search;
  search.query = TRY(ctx.arg<std::optional<std::string>>("query"));
  search.school_level = TRY(ctx.arg<std::optional<std::string>>("schoolLevel"));
  search.grade = TRY(ctx.arg<std::optional<std::string>>("grade"));
  search.curriculum = TRY(ctx.arg<std::optional<std::string>>("curriculum"));
  search.subject = TRY(ctx.arg<std::optional<std::string>>("subject"));
  search.academic_year = TRY(ctx.arg<std::optional<std::string>>("academicYear"));
  search.offset = TRY(ctx.arg<std::int64_t>("offset"));
  search.limit = TRY(ctx.arg<std::int64_t>("limit"));
  TRY(ctx.require_permission("bookstore"));
  return CommandAnswer::record(TRY(db_bookstore_search_catalog(ctx.db(), search)));
}

Result<CommandAnswer> save_school_list(CommandContext& ctx) {
  const auto list = TRY(ctx.arg<BookstoreSchoolList>("list"));
  const auto user = TRY(ctx.require_permission("bookstore.school_lists.manage"));
  return CommandAnswer(json::Value(TRY(db_bookstore_save_school_list(ctx.db(), list, user.name, ctx.now()))));
}

Result<CommandAnswer> get_school_list(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  TRY(ctx.require_permission("bookstore"));
  const auto list = TRY(db_bookstore_get_school_list(ctx.db(), id));
  if (!list) return CommandAnswer(json::Value());
  return CommandAnswer::record(*list);
}

Result<CommandAnswer> list_school_lists(CommandContext& ctx) {
  const auto include_archived = TRY(ctx.arg<bool>("includeArchived"));
  TRY(ctx.require_permission("bookstore"));
  return CommandAnswer::record(TRY(db_bookstore_list_school_lists(ctx.db(), include_archived)));
}

Result<CommandAnswer> archive_school_list(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  const auto version = TRY(ctx.arg<std::int64_t>("version"));
  const auto user = TRY(ctx.require_permission("bookstore.school_lists.manage"));
  TRY(db_bookstore_archive_school_list(ctx.db(), id, version, user.name, ctx.now()));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> save_special_order(CommandContext& ctx) {
  const auto order = TRY(ctx.arg<BookstoreSpecialOrder>("order"));
  const auto user = TRY(ctx.require_permission("bookstore.special_orders.manage"));
  return CommandAnswer::record(TRY(db_bookstore_save_special_order(ctx.db(), order, user.name, ctx.now())));
}

Result<CommandAnswer> list_special_orders(CommandContext& ctx) {
  SpecialOrderQuery query;
  query.status = TRY(ctx.arg<std::optional<std::string>>("status"));
  query.query = TRY(ctx.arg<std::optional<std::string>>("query"));
  query.offset = TRY(ctx.arg<std::int64_t>("offset"));
  query.limit = TRY(ctx.arg<std::int64_t>("limit"));
  TRY(ctx.require_permission("bookstore"));
  return CommandAnswer::record(TRY(db_bookstore_list_special_orders(ctx.db(), query)));
}

}  // namespace

void register_bookstore_commands(commands::CommandTable& table) {
  table.add("bookstore_upsert_catalog_profile", upsert_catalog_profile);
  table.add("bookstore_get_catalog_profile", get_catalog_profile);
  table.add("bookstore_search_catalog", search_catalog);
  table.add("bookstore_save_school_list", save_school_list);
  table.add("bookstore_get_school_list", get_school_list);
  table.add("bookstore_list_school_lists", list_school_lists);
  table.add("bookstore_archive_school_list", archive_school_list);
  table.add("bookstore_save_special_order", save_special_order);
  table.add("bookstore_list_special_orders", list_special_orders);
}

}  // namespace pos::rentals
