// Book profiles through the command handler: what a save accepts and how it
// stores it, versions and ISBN owners, the audit trail and the full-text row.
#include <vector>

#include "rentals_test_support.hpp"

namespace pos::test {
namespace {

class CatalogProfilesTest : public RentalsTest {
 protected:
  std::string save(const std::string& barcode, const std::string& extra = "") {
    return call_text("bookstore_upsert_catalog_profile",
                     R"({"profile":{"product_barcode":")" + barcode + "\"" + extra + "}}");
  }
  std::string column(const std::string& barcode, const std::string& name) {
    auto g = guard();
    auto value = db::query_row(*g, "SELECT COALESCE(" + name + ", '<null>') FROM bookstore_catalog_profiles WHERE product_barcode = ?1",
                               {barcode}, db::read_text);
    return value ? *value : "<no row>";
  }
};

TEST_F(CatalogProfilesTest, ASaveChecksItsFieldsBeforeTouchingTheDatabase) {
  add_product("BOOK", 5);
  const std::string arabic_1000 = [] {
    std::string s;
    for (int i = 0; i < 1000; ++i) s += "\xD8\xA8";  // ب
    return s;
  }();
  struct Case {
    std::string extra;
    std::string error;  // empty: saved
  };
  const std::vector<Case> cases = {
      {R"(,"isbn10":"0-306-40615-2","isbn13":"978-0-306-40615-7")", ""},
      {R"(,"isbn10":"0-306-40615-3")", "Invalid ISBN-10 checksum"},
      {R"(,"isbn10":"080442957x")", ""},
      {R"(,"isbn10":"X80442957")", "Invalid ISBN-10 checksum"},
      {R"(,"isbn10":"0-306-40615-3","isbn13":"123")", "Invalid ISBN-10 checksum"},
      {R"(,"isbn13":"0306406152")", "Invalid ISBN-13 checksum"},
      {R"(,"isbn13":"978030640615X")", "Invalid ISBN-13 checksum"},
      {R"(,"isbn10":"--- ")", ""},
      {R"(,"publication_year":1000)", ""},
      {R"(,"publication_year":2200)", ""},
      {R"(,"publication_year":999)", "Publication year must be between 1000 and 2200"},
      {R"(,"publication_year":2201)", "Publication year must be between 1000 and 2200"},
      {R"(,"title_ar":")" + arabic_1000 + "\"", ""},
      {R"(,"keywords":")" + arabic_1000 + "b\"", "Bookstore catalog field exceeds 1000 characters"},
      {R"(,"subtitle":")" + std::string(251, 's') + "\"", "Bookstore catalog classification exceeds 250 characters"},
      {R"(,"language":")" + std::string(65, 'l') + "\"", "Bookstore catalog language exceeds 64 characters"},
      {R"(,"cover_url":")" + std::string(2049, 'u') + "\"", "Bookstore cover URL is too long"},
      {R"(,"metadata_source":")" + std::string(129, 'm') + "\"", "Bookstore metadata source is too long"},
      {R"(,"metadata_updated_at":")" + std::string(65, 't') + "\"", "Bookstore metadata timestamp is too long"},
      {R"(,"additional_languages_json":"[]")", ""},
      {R"(,"additional_languages_json":"   ")", ""},
      {R"(,"additional_languages_json":"french")", "Additional languages must be a JSON string array"},
      {R"(,"additional_languages_json":"[1]")", "Additional languages must be a JSON string array"},
      {R"(,"additional_languages_json":"[\"fr\",\"  \"]")", "Additional languages contain an invalid value"},
      {R"(,"additional_languages_json":"[\")" + std::string(65, 'a') + R"(\"]")",
       "Additional languages contain an invalid value"},
      {R"(,"additional_languages_json":"[\")" + std::string(4096, 'a') + R"(\"]")", "Additional languages are too long"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extra.substr(0, 80));
    exec("DELETE FROM bookstore_catalog_profiles");
    const auto answer = save("BOOK", c.extra);
    if (c.error.empty()) {
      EXPECT_EQ(answer.substr(0, 32), R"({"product_barcode":"BOOK","isbn1)");
    } else {
      EXPECT_EQ(answer, "ERR: " + c.error);
      EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM bookstore_catalog_profiles"), 0);
    }
  }
  // Twenty languages pass, twenty-one do not.
  std::string twenty = "[";
  for (int i = 0; i < 20; ++i) twenty += std::string(i ? "," : "") + "\\\"l" + std::to_string(i) + "\\\"";
  EXPECT_EQ(save("BOOK", R"(,"additional_languages_json":")" + twenty + "]\"").substr(0, 5), "{\"pro");
  exec("DELETE FROM bookstore_catalog_profiles");
  EXPECT_EQ(save("BOOK", R"(,"additional_languages_json":")" + twenty + ",\\\"x\\\"]\""),
            "ERR: Additional languages contain an invalid value");
  const auto audited = scalar_int("SELECT COUNT(*) FROM audit_log WHERE action LIKE 'bookstore.catalog.%'");
  for (const auto& bad : {std::string("   "), std::string(129, 'b')}) {
    EXPECT_EQ(save(bad), "ERR: A valid product barcode is required");
  }
  EXPECT_EQ(save("NO-SUCH"), "ERR: The linked product does not exist");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action LIKE 'bookstore.catalog.%'"), audited);
}

TEST_F(CatalogProfilesTest, StoredFormsVersionsOwnersAndTheAuditTrail) {
  add_product("BOOK", 5);
  add_product("OTHER", 5);
  const auto first = save("  BOOK ", R"(,"isbn10":"0-8044-2957-x","isbn13":"978-0-306-40615-7","version":7,)"
                                     R"("created_at":"1999","title_fr":"Le Petit Prince","additional_languages_json":" [\"ar\"] ")");
  EXPECT_EQ(first.substr(0, first.find(",\"created_at\"")),
            R"({"product_barcode":"BOOK","isbn10":"080442957X","isbn13":"9780306406157","title_ar":null,)"
            R"("title_fr":"Le Petit Prince","title_en":null,"subtitle":null,"author":null,"publisher":null,)"
            R"("edition":null,"publication_year":null,"language":null,"additional_languages_json":" [\"ar\"] ",)"
            R"("subject":null,"keywords":null,"school_level":null,"grade":null,"curriculum":null,)"
            R"("academic_year":null,"cover_url":null,"metadata_source":null,"metadata_updated_at":null)");
  EXPECT_EQ(first.find("1999"), std::string::npos);
  EXPECT_NE(first.find(R"("version":1})"), std::string::npos);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = 'bookstore.catalog.created' AND user = 'boss' AND "
                       "entity_type = 'bookstore_catalog' AND entity_id = 'BOOK' AND severity = 'info' AND details = "
                       "'{\"isbn10\":\"080442957X\",\"isbn13\":\"9780306406157\",\"version\":1}'"),
            1);
  // Another product may not take the ISBN; the owner may keep it.
  EXPECT_EQ(save("OTHER", R"(,"isbn13":"9780306406157")"), "ERR: This ISBN is already linked to another product");
  EXPECT_EQ(save("OTHER", R"(,"isbn10":"080442957X")"), "ERR: This ISBN is already linked to another product");
  const auto second = save("BOOK", R"(,"isbn13":"9780306406157","version":1,"title_fr":"Vol de nuit")");
  EXPECT_NE(second.find(R"("version":2})"), std::string::npos);
  EXPECT_EQ(column("BOOK", "isbn10"), "<null>");
  EXPECT_EQ(save("BOOK", R"(,"version":1,"title_fr":"Terre des hommes")"),
            "ERR: Catalog record changed elsewhere; reload before saving");
  EXPECT_EQ(column("BOOK", "title_fr"), "Vol de nuit");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = 'bookstore.catalog.updated' AND details LIKE '%\"version\":2}'"), 1);

  // The full-text row follows the product's name.
  exec("UPDATE products SET name = 'Aviation Classics' WHERE barcode = 'BOOK'");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM bookstore_catalog_fts WHERE bookstore_catalog_fts MATCH '\"aviation\"*'"), 1);
  EXPECT_NE(call_text("bookstore_search_catalog", R"({"query":"aviation","offset":0,"limit":10})").find(R"("total":1)"),
            std::string::npos);

  EXPECT_EQ(call_text("bookstore_get_catalog_profile", R"({"productBarcode":" BOOK"})"), "null");
  EXPECT_EQ(call_text("bookstore_get_catalog_profile", R"({"productBarcode":"BOOK"})"), second);
  const auto reader = sign_in("reader", "cashier");
  set_override(reader.id, "bookstore", true);
  set_override(reader.id, "bookstore.catalog.manage", false);
  EXPECT_EQ(save("BOOK", R"(,"version":2)"), "ERR: Permission denied: bookstore.catalog.manage");
  EXPECT_EQ(call_text("bookstore_get_catalog_profile", R"({"productBarcode":"OTHER"})"), "null");
}

}  // namespace
}  // namespace pos::test
