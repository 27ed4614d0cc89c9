// The catalogue search over a small shelf of books: words and accents, ISBNs
// first, the classification filters, the bounds on words and pages.
#include <algorithm>
#include <vector>

#include "rentals/bookstore_search.hpp"
#include "rentals_test_support.hpp"

namespace pos::test {
namespace {

class CatalogSearchTest : public RentalsTest {
 protected:
  void SetUp() override {
    RentalsTest::SetUp();
    struct Book {
      const char* barcode;
      const char* name;
      const char* title_fr;
      const char* isbn13;
      const char* grade;
      const char* keywords;
    };
    const std::vector<Book> shelf = {
        {"B01", "Histoire 5e", "Histoire de l'Algérie", "9780306406157", "5e", nullptr},
        {"B02", "histoire illustrée", "Histoire histoire histoire", nullptr, "5E", "9780306406157 histoire"},
        {"B03", "Géographie 5e", "Géographie du monde", nullptr, "5eme", nullptr},
        {"B04", "Le cahier de l'élève", "Cahier de l'Élève", nullptr, "4e", nullptr},
        {"B05", "Mathématiques", "Maths pour tous", nullptr, "3e", "exos 2024"},
        {"B06", "Twelve words", "Douze", nullptr, "2e", "wa wb wc wd we wf wg wh wi wj wk wl"},
        {"B07", "Long word", "Mot long", nullptr, "1e", nullptr},
        {"B08", "abc", "Sciences", nullptr, "6e", nullptr},
        {"B09", "ABD", "Physique", nullptr, "6e", nullptr},
    };
    for (const auto& b : shelf) {
      exec(std::string("INSERT INTO products (barcode, name, price, price_cents, stock_quantity, category) VALUES ('") +
           b.barcode + "', '" + escape(b.name) + "', 12.5, 0, 3, 'Books')");
      exec(std::string("INSERT INTO bookstore_catalog_profiles (product_barcode, title_fr, isbn13, grade, keywords) VALUES ('") +
           b.barcode + "', '" + escape(b.title_fr) + "', " + text_or_null(b.isbn13) + ", '" + b.grade + "', " +
           text_or_null(b.keywords) + ")");
    }
    exec("UPDATE bookstore_catalog_profiles SET keywords = '" + std::string(64, 'q') + std::string(16, 'r') +
         "' WHERE product_barcode = 'B07'");
    // Twenty more plain books, so pages and totals have something to count.
    for (int i = 10; i < 30; ++i) {
      const auto code = "B" + std::to_string(i);
      exec("INSERT INTO products (barcode, name, price, price_cents, stock_quantity) VALUES ('" + code + "', 'Roman " +
           std::to_string(i) + "', 5, 500, 1)");
      exec("INSERT INTO bookstore_catalog_profiles (product_barcode, title_fr) VALUES ('" + code + "', 'Roman')");
    }
    // A product without a profile, and a profile whose product went away
    // with the keys switched off.
    add_product("NOPROFILE", 1, 0, "Histoire sans profil");
    exec("INSERT INTO products (barcode, name, price) VALUES ('GONE', 'Histoire perdue', 1);"
         "INSERT INTO bookstore_catalog_profiles (product_barcode, title_fr) VALUES ('GONE', 'Histoire perdue');"
         "PRAGMA foreign_keys = OFF; DELETE FROM products WHERE barcode = 'GONE'; PRAGMA foreign_keys = ON;");
  }

  static std::string escape(const std::string& s) {
    std::string out;
    for (char c : s) {
      out += c;
      if (c == '\'') out += '\'';
    }
    return out;
  }
  static std::string text_or_null(const char* s) { return s ? "'" + std::string(s) + "'" : "NULL"; }

  // "total: barcodes in order".
  std::string search(const std::string& args) {
    auto answer = call_text("bookstore_search_catalog", "{" + args + (args.empty() ? "" : ",") + R"("offset":0,"limit":200})");
    return summary(answer);
  }
  std::string summary(const std::string& answer) {
    auto parsed = json::parse_json_value_text(answer);
    if (!parsed || !parsed->is_object()) return answer;
    std::string out = std::to_string(parsed->get("total")->get_i64().value_or(-1)) + ":";
    for (const auto& item : parsed->get("items")->as_array()) out += " " + *item.get("product_barcode")->get_string();
    return out;
  }
};

TEST_F(CatalogSearchTest, FreeTextFiltersAndOrder) {
  const std::string all_thirty = search("");
  EXPECT_EQ(all_thirty.substr(0, 32), "29: B08 B09 B03 B01 B02 B04 B07 ");
  struct Case {
    std::string args;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {R"("query":"histoire")", "2: B02 B01"},
      {R"("query":"HISTOIRE","grade":" 5e ")", "2: B02 B01"},
      {R"("query":"histoire","grade":"   ")", "2: B02 B01"},
      {R"("grade":"5e")", "2: B01 B02"},
      {R"("query":"eleve")", "1: B04"},
      {R"("query":"ÉLÈVE cahier")", "1: B04"},
      {R"("query":"geo")", "1: B03"},
      // An ISBN typed loosely: the exact owner before the better text match.
      {R"("query":"978-0-306 40615-7")", "2: B01 B02"},
      // Only single characters: as if no query was given.
      {R"("query":"a b c","limit":1)", "29: B08"},
      {R"("query":"ab")", "2: B08 B09"},
      {R"("query":"wa wb wc wd we wf wg wh wi wj wk wl zz")", "1: B06"},
      {R"("query":"wa wb wc wd we wf wg wh wi wj wk zz")", "0:"},
      {R"("query":")" + std::string(64, 'q') + std::string(16, 's') + "\"", "1: B07"},
      {R"("query":"exos")", "1: B05"},
      {R"("query":"exos 2024")", "0:"},
      {R"("query":"l\"histoire")", "2: B02 B01"},
      {R"("query":"\"*) - ( a \"","limit":1)", "29: B08"},
      {R"("query":"perdue")", "0:"},
      {R"("query":"sans profil")", "0:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    auto args = c.args;
    std::string limit = "200";
    if (const auto at = args.find(R"(,"limit":1)"); at != std::string::npos) {
      args.erase(at);
      limit = "1";
    }
    EXPECT_EQ(summary(call_text("bookstore_search_catalog", "{" + args + R"(,"offset":0,"limit":)" + limit + "}")),
              c.expected);
  }
}

TEST_F(CatalogSearchTest, PagesAreClampedAndCardsCarryTheProduct) {
  const auto page = [&](const std::string& offset, const std::string& limit) {
    return summary(call_text("bookstore_search_catalog", R"({"offset":)" + offset + R"(,"limit":)" + limit + "}"));
  };
  EXPECT_EQ(page("0", "0"), "29: B08");
  EXPECT_EQ(page("-5", "1"), "29: B08");
  EXPECT_EQ(page("1", "2"), "29: B09 B03");
  EXPECT_EQ(page("29", "10"), "29:");
  const auto everything = page("0", "500");
  EXPECT_EQ(std::count(everything.begin(), everything.end(), 'B'), 29);
  const auto card = call_text("bookstore_search_catalog", R"({"query":"algerie","offset":0,"limit":5})");
  EXPECT_EQ(card.substr(0, card.find(R"("profile")")),
            R"({"items":[{"product_barcode":"B01","product_name":"Histoire 5e","price_cents":1250,)"
            R"("stock_quantity":3,"category":"Books","image_url":null,)");
  EXPECT_NE(card.find(R"("profile":{"product_barcode":"B01","isbn10":null,"isbn13":"9780306406157")"), std::string::npos);
  EXPECT_EQ(call_text("bookstore_search_catalog", R"({"offset":0})"),
            "ERR: invalid args `limit` for command `bookstore_search_catalog`: command bookstore_search_catalog missing "
            "required key limit");
  EXPECT_EQ(rentals::catalog_prefix_term("l\"eau"), "\"l\"\"eau\"*");
  EXPECT_EQ(rentals::catalog_query_tokens("l'élève, 5e-année"),
            (std::vector<std::string>{"l", "élève", "5e", "année"}));
}

}  // namespace
}  // namespace pos::test
