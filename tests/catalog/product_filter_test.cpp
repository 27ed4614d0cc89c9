// The shared product-list filter on its own: which conditions it appends,
// how it numbers their placeholders, and the timestamp bounds.
#include <gtest/gtest.h>

#include "catalog/product_filter.hpp"

namespace pos::test {
namespace {

using catalog::ProductFilters;
using catalog::SqlConditions;

SqlConditions build(const ProductFilters& filters, std::size_t first_number = 1) {
  SqlConditions out;
  out.next_number = first_number;
  catalog::build_product_filter_sql(out, filters);
  return out;
}

TEST(ProductFilter, NumbersParametersInFilterOrderWhateverSitsBetweenThem) {
  auto all = build({.search = "  tea  ",
                    .category = "Food",
                    .stock_filter = " critical ",
                    .barcode_state = "with_barcode",
                    .profile_filter = "warranty",
                    .season = "Summer",
                    .gender = "F",
                    .collection = "C1"});
  EXPECT_EQ(all.conditions, (std::vector<std::string>{
                                "(name LIKE ?1 OR barcode LIKE ?1)",
                                "category = ?2",
                                "stock_quantity > 0 AND stock_quantity <= MAX(1, CAST(min_stock / 2 AS INTEGER))",
                                "TRIM(COALESCE(barcode, '')) != ''",
                                "COALESCE(warranty_months, 0) > 0",
                                "season = ?3",
                                "gender = ?4",
                                "collection = ?5",
                            }));
  EXPECT_EQ(all.params, (std::vector<std::string>{"%tea%", "Food", "Summer", "F", "C1"}));
  EXPECT_EQ(all.next_number, 6u);
  EXPECT_EQ(all.bindable().size(), 5u);

  // A statement that already numbered two parameters continues from 3.
  auto later = build({.category = "Food", .gender = "M"}, 3);
  EXPECT_EQ(later.conditions, (std::vector<std::string>{"category = ?3", "gender = ?4"}));
  EXPECT_EQ(later.next_number, 5u);
}

TEST(ProductFilter, BlankValuesAndUnknownKeywordsAddNothing) {
  auto none = build({.search = " \t ",
                     .category = "",
                     .stock_filter = "Low",
                     .barcode_state = "WITH_BARCODE",
                     .profile_filter = "expired",
                     .season = "\u3000",  // ideographic space is white space too
                     .gender = std::nullopt,
                     .collection = "\n"});
  EXPECT_TRUE(none.conditions.empty());
  EXPECT_TRUE(none.params.empty());
  EXPECT_EQ(none.next_number, 1u);
  EXPECT_EQ(none.where_clause(), "1=1");

  // The same condition from two filters is simply appended twice.
  auto twice = build({.stock_filter = "low_stock", .profile_filter = "low_stock"});
  EXPECT_EQ(twice.where_clause(),
            "stock_quantity > 0 AND stock_quantity <= min_stock AND stock_quantity > 0 AND stock_quantity <= min_stock");
  EXPECT_EQ(build({.stock_filter = "healthy"}).conditions, build({.stock_filter = "in_stock"}).conditions);
}

TEST(ProductFilter, NormalisesTimestampBoundsToTheStoredForm) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (const Case& c : {
           Case{"2024-05-01T10:20:30.123Z", "2024-05-01 10:20:30"},
           Case{" 2024-05-01 ", "2024-05-01"},
           Case{"2024-05-01T10:20:30+01:00", "2024-05-01 10:20:30+01:00"},
           Case{"2024-05-01t10:20:30z", "2024-05-01t10:20:30"},
           Case{"10:20:30.5", "10:20:30"},
           Case{"Z", ""},
           Case{"2024-05-0T", "2024-05-0T"},
           Case{"", ""},
       })
    EXPECT_EQ(catalog::normalize_timestamp_text(c.in), c.out) << c.in;

  SqlConditions bounds = build({.search = "x"});
  catalog::append_timestamp_bounds(bounds, " 2024-05-01T08:00:00Z", "2024-05-02");
  EXPECT_EQ(bounds.conditions,
            (std::vector<std::string>{"(name LIKE ?1 OR barcode LIKE ?1)", "timestamp >= ?2", "timestamp < ?3"}));
  EXPECT_EQ(bounds.params, (std::vector<std::string>{"%x%", "2024-05-01 08:00:00", "2024-05-02"}));

  SqlConditions open;
  catalog::append_timestamp_bounds(open, std::nullopt, "  ");
  EXPECT_TRUE(open.conditions.empty());
  EXPECT_EQ(open.next_number, 1u);
}

}  // namespace
}  // namespace pos::test
