// Kitchen progress of counter kitchen orders through the two setters, the
// mirror onto the linked restaurant order, and the kitchen display address.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "restaurant/counter_kitchen_test_support.hpp"
#include "restaurant/kds_viewer_url.hpp"
#include "restaurant/kitchen_order_status_store.hpp"

namespace pos::test {
namespace {

using std::chrono::minutes;

class KitchenStatusTest : public CounterKitchenTest {
 protected:
  void SetUp() override {
    CounterKitchenTest::SetUp();
    insert_product("A");
    // Order 1 with lines 1 and 2 (line 2 from before item states were kept),
    // linked to restaurant order 'ro-1'. Restaurant order 1 ('ro-x') shares
    // the order's number but is not linked to it.
    exec(R"(
      INSERT INTO sales (id, timestamp, device_id, total_amount, items_count, kitchen_status, payment_status)
        VALUES (1, '2026-03-01 10:00:00', 't', 2, 2, 'pending', 'unpaid');
      INSERT INTO sale_items (id, sale_id, product_id, barcode, product_name, quantity, unit_price, subtotal,
                              item_status)
        VALUES (1, 1, 1, 'A', 'A', 1, 1, 1, 'pending'), (2, 1, 1, 'B', 'B', 1, 1, 1, NULL);
      INSERT INTO restaurant_orders (id, public_id, service_status) VALUES (1, 'ro-x', 'new');
      INSERT INTO restaurant_orders (id, public_id, legacy_sale_id, service_status)
        VALUES (2, 'ro-1', 1, 'sent_to_kitchen');)");
  }

  void at(std::chrono::system_clock::time_point when) { now_ = when; }
  static std::string stamp(std::chrono::system_clock::time_point when) {
    return restaurant::kitchen_stamp_text(when);
  }
  std::string set_order(const std::string& status, std::int64_t id = 1) {
    return call_text("update_order_kitchen_status",
                     "{\"orderId\":" + std::to_string(id) + ",\"newStatus\":\"" + status + "\"}");
  }
  std::string set_item(std::int64_t id, const std::string& status) {
    return call_text("update_kitchen_item_status",
                     "{\"itemId\":" + std::to_string(id) + ",\"newStatus\":\"" + status + "\"}");
  }
  // kitchen_status|started_at|ready_at|served_at|line states|mirror|unlinked
  std::string state() {
    return text(
        "SELECT kitchen_status || '|' || COALESCE(started_at, '-') || '|' || COALESCE(ready_at, '-') || '|' || "
        "COALESCE(served_at, '-') || '|' || (SELECT group_concat(COALESCE(item_status, 'NULL'), ',') FROM "
        "(SELECT item_status FROM sale_items WHERE sale_id = 1 ORDER BY id)) || '|' || "
        "(SELECT service_status FROM restaurant_orders WHERE public_id = 'ro-1') || '|' || "
        "(SELECT service_status FROM restaurant_orders WHERE public_id = 'ro-x') FROM sales WHERE id = 1");
  }
};

TEST_F(KitchenStatusTest, OrderStatesStampMoveLinesAndMirrorOntoTheLinkedOrder) {
  const auto t1 = kPinnedNow;
  const auto t2 = kPinnedNow + minutes(5);
  const auto t3 = kPinnedNow + minutes(9);
  const auto t4 = kPinnedNow + minutes(12);

  at(t1);
  EXPECT_EQ(set_order("preparing"), "null");
  EXPECT_EQ(state(), "preparing|" + stamp(t1) + "|-|-|preparing,preparing|preparing|new");
  at(t2);
  EXPECT_EQ(set_item(1, "ready"), "null");
  EXPECT_EQ(set_order("preparing"), "null");
  // A second start moves the start time; only pending lines start.
  EXPECT_EQ(state(), "preparing|" + stamp(t2) + "|-|-|ready,preparing|preparing|new");
  at(t3);
  EXPECT_EQ(set_order("ready"), "null");
  EXPECT_EQ(state(), "ready|" + stamp(t2) + "|" + stamp(t3) + "|-|ready,ready|ready|new");
  at(t4);
  EXPECT_EQ(set_order("pending"), "null");
  EXPECT_EQ(state(), "pending|" + stamp(t2) + "|" + stamp(t3) + "|-|ready,ready|sent_to_kitchen|new");
  EXPECT_EQ(set_order("served"), "null");
  EXPECT_EQ(state(), "served|" + stamp(t2) + "|" + stamp(t3) + "|" + stamp(t4) + "|ready,ready|served|new");
  EXPECT_EQ(set_order("completed"), "null");
  EXPECT_EQ(state(), "completed|" + stamp(t2) + "|" + stamp(t3) + "|" + stamp(t4) + "|ready,ready|closed|new");
  EXPECT_EQ(call_text("get_kitchen_orders", "{}"), "[]");

  // A cancelled restaurant order no longer follows.
  exec("UPDATE restaurant_orders SET deleted_at = '2026-03-01 11:00:00' WHERE public_id = 'ro-1'");
  EXPECT_EQ(set_order("pending"), "null");
  EXPECT_EQ(text("SELECT service_status FROM restaurant_orders WHERE public_id = 'ro-1'"), "closed");

  const std::string before = state();
  for (const std::string bad : {"READY", "Ready", "cancelled", ""})
    EXPECT_EQ(set_order(bad), "ERR: Invalid kitchen order status") << bad;
  EXPECT_EQ(set_order("ready", 99), "ERR: Kitchen order not found");
  EXPECT_EQ(state(), before);

  sign_in("Tom", "technician");
  EXPECT_EQ(set_order("ready"), "ERR: Permission denied: kitchen.update");
}

TEST_F(KitchenStatusTest, LineStatesMoveTheirOrder) {
  const auto t1 = kPinnedNow;
  const auto t2 = kPinnedNow + minutes(4);
  const auto t3 = kPinnedNow + minutes(8);
  const auto t4 = kPinnedNow + minutes(15);
  at(t1);
  EXPECT_EQ(set_item(1, "ready"), "null");
  EXPECT_EQ(state(), "preparing|" + stamp(t1) + "|-|-|ready,NULL|sent_to_kitchen|new");
  at(t2);
  EXPECT_EQ(set_item(2, "ready"), "null");
  EXPECT_EQ(state(), "ready|" + stamp(t1) + "|" + stamp(t2) + "|-|ready,ready|sent_to_kitchen|new");
  at(t3);
  // Back to preparing keeps the first start and the old ready time.
  EXPECT_EQ(set_item(1, "pending"), "null");
  EXPECT_EQ(state(), "preparing|" + stamp(t1) + "|" + stamp(t2) + "|-|pending,ready|sent_to_kitchen|new");
  // With every line pending again the order stays where it is.
  EXPECT_EQ(set_item(2, "pending"), "null");
  EXPECT_EQ(state(), "preparing|" + stamp(t1) + "|" + stamp(t2) + "|-|pending,pending|sent_to_kitchen|new");

  // A served order whose last line becomes ready is ready again, newly stamped.
  EXPECT_EQ(set_order("served"), "null");
  at(t4);
  EXPECT_EQ(set_item(1, "ready"), "null");
  EXPECT_EQ(text("SELECT kitchen_status FROM sales WHERE id = 1"), "served");
  EXPECT_EQ(set_item(2, "ready"), "null");
  EXPECT_EQ(text("SELECT kitchen_status || '|' || ready_at FROM sales WHERE id = 1"), "ready|" + stamp(t4));

  EXPECT_EQ(set_item(1, "completed"), "ERR: Invalid kitchen item status");
  EXPECT_EQ(set_item(1, "READY"), "ERR: Invalid kitchen item status");
  EXPECT_EQ(set_item(99, "ready"), "ERR: Kitchen item not found");
  EXPECT_EQ(text("SELECT group_concat(item_status, ',') FROM sale_items"), "ready,ready");
}

class KdsViewerUrlTest : public CounterKitchenTest {
 protected:
  void TearDown() override {
    restaurant::set_lan_host_lookup(restaurant::system_lan_host_lookup());
    CounterKitchenTest::TearDown();
  }
  void stub(std::optional<std::string> host, std::optional<std::string> address) {
    restaurant::set_lan_host_lookup({[host] { return host; }, [address] { return address; }});
  }
};

TEST_F(KdsViewerUrlTest, TheAddressNamesTheLanHostAndTheToken) {
  stub(" Kitchen-PC.local ", "192.168.1.20");
  EXPECT_EQ(call_text("get_kds_viewer_url", "{}"), "\"http://Kitchen-PC:45458/kds?token=0a1b2c\"");
  stub("localhost", "192.168.1.20");
  EXPECT_EQ(call_text("get_kds_viewer_url", "{}"), "\"http://192.168.1.20:45458/kds?token=0a1b2c\"");
  stub(std::nullopt, std::nullopt);
  EXPECT_EQ(call_text("get_kds_viewer_url", "{}"), "\"http://127.0.0.1:45458/kds?token=0a1b2c\"");
  session_.clear();
  EXPECT_EQ(call_text("get_kds_viewer_url", "{}"), "ERR: Authentication required");
}

TEST(LanHostName, OnlyASingleUsableNameIsKept) {
  struct Case {
    std::string name;
    std::optional<std::string> host;
  };
  const std::vector<Case> cases = {
      {"till-3", "till-3"},           {"\tbar.local\n", "bar"},     {"bar.LOCAL.local", "bar"},
      {"Kitchen2", "Kitchen2"},       {"", std::nullopt},           {".local", std::nullopt},
      {"LocalHost", std::nullopt},    {"UNKNOWN", std::nullopt},    {"-bar", std::nullopt},
      {"bar.lan", std::nullopt},      {"bar_1", std::nullopt},      {"12345", std::nullopt},
      {std::string(63, 'a'), std::string(63, 'a')},                 {std::string(64, 'a'), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(restaurant::normalize_lan_host_name(c.name), c.host) << c.name;
}

}  // namespace
}  // namespace pos::test
