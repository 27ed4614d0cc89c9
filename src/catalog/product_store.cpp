#include "catalog/product_store.hpp"

#include <array>
#include <unordered_set>
#include <utility>

#include "catalog/compact_barcode_store.hpp"
#include "catalog/product_row.hpp"
#include "db/db_error.hpp"
#include "db/schema_probe.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "db/value_helpers.hpp"
#include "phone/handset_guards.hpp"

namespace pos::catalog {
namespace {

// The two one-product reads, run on every scan.
constexpr std::string_view kSelectByBarcode = POS_PRODUCT_SELECT_SQL "FROM products WHERE barcode=?1";
constexpr std::string_view kSelectById = POS_PRODUCT_SELECT_SQL "FROM products WHERE id=?1";

// The columns that add and update write, in parameter order; add writes
// `requires_serial` after them, update never does.
constexpr std::array<std::string_view, 49> kWrittenColumns = {
    "barcode", "name", "price", "price_cents", "cost_price", "cost_price_cents", "stock_quantity", "category",
    "min_stock", "image_url", "supplier_id", "description", "unit", "brand", "warranty_months", "condition",
    "prep_time", "calories", "allergens", "dietary_tags", "weight_config_json", "expiry_date", "batch_id", "plu",
    "sold_by_weight", "tax_rate_id", "pack_size", "case_quantity", "case_price", "bottle_deposit", "season",
    "gender", "style", "fit", "fabric", "collection", "care_instructions", "age_category", "wholesale_price_cents",
    "dosage", "requires_prescription", "is_controlled", "dci_code", "dci_name", "therapeutic_class", "dosage_form",
    "dosage_value", "dosage_unit", "product_type",
};

const std::string& insert_sql() {
  static const std::string sql = [] {
    std::string columns;
    std::string params;
    for (std::size_t i = 0; i < kWrittenColumns.size(); ++i) {
      columns += std::string(kWrittenColumns[i]) + ", ";
      params += "?" + std::to_string(i + 1) + ", ";
    }
    return "INSERT INTO products (" + columns + "requires_serial) VALUES (" + params + "?50)";
  }();
  return sql;
}

// "UPDATE products SET barcode=?1, ..., product_type=?49 WHERE "; the caller
// adds "id=?50" or "barcode=?50".
std::string update_sql_prefix() {
  std::string sql = "UPDATE products SET ";
  for (std::size_t i = 0; i < kWrittenColumns.size(); ++i) {
    if (i > 0) sql += ", ";
    sql += std::string(kWrittenColumns[i]) + "=?" + std::to_string(i + 1);
  }
  return sql + " WHERE ";
}

struct WrittenCents {
  std::int64_t price;
  std::optional<std::int64_t> cost;
};

WrittenCents cents_of(const Product& p) {
  WrittenCents cents{db::amount_to_cents(p.price), std::nullopt};
  if (p.cost_price) cents.cost = db::amount_to_cents(*p.cost_price);
  return cents;
}

// The values of kWrittenColumns. The Params view `p` and `cents`, which must
// outlive the statement's bind.
std::vector<db::Param> written_values(const Product& p, const WrittenCents& cents) {
  return {p.barcode, p.name, p.price, cents.price, p.cost_price, cents.cost, p.stock_quantity, p.category,
          p.min_stock, p.image_url, p.supplier_id, p.description, p.unit, p.brand, p.warranty_months, p.condition,
          p.prep_time, p.calories, p.allergens, p.dietary_tags, p.weight_config_json, p.expiry_date, p.batch_id,
          p.plu, p.sold_by_weight, p.tax_rate_id, p.pack_size, p.case_quantity, p.case_price, p.bottle_deposit,
          p.season, p.gender, p.style, p.fit, p.fabric, p.collection, p.care_instructions, p.age_category,
          p.wholesale_price_cents, p.dosage, p.requires_prescription, p.is_controlled, p.dci_code, p.dci_name,
          p.therapeutic_class, p.dosage_form, p.dosage_value, p.dosage_unit, p.product_type};
}

Result<bool> barcode_taken(db::Connection& c, const std::string& barcode, std::optional<std::int64_t> other_than) {
  auto found = other_than
                   ? TRY(db::query_optional_row(c, "SELECT id FROM products WHERE barcode = ?1 AND id != ?2",
                                                {barcode, *other_than}, db::read_int64))
                   : TRY(db::query_optional_row(c, "SELECT id FROM products WHERE barcode = ?1", {barcode},
                                                db::read_int64));
  return found.has_value();
}

// What deleting a product does to the rows that name it. Enforcement is off
// during the delete (sale lines refer to the product without a delete rule,
// so an enforced delete of a product that ever sold would be refused), so the
// schema's own rules for the product's rows are carried out here, in one
// transaction; history rows (sale lines, purchase-order lines, cost layers,
// sold voucher codes, loyalty rewards) keep their reference.
enum class KeyedBy { Barcode, Id };
struct DeleteRule {
  std::string_view table;
  KeyedBy key;
  std::string_view sql;  // ?1 is the product's barcode or id
};
constexpr DeleteRule kDeleteRules[] = {
    {"product_variants", KeyedBy::Barcode, "DELETE FROM product_variants WHERE product_barcode = ?1"},
    {"product_batches", KeyedBy::Barcode, "DELETE FROM product_batches WHERE product_barcode = ?1"},
    {"bookstore_catalog_profiles", KeyedBy::Barcode,
     "DELETE FROM bookstore_catalog_profiles WHERE product_barcode = ?1"},
    {"bookstore_school_list_items", KeyedBy::Barcode,
     "UPDATE bookstore_school_list_items SET product_barcode = NULL WHERE product_barcode = ?1"},
    {"bookstore_special_orders", KeyedBy::Barcode,
     "UPDATE bookstore_special_orders SET product_barcode = NULL WHERE product_barcode = ?1"},
    {"product_barcode_aliases", KeyedBy::Id, "DELETE FROM product_barcode_aliases WHERE product_id = ?1"},
    // A sold code is part of its sale; the rest go with the product.
    {"voucher_codes", KeyedBy::Id,
     "DELETE FROM voucher_codes WHERE product_id = ?1 AND status != 'sold' AND sold_sale_id IS NULL"},
    // An import batch stays while a kept (sold) code still names it.
    {"voucher_batches", KeyedBy::Id,
     "DELETE FROM voucher_batches WHERE product_id = ?1 AND id NOT IN "
     "(SELECT batch_id FROM voucher_codes WHERE product_id = ?1 AND batch_id IS NOT NULL)"},
    {"restaurant_order_items", KeyedBy::Id,
     "UPDATE restaurant_order_items SET product_id = NULL WHERE product_id = ?1"},
};

Result<void> delete_product_rows(db::Connection& c, std::int64_t id, std::string_view barcode) {
  auto tx = TRY(db::Transaction::immediate(c));
  for (const DeleteRule& rule : kDeleteRules) {
    if (!TRY(db::table_exists(c, rule.table))) continue;
    if (rule.key == KeyedBy::Barcode) {
      TRY(db::conn_execute(c, rule.sql, {barcode}));
    } else {
      TRY(db::conn_execute(c, rule.sql, {id}));
    }
  }
  TRY(db::conn_execute(c, "DELETE FROM products WHERE id = ?1", {id}));
  return tx.commit();
}

// Switches foreign-key enforcement back on when it goes out of scope, so no
// path leaves the shared connection unenforced. SQLite ignores the pragma
// inside a transaction: the delete's transaction must end first.
class ForeignKeysOff {
 public:
  static Result<void> switch_off(db::Connection& c) {
    TRY(db::conn_execute_batch(c, "PRAGMA foreign_keys = OFF"));
    return {};
  }
  explicit ForeignKeysOff(db::Connection& c) : connection_(&c) {}
  ForeignKeysOff(const ForeignKeysOff&) = delete;
  ForeignKeysOff& operator=(const ForeignKeysOff&) = delete;
  ~ForeignKeysOff() { (void)switch_on(); }

  Result<void> switch_on() {
    db::Connection* c = std::exchange(connection_, nullptr);
    if (c == nullptr) return {};
    return db::conn_execute_batch(*c, "PRAGMA foreign_keys = ON");
  }

 private:
  db::Connection* connection_;
};

}  // namespace

Result<std::optional<Product>> db_get_product_by_id(db::Connection& connection, std::int64_t id) {
  return db::query_optional_row(connection, kSelectById, {id},
                                read_product_list_row);
}

Result<std::optional<Product>> db_get_product_by_id(db::Database& db, std::int64_t id) {
  auto guard = TRY(db.conn());
  return db_get_product_by_id(*guard, id);
}

Result<std::optional<Product>> db_get_product(db::Connection& connection, std::string_view barcode) {
  auto direct = TRY(db::query_optional_row(connection, kSelectByBarcode, {barcode}, read_product_list_row));
  if (direct) return direct;
  auto alias_owner = TRY(find_product_id_by_compact_barcode(connection, barcode));
  if (!alias_owner) return std::optional<Product>();
  return db_get_product_by_id(connection, *alias_owner);
}

Result<std::optional<Product>> db_get_product(db::Database& db, std::string_view barcode) {
  auto guard = TRY(db.conn());
  return db_get_product(*guard, barcode);
}

Result<std::int64_t> db_add_product(db::Database& db, const Product& product) {
  auto guard = TRY(db.conn());
  db::Connection& c = *guard;
  if (TRY(barcode_taken(c, product.barcode, std::nullopt)))
    return std::unexpected(db::invalid_parameter_error(kDuplicateBarcodeMessage));
  // A barcode that a live phone registration names is one handset; a new
  // product row for it may not claim more than one unit either.
  TRY(phone::guard_handset_quantity(c, product.barcode, product.stock_quantity));
  const WrittenCents cents = cents_of(product);
  const std::int32_t requires_serial = product.requires_serial.value_or(0);
  auto params = written_values(product, cents);
  params.emplace_back(requires_serial);
  TRY(db::conn_execute(c, insert_sql(), std::span<const db::Param>(params)));
  return db::last_insert_rowid(c);
}

Result<void> db_update_product(db::Database& db, const Product& product) {
  auto guard = TRY(db.conn());
  db::Connection& c = *guard;
  if (product.id && TRY(barcode_taken(c, product.barcode, product.id)))
    return std::unexpected(db::invalid_parameter_error(kDuplicateBarcodeMessage));
  const WrittenCents cents = cents_of(product);
  TRY(phone::guard_handset_quantity(c, product.barcode, product.stock_quantity));
  auto params = written_values(product, cents);
  std::string sql = update_sql_prefix();
  if (product.id) {
    sql += "id=?50";
    params.emplace_back(*product.id);
  } else {
    sql += "barcode=?50";
    params.emplace_back(product.barcode);
  }
  const std::int64_t changed = TRY(db::conn_execute(c, sql, std::span<const db::Param>(params)));
  if (changed != 1) return std::unexpected(db::invalid_parameter_error("Product '" + product.barcode + "' not found"));
  return {};
}

Result<void> db_delete_product(db::Database& db, std::string_view barcode) {
  auto guard = TRY(db.conn());
  db::Connection& c = *guard;
  auto id = TRY(db::query_optional_row(c, "SELECT id FROM products WHERE barcode = ?1", {barcode}, db::read_int64));
  if (!id) return {};
  TRY(ForeignKeysOff::switch_off(c));
  ForeignKeysOff enforcement(c);
  auto deleted = delete_product_rows(c, *id, barcode);
  // A connection left without enforcement is the worse fault: report it first.
  TRY(enforcement.switch_on());
  return deleted;
}

Result<std::vector<Product>> db_get_all_products(db::Database& db) {
  auto guard = TRY(db.conn());
  return db::query_rows(*guard, std::string(kProductSelectSql) + "FROM products ORDER BY name", {},
                        read_product_list_row);
}

Result<std::vector<Product>> db_get_products_by_barcodes(db::Database& db, const std::vector<std::string>& barcodes) {
  std::vector<Product> products;
  if (barcodes.empty()) return products;
  auto guard = TRY(db.conn());
  db::Connection& c = *guard;

  // Every barcode is one bound parameter of one statement.
  std::string sql = std::string(kProductSelectSql) + "FROM products WHERE barcode IN (";
  std::vector<db::Param> params;
  params.reserve(barcodes.size());
  for (std::size_t i = 0; i < barcodes.size(); ++i) {
    sql += i == 0 ? "?" : ",?";
    params.emplace_back(barcodes[i]);
  }
  sql += ")";
  TRY(db::for_each_row(c, sql, std::span<const db::Param>(params), [&](const db::Row& row) -> Result<void> {
    products.push_back(TRY(read_product_list_row(row)));
    return {};
  }));

  std::unordered_set<std::string_view> found_barcodes;
  std::unordered_set<std::int64_t> taken_ids;
  for (const Product& p : products) {
    found_barcodes.insert(p.barcode);
    taken_ids.insert(p.id.value_or(0));
  }
  std::vector<std::int64_t> alias_ids;
  for (const std::string& barcode : barcodes) {
    if (found_barcodes.contains(barcode)) continue;
    auto id = TRY(find_product_id_by_compact_barcode(c, barcode));
    if (id && taken_ids.insert(*id).second) alias_ids.push_back(*id);
  }
  // The alias products are read under the same lock, so the list is one
  // state of the table.
  for (std::int64_t id : alias_ids)
    if (auto product = TRY(db_get_product_by_id(c, id))) products.push_back(std::move(*product));
  return products;
}

}  // namespace pos::catalog
