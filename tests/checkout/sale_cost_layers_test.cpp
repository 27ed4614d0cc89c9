// Sold units leave the cost layers oldest first; what no layer holds goes to
// an already empty layer at the line's frozen cost, and the line keeps the
// half-up average.
#include <regex>

#include <gtest/gtest.h>

#include "checkout/stock_stages.hpp"
#include "checkout/stock_test_support.hpp"
#include "purchasing/po_ids.hpp"
#include "purchasing/sale_cost_layers.hpp"

namespace pos::checkout {
namespace {

class SaleCostLayers : public test::StockTest {
 protected:
  void add_layer(const std::string& id, const std::string& barcode, const std::string& acquired_at,
                 std::int64_t unit_cost, std::int64_t remaining, const char* event = nullptr) {
    exec("INSERT INTO inventory_cost_layers (id, product_barcode, source_kind, source_id, source_line_id, "
         "source_event_id, acquired_at, unit_cost_cents, quantity_received, quantity_remaining) VALUES ('" +
         id + "', '" + barcode + "', 'receipt', 'grn-" + id + "', '1', " +
         (event ? "'" + std::string(event) + "'" : std::string("NULL")) + ", '" + acquired_at + "', " +
         std::to_string(unit_cost) + ", 9, " + std::to_string(remaining) + ")");
  }

  std::int64_t line_cost(std::int64_t line_id) {
    return scalar_int("SELECT cost_price_cents_at_sale FROM sale_items WHERE id = " + std::to_string(line_id));
  }
};

TEST_F(SaleCostLayers, TakesOldestLayersFirstAndStoresTheAverage) {
  const auto product = add_product("BEAN", 20);
  // B was written first but acquired later: the acquisition time decides.
  add_layer("B", "BEAN", "2026-02-01T00:00:00+00:00", 120, 5);
  add_layer("A", "BEAN", "2026-01-01T00:00:00+00:00", 100, 2);
  add_layer("C", "BEAN", "2026-03-01T00:00:00+00:00", 999, 4);
  const auto item = line(product, "BEAN", 4);
  const auto line_id = add_line_row(item, 555);
  EXPECT_EQ(in_sale([&](db::Connection& c) { return consume_line_cost_layers(c, item, line_id); }), "");

  EXPECT_EQ(scalar_text("SELECT group_concat(id || ':' || quantity_remaining || ':' || version) FROM "
                        "(SELECT * FROM inventory_cost_layers ORDER BY id)"),
            "A:0:2,B:3:2,C:4:1");
  EXPECT_EQ(scalar_text("SELECT group_concat(layer_id || ':' || quantity || ':' || reference_type || ':' || "
                        "reference_id || ':' || sale_item_id || ':' || movement_type) FROM (SELECT * FROM "
                        "inventory_layer_movements ORDER BY layer_id)"),
            "A:-2:sale_item:" + std::to_string(line_id) + ":" + std::to_string(line_id) + ":sale,B:-2:sale_item:" +
                std::to_string(line_id) + ":" + std::to_string(line_id) + ":sale");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM inventory_layer_movements WHERE id LIKE 'layer-movement-%' "
                       "AND business_event_id IS NULL AND created_at LIKE '20%+00:00'"),
            2);
  EXPECT_EQ(line_cost(line_id), 110);  // (200 + 240 + 2) / 4
}

TEST_F(SaleCostLayers, ShortfallGoesToAnEmptyUnattributedLayerAtTheFrozenCost) {
  const auto product = add_product("TEA", 3);
  add_layer("R", "TEA", "2026-01-01T00:00:00+00:00", 200, 1, "event-7");
  const auto item = line(product, "TEA", 3);
  const auto line_id = add_line_row(item, 300);
  std::vector<purchasing::SaleCostAllocation> slices;
  EXPECT_EQ(in_sale([&](db::Connection& c) -> Result<void> {
              slices = TRY(purchasing::allocate_sale_cost_layers(c, line_id, "TEA", 3, 300));
              return {};
            }),
            "");
  ASSERT_EQ(slices.size(), 2u);
  EXPECT_EQ(slices[0], (purchasing::SaleCostAllocation{"R", "event-7", 1, 200, true}));
  EXPECT_EQ(slices[1].quantity, 2);
  EXPECT_EQ(slices[1].unit_cost_cents, 300);
  EXPECT_FALSE(slices[1].exact);
  EXPECT_TRUE(std::regex_match(slices[1].layer_id, std::regex("unattributed-cost-layer-[0-9]+-[0-9a-f]{20}")));
  const std::string id = std::to_string(line_id);
  EXPECT_EQ(scalar_text("SELECT source_kind || ':' || source_id || ':' || source_line_id || ':' || unit_cost_cents || "
                        "':' || quantity_received || ':' || quantity_remaining || ':' || "
                        "(source_event_id IS NULL) FROM inventory_cost_layers WHERE id = '" + slices[1].layer_id + "'"),
            "unattributed_sale:" + id + ":" + id + ":300:2:0:1");
  EXPECT_EQ(scalar_int("SELECT quantity FROM inventory_layer_movements WHERE layer_id = '" + slices[1].layer_id + "'"),
            -2);
  EXPECT_EQ(line_cost(line_id), 267);  // (200 + 600 + 1) / 3

  // The empty layer is never taken from; a negative frozen cost counts as 0.
  const auto next_id = add_line_row(line(product, "TEA", 2), -50);
  EXPECT_EQ(in_sale([&](db::Connection& c) { return consume_line_cost_layers(c, line(product, "TEA", 2), next_id); }),
            "");
  EXPECT_EQ(line_cost(next_id), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM inventory_cost_layers WHERE source_kind = 'unattributed_sale'"), 2);

  const auto refused_id = add_line_row(line(product, "TEA", 2), 0);
  for (const auto& [quantity, failure] :
       {std::pair{std::int64_t{0}, "Invalid parameter name: Sale cost allocation quantity must be positive"},
        std::pair{std::int64_t{2}, "Invalid parameter name: Sale cost allocation overflow"}}) {
    EXPECT_EQ(in_sale([&, quantity = quantity](db::Connection& c) {
                return purchasing::consume_fifo_cost_layers(c, refused_id, "TEA", quantity, INT64_MAX);
              }),
              failure);
  }
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM inventory_layer_movements WHERE sale_item_id = " +
                       std::to_string(refused_id)),
            0);  // the refused sale left nothing behind
}

TEST(PurchaseOrderIds, CarryPrefixMillisecondsAndTwentyHexDigits) {
  const auto at = std::chrono::system_clock::time_point(std::chrono::milliseconds(1'772'359'200'250));
  const auto first = purchasing::new_po_prefixed_id("po-line", at);
  EXPECT_TRUE(std::regex_match(first, std::regex("po-line-1772359200250-[0-9a-f]{20}"))) << first;
  EXPECT_NE(first, purchasing::new_po_prefixed_id("po-line", at));
}

}  // namespace
}  // namespace pos::checkout
