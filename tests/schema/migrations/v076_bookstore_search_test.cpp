// v74-v76: the bookstore tables and the full-text index of the catalogue,
// which its triggers keep at one row per profile whose product exists.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "db/schema_probe.hpp"
#include "db/statement.hpp"
#include "v049_database_fixture.hpp"

namespace pos::db {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class BookstoreSearch : public test::V49Database {
 protected:
  void SetUp() override {
    V49Database::SetUp();
    auto g = guard();
    ASSERT_TRUE(migrate_to(*g, 74));
    exec(*g, R"sql(
      INSERT INTO products (barcode, name) VALUES ('B1', 'Le Petit Prince'), ('B2', 'Maths CE2');
      INSERT INTO bookstore_catalog_profiles (product_barcode, isbn13, title_fr, author, subject)
        VALUES ('B1', '9782070612758', 'Le Petit Prince', 'Antoine de Saint-Exupéry', 'Littérature'),
               ('B2', '', 'Cahier de mathématiques', 'Équipe', 'Mathématiques');
    )sql");
    // A profile whose product row is gone, as older data may hold.
    exec_without_foreign_keys(*g, "INSERT INTO bookstore_catalog_profiles (product_barcode, title_fr) "
                                  "VALUES ('GONE', 'Livre perdu');");
  }

  static std::vector<std::string> search(Connection& c, const std::string& query) {
    return query_rows(c, "SELECT product_barcode || '=' || product_name FROM bookstore_catalog_fts "
                         "WHERE bookstore_catalog_fts MATCH ?1 ORDER BY product_barcode",
                      {query}, read_text).value();
  }
};

TEST_F(BookstoreSearch, RebuildIndexesProfilesOfExistingProductsWithoutAccents) {
  auto g = guard();
  ASSERT_TRUE(migrate_to(*g, 76));
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM bookstore_catalog_fts"), 2);
  EXPECT_THAT(search(*g, "exupery"), ElementsAre("B1=Le Petit Prince"));
  EXPECT_THAT(search(*g, "mathematiques"), ElementsAre("B2=Maths CE2"));
  EXPECT_THAT(search(*g, "perdu"), IsEmpty());
  EXPECT_THAT(search(*g, "product_barcode:B1"), IsEmpty()) << "the barcode is stored, not searched";
}

TEST_F(BookstoreSearch, TriggersKeepOneRowPerProfileThroughEveryChange) {
  auto g = guard();
  ASSERT_TRUE(migrate_to(*g, 76));
  struct Step {
    const char* name;
    const char* sql;
    std::vector<std::string> rows;  // barcode=product name, in barcode order
  };
  const Step steps[] = {
      {"product renamed", "UPDATE products SET name = 'The Little Prince' WHERE barcode = 'B1'",
       {"B1=The Little Prince", "B2=Maths CE2"}},
      {"profile edited", "UPDATE bookstore_catalog_profiles SET author = 'Saint-Ex' WHERE product_barcode = 'B1'",
       {"B1=The Little Prince", "B2=Maths CE2"}},
      {"barcode changed (cascades into the profile)", "UPDATE products SET barcode = 'B1-NEW' WHERE barcode = 'B1'",
       {"B1-NEW=The Little Prince", "B2=Maths CE2"}},
      {"profile for a missing product", "PRAGMA foreign_keys = OFF; INSERT INTO bookstore_catalog_profiles "
                                        "(product_barcode, title_en) VALUES ('NONE', 'x'); PRAGMA foreign_keys = ON",
       {"B1-NEW=The Little Prince", "B2=Maths CE2"}},
      {"product deleted (its profile goes with it)", "DELETE FROM products WHERE barcode = 'B2'",
       {"B1-NEW=The Little Prince"}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    exec(*g, step.sql);
    EXPECT_EQ(query_rows(*g, "SELECT product_barcode || '=' || product_name FROM bookstore_catalog_fts "
                             "ORDER BY product_barcode", {}, read_text).value(),
              step.rows);
  }
  EXPECT_THAT(search(*g, "saint"), ElementsAre("B1-NEW=The Little Prince"));
}

TEST_F(BookstoreSearch, SchoolListsOfAnOlderShapeGainTheirVersion) {
  auto g = guard();
  exec(*g, "DROP TABLE bookstore_school_list_items; DROP TABLE bookstore_school_lists;"
           "CREATE TABLE bookstore_school_lists (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL);"
           "INSERT INTO bookstore_school_lists (name) VALUES ('CE2 2024'), ('CM1 2024')");
  ASSERT_TRUE(migrate_to(*g, 75));
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM bookstore_school_lists WHERE version = 1"), 2);
}

}  // namespace
}  // namespace pos::db
