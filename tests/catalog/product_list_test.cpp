// The product list, its statistics and its facets through the command
// handler, on a real store database seeded with a few hundred products whose
// expected answers are worked out here from the seed itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "catalog/product_list_records.hpp"
#include "catalog_test_support.hpp"

namespace pos::test {
namespace {

using catalog::CategoryCount;
using catalog::InventorySummary;
using catalog::Product;
using catalog::ProductsPage;
using Text = std::optional<std::string>;

// One seeded product. `expiry` and batch dates starting with "@" are days
// from today ("@+3"), anything else is stored as written.
struct Seed {
  std::string barcode, name, category;
  std::int64_t price_cents = 0;
  double price = 0;
  int stock = 0, min_stock = 0;
  Text unit, brand, condition, allergens, season, gender, collection, expiry, batch_expiry;
  std::optional<int> warranty, prep_time, calories;
  bool expiring = false;  // own date or a batch date within seven days, past ones included
};

template <class T, std::size_t N>
const T& pick(const T (&pool)[N], int i) {
  return pool[static_cast<std::size_t>(i) % N];
}

std::vector<Seed> make_seeds(int count) {
  static const char* const kNames[] = {"Milk",  "milk powder", "Bread",    "Green Tea",
                                       "Coffee 50% off", "apple_juice", "Zucchini", "banana"};
  static const char* const kCategories[] = {"Drinks", "drinks", "Food", "General", " Food", "Électro", "Zeta"};
  static const Text kUnits[] = {std::nullopt, "piece", "Piece", " piece ", "kg", "", "pack", "BOX", "dozen"};
  static const Text kBrands[] = {std::nullopt, "", "  ", "Acme"};
  static const Text kConditions[] = {std::nullopt, "Used", "new", "refurbished", "USED "};
  static const Text kAllergens[] = {std::nullopt, "", " ", "nuts"};
  static const Text kSeasons[] = {std::nullopt, "Summer", "summer", "Winter", "", "Summer "};
  static const Text kGenders[] = {std::nullopt, "F", "M"};
  static const Text kCollections[] = {std::nullopt, "C1", "c1"};
  static const Text kExpiries[] = {std::nullopt, "", "garbage", "@-400", "@+3", "@+7", "@+8", "@+30", std::nullopt,
                                   std::nullopt};
  static const bool kExpiring[] = {false, false, false, true, true, true, false, false, false, false};
  static const std::optional<int> kWarranty[] = {std::nullopt, 0, 12};
  static const std::optional<int> kPrep[] = {std::nullopt, 0, 5, -1};
  static const std::optional<int> kCalories[] = {std::nullopt, 0, 250};

  std::vector<Seed> seeds;
  for (int i = 0; i < count; ++i) {
    Seed s;
    char code[8];
    std::snprintf(code, sizeof code, "B%03d", i);
    // A few barcodes are empty or only blanks (each a different length, as
    // the column is unique).
    s.barcode = i % 50 == 7 ? std::string(static_cast<std::size_t>(i / 50), ' ') : code;
    s.name = std::string(pick(kNames, i)) + " #" + std::to_string(i);
    s.category = pick(kCategories, i / 3);
    if (i % 23 == 0) {  // only the older real column is filled
      s.price = 0.5 * (i % 9);
    } else {
      s.price_cents = 50 + (i * 37) % 2000;
      s.price = static_cast<double>(s.price_cents) / 100.0;
    }
    s.stock = i % 13 - 1;
    s.min_stock = i % 7;
    s.unit = pick(kUnits, i);
    s.brand = pick(kBrands, i);
    s.condition = pick(kConditions, i);
    s.allergens = pick(kAllergens, i / 3);
    s.season = pick(kSeasons, i);
    s.gender = pick(kGenders, i / 5);
    s.collection = pick(kCollections, i / 7);
    s.expiry = pick(kExpiries, i);
    s.expiring = pick(kExpiring, i);
    if (i % 20 == 8) s.batch_expiry = "@+3", s.expiring = true;
    if (i % 20 == 18) s.batch_expiry = "@+30";
    if (i % 20 == 9) s.batch_expiry = "";
    s.warranty = pick(kWarranty, i);
    s.prep_time = pick(kPrep, i);
    s.calories = pick(kCalories, i / 2);
    seeds.push_back(std::move(s));
  }
  return seeds;
}

// --- what the seed says each filter selects --------------------------------

std::int64_t unit_price_cents(const Seed& s) {
  return s.price_cents != 0 || s.price == 0 ? s.price_cents : static_cast<std::int64_t>(std::llround(s.price * 100));
}
int half_floor(const Seed& s) { return std::max(1, s.min_stock / 2); }
bool in_stock(const Seed& s) { return s.stock > s.min_stock; }
bool low(const Seed& s) { return s.stock > 0 && s.stock <= s.min_stock && s.stock > half_floor(s); }
bool critical(const Seed& s) { return s.stock > 0 && s.stock <= half_floor(s); }
// Low or critical, except that with a minimum of 0 nothing is low stock.
bool low_stock(const Seed& s) { return s.stock > 0 && s.stock <= s.min_stock; }
bool blank(const Text& t) {
  return !t || std::all_of(t->begin(), t->end(), [](char c) { return c == ' '; });
}
std::string lower(std::string t) {
  for (char& c : t)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return t;
}
bool contains_ci(const std::string& text, const std::string& part) {
  return lower(text).find(lower(part)) != std::string::npos;
}
bool unit_in(const Seed& s, std::initializer_list<const char*> units) {
  const std::string u = lower(s.unit.value_or(""));
  return std::any_of(units.begin(), units.end(), [&](const char* x) { return u == x; });
}

using Selects = std::function<bool(const Seed&)>;

struct FilterCase {
  const char* filters;  // members of the argument object
  Selects selects;
};

std::vector<FilterCase> filter_cases() {
  const Selects all = [](const Seed&) { return true; };
  return {
      {"", all},
      {R"("search":"  milk  ")", [](const Seed& s) { return contains_ci(s.name, "milk") || contains_ci(s.barcode, "milk"); }},
      // "%" and "_" keep their LIKE meaning.
      {R"("search":"50%")", [](const Seed& s) { return contains_ci(s.name, "50") || contains_ci(s.barcode, "50"); }},
      {R"("search":"_")", all},
      {R"("search":"   ","stockFilter":"Low","profileFilter":"bogus")", all},
      {R"("category":"Drinks")", [](const Seed& s) { return s.category == "Drinks"; }},
      {R"("category":" Food ")", [](const Seed& s) { return s.category == "Food"; }},
      {R"("category":"Nothing")", [](const Seed&) { return false; }},
      {R"("stockFilter":"in_stock")", in_stock},
      {R"("stockFilter":"healthy")", in_stock},
      {R"("stockFilter":" low ")", low},
      {R"("stockFilter":"critical")", critical},
      {R"("stockFilter":"low_stock","profileFilter":"low_stock")", low_stock},
      {R"("stockFilter":"out_of_stock")", [](const Seed& s) { return s.stock == 0; }},
      {R"("barcodeState":"with_barcode")", [](const Seed& s) { return !blank(s.barcode); }},
      {R"("barcodeState":"without_barcode")", [](const Seed& s) { return blank(s.barcode); }},
      {R"("profileFilter":"no_barcode")", [](const Seed& s) { return blank(s.barcode); }},
      {R"("profileFilter":"used")",
       [](const Seed& s) { return s.condition && (lower(*s.condition) == "used" || *s.condition == "refurbished"); }},
      {R"("profileFilter":"branded")", [](const Seed& s) { return !blank(s.brand); }},
      {R"("profileFilter":"no_brand")", [](const Seed& s) { return blank(s.brand); }},
      {R"("profileFilter":"expiring")", [](const Seed& s) { return s.expiring; }},
      {R"("profileFilter":"warranty")", [](const Seed& s) { return s.warranty.value_or(0) > 0; }},
      {R"("profileFilter":"weighted")", [](const Seed& s) { return !blank(s.unit) && lower(*s.unit) != "piece"; }},
      {R"("profileFilter":"bulk_pack")", [](const Seed& s) { return unit_in(s, {"pack", "box", "dozen"}); }},
      {R"("profileFilter":"prep_ready")", [](const Seed& s) { return s.prep_time.value_or(0) > 0; }},
      {R"("profileFilter":"no_nutrition")",
       [](const Seed& s) { return s.calories.value_or(0) == 0 && blank(s.allergens); }},
      {R"("profileFilter":"allergen_flagged")", [](const Seed& s) { return !blank(s.allergens); }},
      {R"("season":" Summer ")", [](const Seed& s) { return s.season == "Summer"; }},
      {R"("gender":"F","collection":"c1")", [](const Seed& s) { return s.gender == "F" && s.collection == "c1"; }},
      // Parameters on both sides of fixed conditions keep their numbers.
      {R"("search":"a","category":"Food","stockFilter":"in_stock","barcodeState":"with_barcode","season":"Summer",)"
       R"("gender":"M","collection":"C1")",
       [](const Seed& s) {
         return (contains_ci(s.name, "a") || contains_ci(s.barcode, "a")) && s.category == "Food" && in_stock(s) &&
                !blank(s.barcode) && s.season == "Summer" && s.gender == "M" && s.collection == "C1";
       }},
  };
}

class ProductListTest : public CatalogTest {
 protected:
  void seed(const std::vector<Seed>& seeds) {
    exec("BEGIN");
    {
      auto g = guard();
      for (const Seed& s : seeds) {
        auto done = db::conn_execute(
            *g,
            "INSERT INTO products (barcode, name, price, price_cents, stock_quantity, category, min_stock, unit, brand, "
            "condition, allergens, season, gender, collection, expiry_date, warranty_months, prep_time, calories) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, "
            "CASE WHEN substr(?15, 1, 1) = '@' THEN date('now', substr(?15, 2) || ' day') ELSE ?15 END, "
            "?16, ?17, ?18)",
            {s.barcode, s.name, s.price, s.price_cents, s.stock, s.category, s.min_stock, s.unit, s.brand, s.condition,
             s.allergens, s.season, s.gender, s.collection, s.expiry, s.warranty, s.prep_time, s.calories});
        ASSERT_TRUE(done) << s.name << ": " << done.error().message;
        if (!s.batch_expiry) continue;
        done = db::conn_execute(
            *g,
            "INSERT INTO product_batches (product_barcode, batch_id, expiry_date, quantity) VALUES (?1, 'L1', "
            "CASE WHEN substr(?2, 1, 1) = '@' THEN date('now', substr(?2, 2) || ' day') ELSE ?2 END, 1)",
            {s.barcode, s.batch_expiry});
        ASSERT_TRUE(done) << done.error().message;
      }
    }
    exec("COMMIT");
  }

  template <class T>
  T answer(const std::string& command, const std::string& body) {
    const std::string text = call_text(command, body);
    auto read = json::from_text<T>(text);
    EXPECT_TRUE(read) << command << " " << body << " -> " << text;
    return read.value_or(T{});
  }

  ProductsPage page(const std::string& args) { return answer<ProductsPage>("get_products_page", "{" + args + "}"); }
  std::vector<Product> all_matching(const std::string& args) {
    return answer<std::vector<Product>>("get_all_matching_products", "{" + args + "}");
  }
};

std::string join(const char* head, const std::string& tail) {
  return tail.empty() ? head : std::string(head) + "," + tail;
}

TEST_F(ProductListTest, OneFilterSelectsTheSameProductsInTheListTheTotalsAndTheFacets) {
  const auto seeds = make_seeds(300);
  seed(seeds);
  sign_in("clerk", "cashier");

  for (const auto& c : filter_cases()) {
    SCOPED_TRACE(c.filters);
    std::set<std::string> expected;
    InventorySummary sums;
    std::map<std::string, std::int64_t> facets;
    for (const Seed& s : seeds) {
      if (!c.selects(s)) continue;
      expected.insert(s.name);
      ++sums.total_products;
      sums.in_stock_count += in_stock(s);
      sums.low_stock_count += low(s);
      sums.critical_stock_count += critical(s);
      sums.out_of_stock_count += s.stock == 0;
      sums.total_units += s.stock;
      sums.total_value += static_cast<double>(s.stock * unit_price_cents(s));  // cents until the end
      sums.with_barcode_count += !blank(s.barcode);
      sums.without_barcode_count += blank(s.barcode);
      ++facets[s.category];
    }
    sums.total_value /= 100.0;

    const auto matching = all_matching(c.filters);
    std::set<std::string> names;
    for (const auto& p : matching) names.insert(p.name);
    EXPECT_EQ(names, expected);
    EXPECT_EQ(matching.size(), expected.size());

    const auto first = page(join(R"("offset":0,"limit":5)", c.filters));
    EXPECT_EQ(first.total, static_cast<std::int64_t>(expected.size()));
    EXPECT_EQ(first.products.size(), std::min<std::size_t>(5, expected.size()));

    EXPECT_EQ(answer<InventorySummary>("get_product_catalog_stats", "{" + std::string(c.filters) + "}"), sums);

    const auto facet_list =
        answer<std::vector<CategoryCount>>("get_product_category_facets", "{" + std::string(c.filters) + "}");
    std::map<std::string, std::int64_t> facet_map;
    for (const auto& f : facet_list) facet_map[f.category] = f.count;
    EXPECT_EQ(facet_map, facets);
    EXPECT_TRUE(std::is_sorted(facet_list.begin(), facet_list.end(),
                               [](const auto& a, const auto& b) { return lower(a.category) < lower(b.category); }));
  }
}

TEST_F(ProductListTest, SortsByAFixedSetOfKeysAndOnlyExactAscIsAscending) {
  const auto seeds = make_seeds(200);
  seed(seeds);
  // Rows whose cents column was never filled sort by their real price.
  exec("UPDATE products SET price = 99.99, price_cents = 0 WHERE name = 'Milk #0'");
  sign_in("clerk", "cashier");

  using Key = std::function<std::string(const Product&)>;
  auto padded = [](std::int64_t n) {
    char out[32];
    std::snprintf(out, sizeof out, "%020lld", static_cast<long long>(n + 1'000'000));
    return std::string(out);
  };
  const Key by_name = [](const Product& p) { return p.name; };
  const Key by_price = [&](const Product& p) { return padded(std::llround(p.price * 100)); };
  const Key by_barcode = [](const Product& p) { return p.barcode; };
  const Key by_category = [](const Product& p) { return p.category; };
  const Key by_stock = [&](const Product& p) { return padded(p.stock_quantity); };
  struct Case {
    const char* sort;
    Key key;
    bool ascending;
  };
  for (const Case& c : {
           Case{"", by_name, true},
           Case{R"("sortField":null,"sortDir":null)", by_name, true},
           Case{R"("sortDir":"asc")", by_name, true},
           Case{R"("sortDir":"ASC")", by_name, false},
           Case{R"("sortDir":"desc")", by_name, false},
           Case{R"("sortDir":"")", by_name, false},
           Case{R"("sortField":"price","sortDir":"asc")", by_price, true},
           Case{R"("sortField":"price","sortDir":"desc")", by_price, false},
           Case{R"("sortField":"PRICE","sortDir":"asc")", by_name, true},
           Case{R"("sortField":"description","sortDir":"asc")", by_name, true},
           Case{R"("sortField":"name; DROP TABLE products","sortDir":"asc")", by_name, true},
           Case{R"("sortField":"barcode","sortDir":"asc")", by_barcode, true},
           Case{R"("sortField":"category","sortDir":"desc")", by_category, false},
           Case{R"("sortField":"stock_quantity","sortDir":"asc")", by_stock, true},
       }) {
    SCOPED_TRACE(c.sort);
    const auto rows = all_matching(c.sort);
    ASSERT_EQ(rows.size(), seeds.size());
    std::vector<std::string> keys;
    for (const auto& p : rows) keys.push_back(c.key(p));
    if (c.ascending)
      EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    else
      EXPECT_TRUE(std::is_sorted(keys.rbegin(), keys.rend()));
  }
  EXPECT_EQ(all_matching(R"("sortField":"price","sortDir":"asc")").back().name, "Milk #0");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM products"), 200);

  // A page is the same slice of the bulk read with the same filters and sort
  // (names and barcodes are unique, so the order is fully defined).
  const auto bulk = all_matching(R"("search":"a","sortField":"barcode","sortDir":"desc")");
  const auto slice = page(R"("offset":10,"limit":7,"search":"a","sortField":"barcode","sortDir":"desc")");
  ASSERT_EQ(slice.products.size(), 7u);
  EXPECT_EQ(slice.total, static_cast<std::int64_t>(bulk.size()));
  EXPECT_TRUE(std::equal(slice.products.begin(), slice.products.end(), bulk.begin() + 10));
}

TEST_F(ProductListTest, LimitAndOffsetReachTheDatabaseUnchanged) {
  seed(make_seeds(40));
  sign_in("clerk", "cashier");
  const auto bulk = all_matching("");
  ASSERT_EQ(bulk.size(), 40u);

  struct Case {
    const char* window;
    std::size_t from, count;
  };
  for (const Case& c : {
           Case{R"("offset":0,"limit":0)", 0, 0},
           Case{R"("offset":100,"limit":10)", 40, 0},
           Case{R"("offset":35,"limit":-1)", 35, 5},
           Case{R"("offset":-5,"limit":3)", 0, 3},
           Case{R"("offset":38,"limit":10)", 38, 2},
       }) {
    SCOPED_TRACE(c.window);
    const auto p = page(c.window);
    EXPECT_EQ(p.total, 40);
    ASSERT_EQ(p.products.size(), c.count);
    EXPECT_TRUE(std::equal(p.products.begin(), p.products.end(), bulk.begin() + static_cast<long>(c.from)));
  }

  EXPECT_EQ(call_text("get_all_matching_products", R"({"category":"Nothing"})"), "[]");
  EXPECT_EQ(call_text("get_products_page", R"({"offset":0,"limit":10,"category":"Nothing"})"),
            R"({"products":[],"total":0})");
}

TEST_F(ProductListTest, ArgumentsAreCheckedBeforeTheSessionAndTheSessionBeforeAnyRead) {
  insert_product("111", "Tea", 150);
  for (const char* command : {"get_products_page", "get_all_matching_products", "get_product_catalog_stats",
                              "get_product_category_facets", "get_product_counts"}) {
    const std::string body = std::string(command) == "get_products_page" ? R"({"offset":0,"limit":1})" : "{}";
    EXPECT_EQ(call_text(command, body), "ERR: Authentication required") << command;
  }
  struct Case {
    const char* body;
    const char* failure_start;
  };
  for (const Case& c : {
           Case{R"({"offset":0})",
                "ERR: invalid args `limit` for command `get_products_page`: command get_products_page missing "
                "required key limit"},
           Case{R"({"offset":1.5,"limit":1})", "ERR: invalid args `offset` for command `get_products_page`: "},
           Case{R"({"offset":0,"limit":1e2})", "ERR: invalid args `limit` for command `get_products_page`: "},
           Case{R"({"offset":0,"limit":1,"search":5})", "ERR: invalid args `search` for command `get_products_page`: "},
           Case{R"({"offset":0,"limit":1,"sortDir":true})",
                "ERR: invalid args `sortDir` for command `get_products_page`: "},
       }) {
    const std::string text = call_text("get_products_page", c.body);
    EXPECT_EQ(text.rfind(c.failure_start, 0), 0u) << c.body << " -> " << text;
  }

  sign_in("gone", "cashier", false);
  EXPECT_EQ(call_text("get_product_counts"), "ERR: Inactive user cannot perform this action");
  sign_in("clerk", "cashier");
  EXPECT_EQ(call_text("get_products_page", R"({"offset":0,"limit":1,"search":"' OR 1=1 --"})"),
            R"({"products":[],"total":0})");
}

TEST_F(ProductListTest, StatisticsCountStockClassesAndValueStockAtSellingPrice) {
  sign_in("clerk", "cashier");
  const InventorySummary empty{};
  EXPECT_EQ(answer<InventorySummary>("get_product_catalog_stats", "{}"), empty);
  EXPECT_EQ(call_text("get_product_counts"), R"({"out_of_stock":0,"total":0})");

  insert_product("A", "Full", 250, 10, "General", 5);
  insert_product("B", "Empty", 300, 0, "General", 5);
  insert_product("C", "Short", 100, 2, "General", 5);
  auto three = answer<InventorySummary>("get_product_catalog_stats", "{}");
  EXPECT_EQ(three, (InventorySummary{.total_products = 3,
                                     .in_stock_count = 1,
                                     .low_stock_count = 0,
                                     .critical_stock_count = 1,
                                     .out_of_stock_count = 1,
                                     .total_units = 12,
                                     .total_value = 27.0,
                                     .with_barcode_count = 3,
                                     .without_barcode_count = 0}));

  // An older row priced only in the real column counts at that price; a
  // minimum of 0 makes a stock of 1 both in stock and critical; blanks are no
  // barcode; a negative stock is in no class and lowers units and value.
  exec("INSERT INTO products (barcode, name, price, price_cents, stock_quantity, category, min_stock) VALUES "
       "('   ', 'Old', 1.99, 0, 1, 'General', 0), ('D', 'Owed', 5, 500, -3, 'General', 5)");
  auto more = answer<InventorySummary>("get_product_catalog_stats", "{}");
  EXPECT_EQ(more.total_products, 5);
  EXPECT_EQ(more.in_stock_count, 2);
  EXPECT_EQ(more.critical_stock_count, 2);
  EXPECT_EQ(more.out_of_stock_count, 1);
  EXPECT_EQ(more.total_units, 10);
  EXPECT_DOUBLE_EQ(more.total_value, 27.0 + 1.99 - 15.0);
  EXPECT_EQ(more.without_barcode_count, 1);
  EXPECT_EQ(call_text("get_product_counts"), R"({"out_of_stock":1,"total":5})");

  auto out = answer<InventorySummary>("get_product_catalog_stats", R"({"stockFilter":"out_of_stock"})");
  EXPECT_EQ(out.total_products, 1);
  EXPECT_EQ(out.out_of_stock_count, 1);
  EXPECT_EQ(out.total_units, 0);
  EXPECT_EQ(out.total_value, 0.0);
}

TEST_F(ProductListTest, FacetsGroupTheStoredCategoryTextAsItIs) {
  sign_in("clerk", "cashier");
  EXPECT_EQ(call_text("get_product_category_facets"), "[]");
  insert_product("1", "Cola", 100, 0, "Drinks");
  insert_product("2", "Juice", 100, 4, "drinks");
  insert_product("3", "Bread", 100, 0, "bakery");
  insert_product("4", "Cake", 100, 9, "bakery");
  insert_product("5", "Misc", 100, 9, "");
  insert_product("6", "Apple", 100, 9, "Zeta");

  const auto facets = answer<std::vector<CategoryCount>>("get_product_category_facets", "{}");
  ASSERT_EQ(facets.size(), 5u);
  EXPECT_EQ(facets[0], (CategoryCount{"", 1}));
  EXPECT_EQ(facets[1], (CategoryCount{"bakery", 2}));
  EXPECT_EQ(lower(facets[2].category), "drinks");
  EXPECT_EQ(lower(facets[3].category), "drinks");
  EXPECT_EQ(facets[2].count + facets[3].count, 2);
  EXPECT_EQ(facets[4], (CategoryCount{"Zeta", 1}));

  EXPECT_EQ(answer<std::vector<CategoryCount>>("get_product_category_facets", R"({"stockFilter":"out_of_stock"})"),
            (std::vector<CategoryCount>{{"bakery", 1}, {"Drinks", 1}}));
  EXPECT_EQ(answer<std::vector<CategoryCount>>("get_product_category_facets", R"({"category":"Drinks"})"),
            (std::vector<CategoryCount>{{"Drinks", 1}}));
}

TEST(ProductListRecords, WriteTheirKeysInDeclaredOrder) {
  InventorySummary s{.total_products = 1, .total_value = 0.0};
  EXPECT_EQ(json::to_text(s),
            R"({"total_products":1,"in_stock_count":0,"low_stock_count":0,"critical_stock_count":0,)"
            R"("out_of_stock_count":0,"total_units":0,"total_value":0.0,"with_barcode_count":0,)"
            R"("without_barcode_count":0})");
  s.total_value = std::nan("");
  EXPECT_NE(json::to_text(s).find(R"("total_value":null,)"), std::string::npos);
  EXPECT_EQ(json::to_text(CategoryCount{"Tea", 3}), R"({"category":"Tea","count":3})");
  EXPECT_EQ(json::to_text(catalog::ProductCounts{4, 1}), R"({"total":4,"out_of_stock":1})");
  EXPECT_EQ(json::to_text(ProductsPage{{}, 7}), R"({"products":[],"total":7})");
}

}  // namespace
}  // namespace pos::test
