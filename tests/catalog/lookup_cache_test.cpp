// The barcode lookup's caches over a real store database, with the product
// databases stood in for on loopback and the memory map on a pinned clock;
// and the two commands through the dispatcher.
#include <gtest/gtest.h>

#include "catalog/barcode_catalog_lookup.hpp"
#include "catalog/barcode_catalog_store.hpp"
#include "catalog_test_support.hpp"
#include "lookup_fake_http.hpp"

namespace pos::test {
namespace {

using namespace pos::catalog;
using namespace std::chrono_literals;
using Reply = FakeHttpServer::Reply;

constexpr const char* kCode = "4006381333931";
const std::string kFactsPath = std::string("/off/api/v2/product/") + kCode + ".json";

TEST(BarcodeMemoryCacheTest, FreshUpToItsLimitSweptOnlyAboveItsSize) {
  auto now = std::chrono::steady_clock::time_point{};
  BarcodeMemoryCache cache([&] { return now; });
  auto found = not_found_result("f");
  found.name = "N";
  found.found = true;
  cache.put("f", found);
  cache.put("m", not_found_result("m"));
  now += 1800s;
  EXPECT_TRUE(cache.get("m"));  // at the limit still fresh
  now += 1s;
  EXPECT_FALSE(cache.get("m"));
  now = std::chrono::steady_clock::time_point{} + 86400s;
  EXPECT_EQ(cache.get("f"), found);
  now += 1s;
  EXPECT_FALSE(cache.get("f"));

  BarcodeMemoryCache big([&] { return now; });
  for (int i = 0; i < 600; ++i) {
    auto result = not_found_result(std::to_string(i));
    result.found = i % 2 == 0;
    big.put(std::to_string(i), result);
  }
  EXPECT_EQ(big.size(), 600u);  // nothing had expired
  now += 1801s;
  big.put("new", not_found_result("new"));
  EXPECT_EQ(big.size(), 301u);  // the 300 expired not-found entries went
}

class BarcodeCatalog : public CatalogTest {
 protected:
  void SetUp() override {
    CatalogTest::SetUp();
    for (const auto& [service, prefix] : std::initializer_list<std::pair<std::string, std::string>>{
             {"open_library", "/ol"}, {"open_food_facts", "/off"}, {"open_products_facts", "/opf"},
             {"open_beauty_facts", "/obf"}, {"open_pet_food_facts", "/opff"}, {"wikidata", "/wd"},
             {"musicbrainz", "/mb"}, {"cover_art_archive", "/caa"}})
      set_setting("barcode_lookup_" + service + "_base_url", server_.url(prefix));
    environment_.memory = &memory_;
  }

  void set_setting(const std::string& key, const std::string& value) {
    auto g = guard();
    ASSERT_TRUE(db::conn_execute(*g, "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)", {key, value}));
  }

  BarcodeLookupResult lookup(const std::string& code) {
    return lookup_barcode_catalog_cached(code, std::nullopt, db_.get(), environment_);
  }

  void route_found(const std::string& name) {
    server_.route(kFactsPath, Reply{.body = R"({"status":1,"product":{"product_name":")" + name + R"("}})"});
  }

  std::string row_of(const std::string& code) {
    auto g = guard();
    auto row = db::query_optional_row(*g, "SELECT found || '|' || COALESCE(name, '-') || '|' || hit_count || '|' || "
                                           "fetched_at FROM barcode_catalog WHERE barcode = ?1",
                                      {code}, db::read_text);
    return row && *row ? **row : "none";
  }

  std::chrono::steady_clock::time_point now_{};
  BarcodeMemoryCache memory_{[this] { return now_; }};
  FakeHttpServer server_;
  CatalogLookupEnvironment environment_;
};

TEST_F(BarcodeCatalog, AMissIsServedFromMemoryThenFromTheTableThenAskedAgain) {
  const auto first = lookup(" 4006381333931\n");
  EXPECT_FALSE(first.found);
  EXPECT_EQ(first.barcode, kCode);
  const auto asked = server_.count();
  EXPECT_GT(asked, 0u);
  EXPECT_EQ(scalar_int("SELECT found * 10 + hit_count FROM barcode_catalog WHERE barcode = '4006381333931'"), 0);

  EXPECT_EQ(lookup(kCode), first);  // memory: no request, no read of the table
  EXPECT_EQ(server_.count(), asked);
  EXPECT_EQ(scalar_int("SELECT hit_count FROM barcode_catalog"), 0);

  now_ += 1801s;
  EXPECT_EQ(lookup(kCode), first);  // the table, within its 7 days
  EXPECT_EQ(server_.count(), asked);
  EXPECT_EQ(scalar_int("SELECT hit_count FROM barcode_catalog"), 1);

  exec("UPDATE barcode_catalog SET fetched_at = datetime('now', '-8 days')");
  now_ += 1801s;
  route_found("Pencil");
  const auto refreshed = lookup(kCode);
  EXPECT_TRUE(refreshed.found);
  EXPECT_GT(server_.count(), asked);
  // The stale read counted; the new answer overwrote the row and kept its count.
  EXPECT_EQ(scalar_int("SELECT found * 10 + hit_count FROM barcode_catalog"), 12);
  EXPECT_EQ(scalar_int("SELECT fetched_at > datetime('now', '-1 minute') FROM barcode_catalog"), 1);
}

TEST_F(BarcodeCatalog, AnOldFoundRowOutlivesSourcesThatKnowNothingOrAreTooSlow) {
  exec("INSERT INTO barcode_catalog (barcode, found, name, source, fetched_at, hit_count) "
       "VALUES ('4006381333931', 1, 'Old pencil', 'Open Food Facts', datetime('now', '-91 days'), 3)");
  const auto before = row_of(kCode);
  const auto old = lookup(kCode);
  EXPECT_TRUE(old.found);
  EXPECT_EQ(old.name, "Old pencil");
  EXPECT_GT(server_.count(), 0u);
  EXPECT_EQ(row_of(kCode), "1|Old pencil|4|" + before.substr(before.rfind('|') + 1));  // fetched_at unchanged

  // Sources that do not answer within the bound count as knowing nothing.
  server_.route(kFactsPath, Reply{.body = R"({"status":1,"product":{"product_name":"Late"}})",
                                  .head_delay = 3000ms});
  now_ += 86401s;
  environment_.online_limit = 400ms;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(lookup(kCode).name, "Old pencil");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);

  // Without an old row, a time-out is a not-found answer, cached like one.
  const std::string other = "12345670";
  server_.route("/off/api/v2/product/12345670.json", Reply{.head_delay = 3000ms});
  EXPECT_FALSE(lookup(other).found);
  EXPECT_EQ(row_of(other).substr(0, 5), "0|-|0");
}

TEST_F(BarcodeCatalog, IneligibleCodesNeverLeaveTheShop) {
  for (const char* code : {"4006381333932", "abcdefgh", "1234567890", "400638133393100", "", "2000000000008",
                           "0200000000004", "040000000006", "20000004"}) {
    const auto result = lookup(code);
    EXPECT_EQ(result, not_found_result(code)) << code;
  }
  EXPECT_EQ(server_.count(), 0u);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM barcode_catalog"), 0);
  EXPECT_EQ(memory_.size(), 0u);
}

TEST_F(BarcodeCatalog, TheTableIsPrunedBackToItsLimitLeastReadFirst) {
  exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 19997) "
       "INSERT INTO barcode_catalog (barcode, found, fetched_at, hit_count) "
       "SELECT 'x' || i, i % 2, datetime('now', '-1 day'), 5 FROM n");
  exec("INSERT INTO barcode_catalog (barcode, found, fetched_at, hit_count) VALUES "
       "('found-old', 1, datetime('now', '-30 days'), 0), "
       "('missing-new', 0, datetime('now', '-2 days'), 0), "
       "('missing-old', 0, datetime('now', '-3 days'), 0)");
  ASSERT_EQ(scalar_int("SELECT COUNT(*) FROM barcode_catalog"), 20000);
  lookup(kCode);  // writes the 20,001st row
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM barcode_catalog"), 20000);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM barcode_catalog WHERE barcode = 'missing-old'"), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM barcode_catalog WHERE barcode IN ('found-old', 'missing-new', "
                       "'4006381333931')"),
            3);
}

TEST_F(BarcodeCatalog, WithoutItsTableTheLookupStillAnswers) {
  route_found("Pencil");
  exec("DROP TABLE barcode_catalog");
  const auto result = lookup(kCode);
  EXPECT_TRUE(result.found);
  EXPECT_EQ(result.name, "Pencil");
  // Without a database handle the default services would be asked: the
  // memory map answers first here.
  EXPECT_EQ(lookup_barcode_catalog_cached(kCode, "fr", nullptr, environment_), result);
}

// The dispatcher's answer is read back as a value tree; compare in that form.
std::string as_tree(const std::string& text) {
  return json::json_value_to_text(json::parse_json_value_text(text).value_or(json::Value()));
}

TEST_F(BarcodeCatalog, CommandsNeedASessionAndAnswerTheRecord) {
  EXPECT_EQ(call_text("lookup_barcode_catalog", R"({"barcode":"5012345678900"})"), "ERR: Authentication required");
  EXPECT_EQ(call_text("barcode_catalog_stats"), "ERR: Authentication required");
  EXPECT_EQ(call_text("lookup_barcode_catalog", "{}"),
            "ERR: invalid args `barcode` for command `lookup_barcode_catalog`: command lookup_barcode_catalog "
            "missing required key barcode");
  sign_in("cashier", "cashier");
  EXPECT_EQ(call_text("barcode_catalog_stats"), as_tree(R"({"total":0,"hits":0,"misses":0,"with_photo":0})"));
  EXPECT_EQ(call_text("lookup_barcode_catalog", R"({"barcode":" abc "})"),
            as_tree(R"({"found":false,"barcode":"abc","name":null,"brand":null,"category":null,"quantity":null,)"
                    R"("description":null,"image_data_url":null,"source":null,"attribution":null})"));
  EXPECT_EQ(server_.count(), 0u);

  // Through the command the photo rule is the real one: the loopback photo is left out.
  server_.route("/off/api/v2/product/5012345678900.json",
                Reply{.body = R"({"status":1,"product":{"product_name_fr":"Cahier","product_name":"Notebook",)"
                              R"("image_url":")" + server_.url("/img/c.jpg") + R"("}})"});
  server_.route("/img/c.jpg", Reply{.body = "\xFF\xD8\xFF"});
  const auto expected = as_tree(R"({"found":true,"barcode":"5012345678900","name":"Cahier","brand":null,"category":null,)"
                        R"("quantity":null,"description":null,"image_data_url":null,"source":"Open Food Facts",)"
                        R"("attribution":"Open Food Facts"})");
  EXPECT_EQ(call_text("lookup_barcode_catalog", R"({"barcode":"5012345678900","language":"fr-FR"})"), expected);
  const auto asked = server_.count();
  EXPECT_EQ(server_.count("/img"), 0u);
  EXPECT_EQ(call_text("lookup_barcode_catalog", R"({"barcode":"5012345678900","language":null})"), expected);
  EXPECT_EQ(server_.count(), asked);
  exec("INSERT INTO barcode_catalog (barcode, found, image_data_url) VALUES ('x', 0, 'data:image/png;base64,')");
  EXPECT_EQ(call_text("barcode_catalog_stats"), as_tree(R"({"total":2,"hits":1,"misses":1,"with_photo":1})"));
}

}  // namespace
}  // namespace pos::test
