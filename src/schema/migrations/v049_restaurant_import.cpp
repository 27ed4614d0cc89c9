// v49: the recipes, waste entries, modifier groups and wait list that older
// versions kept as JSON lists in the settings. The settings keys stay as they
// are; an element that cannot be imported (no key member, a duplicate, a value
// outside the allowed set) is kept as a row of `restaurant_import_quarantine`
// with its JSON text and the reason, so nothing is dropped without a trace.
#include <cmath>
#include <functional>
#include <limits>

#include <fmt/format.h>

#include "base/log.hpp"
#include "schema/migrations/v026_v049.hpp"
#include "db/value_helpers.hpp"
#include "db/schema_steps.hpp"
#include "db/settings.hpp"
#include "db/transaction.hpp"
#include "json/json.hpp"
#include "json/writer.hpp"

namespace pos::db {
namespace {

std::shared_ptr<spdlog::logger> logger() { return log::target("app_lib::database"); }

constexpr std::string_view kQuarantineTable = R"(CREATE TABLE IF NOT EXISTS restaurant_import_quarantine (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    source_key TEXT NOT NULL,
    element_index INTEGER NOT NULL,
    element_json TEXT NOT NULL,
    reason TEXT NOT NULL,
    quarantined_at TEXT NOT NULL DEFAULT (datetime('now'))
))";

// Members of an imported element; a missing member, one of another JSON type
// or an element that is no object gives the fallback.
class Element {
 public:
  explicit Element(const json::Value& value) : value_(value) {}

  const std::string* text(std::string_view key) const {
    const json::Value* member = value_.get(key);
    return member ? member->get_string() : nullptr;
  }
  std::optional<std::string> text_or(std::string_view key, std::optional<std::string> fallback) const {
    const std::string* found = text(key);
    return found ? std::optional<std::string>(*found) : fallback;
  }
  std::optional<double> real(std::string_view key) const {
    const json::Value* member = value_.get(key);
    return member ? member->get_f64() : std::nullopt;
  }
  std::optional<std::int64_t> integer(std::string_view key) const {
    const json::Value* member = value_.get(key);
    return member ? member->get_i64() : std::nullopt;
  }
  bool flag(std::string_view key, bool fallback) const {
    const json::Value* member = value_.get(key);
    return member ? member->get_bool().value_or(fallback) : fallback;
  }
  std::int64_t money(std::string_view key) const;
  const json::Value* member(std::string_view key) const { return value_.get(key); }

 private:
  const json::Value& value_;
};

std::int64_t Element::money(std::string_view key) const { return db::amount_to_cents(real(key).value_or(0)); }

// What became of one element: imported, or the reason it was kept aside.
using ElementOutcome = Result<std::optional<std::string>>;
using ElementImport = std::function<ElementOutcome(Connection&, const Element&, std::size_t index)>;

constexpr std::string_view kDuplicateOrRefused = "not inserted: a row with the same key exists or a value is refused";

Result<void> quarantine(Connection& c, std::string_view key, std::size_t index, const json::Value& element,
                        std::string_view reason) {
  TRY(conn_execute(c,
                   "INSERT INTO restaurant_import_quarantine (source_key, element_index, element_json, reason) "
                   "VALUES (?1, ?2, ?3, ?4)",
                   {key, static_cast<std::int64_t>(index), json::json_value_to_text(element), reason}));
  return {};
}

// One element and its children (ingredients, modifiers) go in together or
// not at all. A refusal that the element's data explains sets it aside; any
// other failure (disk, I/O) stops the migration, which then runs again at the
// next start.
Result<void> import_element(Connection& c, std::string_view key, std::size_t index, const json::Value& value,
                            const ElementImport& import) {
  auto savepoint = TRY(Savepoint::begin(c, "v49_import_element"));
  const ElementOutcome outcome = import(c, Element(value), index);
  if (outcome && !*outcome) return savepoint.release();
  if (!outcome && !is_tolerable_schema_failure(outcome.error())) return std::unexpected(outcome.error());
  const std::string reason = outcome ? **outcome : outcome.error().message;
  TRY(savepoint.rollback());
  return quarantine(c, key, index, value, reason);
}

// Reads the list under `key` and imports its elements in order; a missing
// key, or text that is not a JSON array, imports nothing and logs nothing.
Result<void> import_list(Connection& c, std::string_view key, std::string_view what, const ElementImport& import) {
  const auto text = TRY(read_setting_on(c, key));
  if (!text) return {};
  auto elements = json::parse_json_value_list(*text);
  if (!elements) return {};
  for (std::size_t index = 0; index < elements->size(); ++index)
    TRY(import_element(c, key, index, (*elements)[index], import));
  logger()->info("v49: imported {} {} from settings blob", elements->size(), what);
  return {};
}

ElementOutcome import_recipe(Connection& c, const Element& e, std::size_t) {
  const std::string* barcode = e.text("product_barcode");
  if (!barcode || barcode->empty()) return std::optional<std::string>("no product_barcode");
  const std::int64_t inserted = TRY(conn_execute(c, R"(INSERT OR IGNORE INTO recipes
        (product_barcode, product_name, yield_quantity, yield_unit, prep_time_minutes, instructions,
         total_cost_cents, legacy_id)
        VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8))",
      {*barcode, e.text_or("product_name", ""), e.real("yield_quantity").value_or(1.0), e.text_or("yield_unit", ""),
       e.integer("prep_time_minutes").value_or(0), e.text_or("instructions", ""), e.money("total_cost"),
       e.text_or("id", std::nullopt)}));
  if (inserted != 1) return std::optional<std::string>(kDuplicateOrRefused);
  const std::int64_t recipe_id = last_insert_rowid(c);
  const json::Value* ingredients = e.member("ingredients");
  if (!ingredients || !ingredients->is_array()) return std::optional<std::string>();
  for (const json::Value& value : ingredients->as_array()) {
    const Element ingredient(value);
    TRY(conn_execute(c, R"(INSERT INTO recipe_ingredients
          (recipe_id, product_barcode, product_name, quantity, unit, cost_per_unit_cents)
          VALUES (?1, ?2, ?3, ?4, ?5, ?6))",
        {recipe_id, ingredient.text_or("product_barcode", ""), ingredient.text_or("product_name", ""),
         ingredient.real("quantity").value_or(0), ingredient.text_or("unit", ""),
         ingredient.money("cost_per_unit")}));
  }
  return std::optional<std::string>();
}

ElementOutcome import_waste_entry(Connection& c, const Element& e, std::size_t) {
  const std::string* barcode = e.text("product_barcode");
  if (!barcode || barcode->empty()) return std::optional<std::string>("no product_barcode");
  const double unit_cost = e.real("unit_cost").value_or(0);
  const double quantity = e.real("quantity").value_or(0);
  std::optional<std::string> notes = e.text_or("reason_details", std::nullopt);
  if (!notes) notes = e.text_or("notes", std::nullopt);
  const std::int64_t inserted = TRY(conn_execute(c, R"(INSERT OR IGNORE INTO waste_log
        (product_barcode, product_name, category, quantity, unit_cost_cents, total_cost_cents, reason, notes,
         recorded_at)
        VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9))",
      {*barcode, e.text_or("product_name", ""), e.text_or("category", std::nullopt), quantity,
       e.money("unit_cost"), db::amount_to_cents(unit_cost * quantity), e.text_or("reason", "other"), notes,
       e.text_or("recorded_at", "")}));
  if (inserted != 1) return std::optional<std::string>(kDuplicateOrRefused);
  return std::optional<std::string>();
}

// Every group gets a public id of its own: its stored id (text or integer),
// or, when it has none, one made from its place in the list. Groups without
// id would otherwise all share "migrated_" and all but the first be lost.
std::string modifier_group_public_id(const Element& e, std::size_t index) {
  if (const std::string* id = e.text("id"); id && !id->empty()) return "migrated_" + *id;
  if (const json::Value* id = e.member("id"); id && id->is_integer())
    return id->kind() == json::Value::Kind::UInt ? fmt::format("migrated_{}", id->as_uint())
                                                 : fmt::format("migrated_{}", id->as_int());
  return fmt::format("migrated_element_{}", index);
}

ElementOutcome import_modifier_group(Connection& c, const Element& e, std::size_t index) {
  const std::string* name = e.text("name");
  if (!name || name->empty()) return std::optional<std::string>("no name");
  const std::int64_t inserted = TRY(conn_execute(c, R"(INSERT OR IGNORE INTO modifier_groups
        (public_id, name, selection_type, is_required, min_selections, max_selections)
        VALUES (?1, ?2, ?3, ?4, ?5, ?6))",
      {modifier_group_public_id(e, index), *name, e.text_or("selection_type", "single"),
       e.flag("is_required", false), e.integer("min_selections").value_or(0),
       e.integer("max_selections").value_or(1)}));
  if (inserted != 1) return std::optional<std::string>(kDuplicateOrRefused);
  const std::int64_t group_id = last_insert_rowid(c);
  const json::Value* modifiers = e.member("modifiers");
  if (!modifiers || !modifiers->is_array()) return std::optional<std::string>();
  for (const json::Value& value : modifiers->as_array()) {
    const Element modifier(value);
    TRY(conn_execute(c,
                     "INSERT INTO modifiers (group_id, name, price_cents, is_default, is_active) "
                     "VALUES (?1, ?2, ?3, ?4, ?5)",
                     {group_id, modifier.text_or("name", ""), modifier.money("price"),
                      modifier.flag("is_default", false), modifier.flag("is_active", true)}));
  }
  return std::optional<std::string>();
}

ElementOutcome import_wait_list_entry(Connection& c, const Element& e, std::size_t) {
  const std::string* name = e.text("customer_name");
  if (!name) name = e.text("name");
  if (!name || name->empty()) return std::optional<std::string>("no customer name");
  TRY(conn_execute(c,
                   "INSERT INTO wait_list (customer_name, phone, party_size, quoted_minutes, notes) "
                   "VALUES (?1, ?2, ?3, ?4, ?5)",
                   {*name, e.text_or("phone", std::nullopt), e.integer("party_size").value_or(1),
                    e.integer("quoted_minutes"), e.text_or("notes", std::nullopt)}));
  return std::optional<std::string>();
}

}  // namespace

Result<void> import_settings_restaurant_data(Connection& c) {
  TRY(run_required(c, kQuarantineTable));
  TRY(import_list(c, "pos_recipes", "recipes", import_recipe));
  TRY(import_list(c, "pos_waste_entries", "waste entries", import_waste_entry));
  TRY(import_list(c, "modifier_groups", "modifier groups", import_modifier_group));
  TRY(import_list(c, "pos_wait_list", "wait-list entries", import_wait_list_entry));
  return {};
}

}  // namespace pos::db
