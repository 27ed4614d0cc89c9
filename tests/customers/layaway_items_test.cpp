// The goods lines of a layaway and the record forms of its input and answer.
#include <gtest/gtest.h>

#include "customers/layaway_items.hpp"
#include "customers/layaway_records.hpp"

namespace pos::customers {
namespace {

TEST(LayawayItems, ReservationAndReleaseReadTheSameLines) {
  struct Case {
    std::string text;
    std::vector<LayawayItem> lines;  // what creation reserves and what release gives back
  };
  const Case readable[] = {
      {"", {}},
      {"[]", {}},
      {R"([{"barcode":"A","quantity":2,"_product_id":7,"qty":9,"label":"x"},{"barcode":"B","quantity":1}])",
       {{"A", 2, 7}, {"B", 1, std::nullopt}}},
      {R"([{"quantity":2147483647,"barcode":"C","_product_id":null}])", {{"C", 2147483647, std::nullopt}}},
      {R"( [["D", 3]] )", {{"D", 3, std::nullopt}}},
  };
  for (const auto& c : readable) {
    SCOPED_TRACE(c.text);
    const auto reserve = layaway_items_to_reserve(c.text);
    ASSERT_TRUE(reserve) << reserve.error().message;
    EXPECT_EQ(*reserve, c.lines);
    EXPECT_EQ(layaway_items_to_release(c.text), c.lines);
  }

  // Texts that creation refuses; a stored one (an older row) releases nothing.
  for (const std::string text : {R"([{"barcode":"A","quantity":2.5}])", R"([{"barcode":"A","quantity":12.0}])",
                                 R"([{"barcode":"A","quantity":"2"}])", R"([{"barcode":"A","quantity":2147483648}])",
                                 R"([{"barcode":"A"}])", R"([{"barcode":"A","quantity":1,"_product_id":"7"}])",
                                 R"([{"barcode":"A","quantity":1}] x)", R"({"barcode":"A","quantity":1})", "[5]",
                                 " "}) {
    SCOPED_TRACE(text);
    const auto reserve = layaway_items_to_reserve(text);
    ASSERT_FALSE(reserve);
    EXPECT_EQ(reserve.error().message.rfind("Invalid parameter name: items_json is not a list of layaway items: ", 0),
              0u)
        << reserve.error().message;
    EXPECT_TRUE(layaway_items_to_release(text).empty());
  }
  EXPECT_NE(layaway_items_to_reserve(R"([{"barcode":"A"}])").error().message.find("missing field `quantity`"),
            std::string::npos);

  // Lines below one unit are refused at creation and never raise a reservation on release.
  const std::string with_zero = R"([{"barcode":"A","quantity":1},{"barcode":"B","quantity":0},{"barcode":"C","quantity":-3}])";
  EXPECT_EQ(layaway_items_to_reserve(with_zero).error().message,
            "Invalid parameter name: layaway item quantity must be > 0 for 'B' (got 0)");
  EXPECT_EQ(layaway_items_to_release(with_zero), (std::vector<LayawayItem>{{"A", 1, std::nullopt}}));
}

TEST(LayawayItems, InputReadsBothFormsAndTheAnswerKeepsColumnOrderWithNulls) {
  const auto minimal = json::from_text<LayawayInput>(R"({"total_cents":1500,"customer_name":"Amina","x":1})");
  ASSERT_TRUE(minimal) << minimal.error().message;
  EXPECT_EQ(minimal->customer_phone, "");
  EXPECT_EQ(minimal->items_json, "");
  EXPECT_EQ(minimal->deposit_cents, 0);
  EXPECT_EQ(minimal->created_by, std::nullopt);

  const auto five = json::from_text<LayawayInput>(R"(["Amina", "0550", null, "[]", 1500])");
  ASSERT_TRUE(five) << five.error().message;
  EXPECT_EQ(five->total_cents, 1500);
  EXPECT_EQ(five->deposit_cents, 0);
  const auto two = json::from_text<LayawayInput>(R"(["Amina", "0550"])");
  ASSERT_FALSE(two);
  EXPECT_NE(two.error().message.find("invalid length 4, expected struct LayawayInput with 9 elements"),
            std::string::npos)
      << two.error().message;
  const auto missing = json::from_text<LayawayInput>("{}");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message.rfind("missing field `customer_name`", 0), 0u) << missing.error().message;

  LayawayRecord record;
  record.id = 3;
  record.ticket_number = 1;
  record.customer_name = "Amina";
  record.items_json = "[]";
  record.status = "open";
  EXPECT_EQ(json::to_text(record),
            R"({"id":3,"ticket_number":1,"customer_name":"Amina","customer_phone":"","customer_id_number":null,)"
            R"("items_json":"[]","total_cents":0,"deposit_cents":0,"paid_cents":0,"balance_cents":0,)"
            R"("status":"open","due_date":null,"notes":null,"cancellation_fee_cents":0,"finalized_sale_id":null,)"
            R"("created_by":null,"created_at":null,"updated_at":null,"completed_at":null,"cancelled_at":null})");
}

}  // namespace
}  // namespace pos::customers
