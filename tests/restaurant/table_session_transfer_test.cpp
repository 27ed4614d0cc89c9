// Moving a seating to another table and joining seatings, with their orders,
// over a real store database.
#include <string>

#include "table_session_test_support.hpp"

namespace pos::test {
namespace {

std::string str(std::int64_t v) { return std::to_string(v); }

class SessionTransferTest : public TableSessionTest {
 protected:
  std::string transfer(std::int64_t from, std::int64_t to) {
    return call_text("restaurant_transfer_table_session",
                     "{\"fromTableId\":" + str(from) + ",\"toTableId\":" + str(to) + "}");
  }
  std::string merge(std::int64_t target, const std::string& sources) {
    return call_text("restaurant_merge_table_sessions",
                     "{\"targetTableId\":" + str(target) + ",\"sourceTableIds\":" + sources + "}");
  }
  std::string order_money(std::int64_t order) {
    return text("SELECT subtotal_cents || '/' || total_cents || '/' || balance_cents FROM restaurant_orders WHERE id = " +
                str(order));
  }
};

TEST_F(SessionTransferTest, TransferMovesTheSeatingAndItsOrder) {
  const auto waiter = add_user("Omar", "waiter");
  ASSERT_EQ(open(1, ",\"guestCount\":3,\"serverId\":" + str(waiter)).rfind("{", 0), 0u);
  const auto source = scalar_int("SELECT id FROM table_sessions WHERE table_id = 1");
  const auto order = seed_order(1);

  const auto answer = transfer(1, 2);
  const auto fresh = scalar_int("SELECT id FROM table_sessions WHERE table_id = 2 AND closed_at IS NULL");
  EXPECT_EQ(answer.rfind("{\"id\":" + str(fresh) + ",\"table_id\":2,\"restaurant_order_id\":" + str(order) +
                             ",\"server_id\":" + str(waiter) + ",\"guest_count\":3,",
                         0),
            0u)
      << answer;
  EXPECT_NE(answer.find("\"transferred_from_session_id\":" + str(source) +
                        ",\"merged_from_session_ids_json\":\"[]\",\"reservation_id\":null,"),
            std::string::npos)
      << answer;
  EXPECT_EQ(scalar_int("SELECT closed_at IS NOT NULL FROM table_sessions WHERE id = " + str(source)), 1);
  EXPECT_EQ(text("SELECT table_id || '/' || table_session_id FROM restaurant_orders WHERE id = " + str(order)),
            "2/" + str(fresh));
  EXPECT_EQ(text("SELECT event_type || ' ' || event_payload_json || ' ' || actor_user_id FROM restaurant_order_events "
                 "WHERE order_id = " + str(order)),
            "table_transferred {\"from_table_id\":1,\"new_session_id\":" + str(fresh) +
                ",\"source_session_id\":" + str(source) + ",\"to_table_id\":2} " + str(user_.id));

  // Refusals, each leaving the seating where it is.
  open_id(3);
  struct Case {
    std::int64_t from, to;
    std::string error;
  };
  for (const Case& c : {Case{2, 2, "cannot transfer to the same table"}, Case{5, 4, "session_not_found"},
                        Case{2, 3, "table_already_open"}, Case{2, 99, "table_not_found"}}) {
    EXPECT_EQ(transfer(c.from, c.to), "ERR: " + c.error) << c.from << "->" << c.to;
  }
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM table_sessions"), 3);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM restaurant_order_events"), 1);

  // A seating without an order moves alone and tells no event log.
  const auto answer_without = transfer(3, 4);
  EXPECT_NE(answer_without.find("\"table_id\":4,\"restaurant_order_id\":null,"), std::string::npos) << answer_without;
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM restaurant_order_events"), 1);
}

TEST_F(SessionTransferTest, MergeFoldsSourceOrdersIntoTheTargetAndRecomputesItsMoney) {
  open_id(1);
  const auto s2 = open_id(2);
  const auto s3 = open_id(3);
  const auto target = seed_order(1, "discount_cents = 100, tax_cents = 50, service_charge_cents = 200");
  seed_item(target, 1000);
  seed_item(target, 500, "voided");
  seed_item(target, 300, "comped");
  seed_item(target, 700, "served");
  seed_payment(target, 400);
  seed_payment(target, 999, /*voided=*/true);
  const auto source = seed_order(2);
  seed_item(source, 250, "ready");
  seed_item(source, 150);

  // Table 5 has no seating and table 2 is named twice: both are passed over.
  const auto answer = merge(1, "[2,5,2,3]");
  const std::string list = "[" + str(s2) + "," + str(s3) + "]";
  EXPECT_NE(answer.find("\"closed_at\":null,\"transferred_from_session_id\":null,\"merged_from_session_ids_json\":\"" +
                        list + "\""),
            std::string::npos)
      << answer;
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM table_sessions WHERE closed_at IS NULL"), 1);
  // subtotal 1000 + 700 + 250 + 150; total - 100 + 50 + 200; balance less the 400 still paid.
  EXPECT_EQ(order_money(target), "2100/2250/1850");
  EXPECT_EQ(text("SELECT service_status || '/' || (closed_at IS NOT NULL) FROM restaurant_orders WHERE id = " +
                 str(source)),
            "closed/1");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM restaurant_order_items WHERE order_id = " + str(source)), 0);
  EXPECT_EQ(text("SELECT group_concat(kitchen_status || ':' || course, ',') FROM (SELECT * FROM "
                 "restaurant_order_items WHERE total_cents IN (250, 150) ORDER BY id)"),
            "ready:2,pending:2");
  EXPECT_EQ(text("SELECT event_payload_json FROM restaurant_order_events WHERE event_type = 'tables_merged'"),
            "{\"merged_session_ids\":" + list + ",\"source_table_ids\":[2,5,2,3],\"target_table_id\":1}");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM restaurant_order_events WHERE order_id = " + str(source)), 0);

  // A second merge adds to the list; money paid beyond the total leaves no negative balance.
  const auto s4 = open_id(4);
  seed_payment(target, 5000);
  ASSERT_EQ(merge(1, "[4]").rfind("{", 0), 0u);
  EXPECT_EQ(text("SELECT merged_from_session_ids_json FROM table_sessions WHERE table_id = 1 AND closed_at IS NULL"),
            "[" + str(s2) + "," + str(s3) + "," + str(s4) + "]");
  EXPECT_EQ(order_money(target), "2100/2250/0");
}

TEST_F(SessionTransferTest, ASourceOrderWithPaymentsRefusesTheWholeMerge) {
  open_id(1);
  open_id(2);
  open_id(3);
  const auto target = seed_order(1);
  seed_item(target, 1000);
  const auto paid = seed_order(2);
  seed_item(paid, 400);
  seed_payment(paid, 400);
  const auto unpaid = seed_order(3);
  seed_item(unpaid, 300);

  // Table 3 comes first, so its items had already moved when table 2 refused.
  EXPECT_EQ(merge(1, "[3,2]"), "ERR: source_order_has_payments");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM table_sessions WHERE closed_at IS NULL"), 3);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM restaurant_order_items WHERE order_id = " + str(unpaid)), 1);
  EXPECT_EQ(text("SELECT group_concat(service_status) FROM restaurant_orders"), "new,new,new");
  EXPECT_EQ(order_money(target), "0/0/0");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM restaurant_order_events"), 0);
  EXPECT_EQ(text("SELECT merged_from_session_ids_json FROM table_sessions WHERE table_id = 1"), "[]");

  // Once that payment is voided the orders join.
  exec("UPDATE restaurant_payments SET voided_at = datetime('now')");
  ASSERT_EQ(merge(1, "[3,2]").rfind("{", 0), 0u);
  EXPECT_EQ(order_money(target), "1700/1700/1700");
}

TEST_F(SessionTransferTest, AnOrderMovesOntoATargetSeatingThatHasNone) {
  const auto s1 = open_id(1);
  open_id(2);
  open_id(3);
  const auto first = seed_order(2, "tax_cents = 30");
  seed_item(first, 300);
  seed_payment(first, 100);  // it moves whole, so its payment moves with it
  const auto second = seed_order(3);
  seed_item(second, 200);

  const auto answer = merge(1, "[2,3]");
  EXPECT_EQ(answer.rfind("{\"id\":" + str(s1) + ",\"table_id\":1,\"restaurant_order_id\":" + str(first) + ",", 0), 0u)
      << answer;
  EXPECT_EQ(text("SELECT table_id || '/' || table_session_id || '/' || service_status FROM restaurant_orders "
                 "WHERE id = " + str(first)),
            "1/" + str(s1) + "/new");
  EXPECT_EQ(text("SELECT service_status FROM restaurant_orders WHERE id = " + str(second)), "closed");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM restaurant_order_items WHERE order_id = " + str(first)), 2);
  EXPECT_EQ(order_money(first), "500/530/430");
  EXPECT_EQ(text("SELECT group_concat(event_type || '@' || order_id) FROM restaurant_order_events"),
            "tables_merged@" + str(first));
}

TEST_F(SessionTransferTest, RefusedArgumentsAndAFailedStepLeaveEverythingAsItWas) {
  const auto s1 = open_id(1);
  open_id(2);
  struct Case {
    std::int64_t target;
    std::string sources, error;
  };
  for (const Case& c : {Case{1, "[]", "source_table_ids must not be empty"},
                        Case{1, "[2,1]", "target table cannot be in source list"},
                        Case{6, "[2]", "target table has no active session"}}) {
    EXPECT_EQ(merge(c.target, c.sources), "ERR: " + c.error) << c.sources;
  }

  const auto target = seed_order(1);
  seed_item(target, 800);
  const auto source = seed_order(2);
  seed_item(source, 200);
  exec("UPDATE table_sessions SET merged_from_session_ids_json = 'not a list' WHERE id = " + str(s1));
  exec("CREATE TRIGGER refuse_events BEFORE INSERT ON restaurant_order_events "
       "BEGIN SELECT RAISE(ABORT, 'event log is read-only'); END");
  EXPECT_EQ(merge(1, "[2]"), "ERR: event append failed: event log is read-only");
  EXPECT_EQ(transfer(2, 3), "ERR: event append failed: event log is read-only");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM table_sessions"), 2);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM table_sessions WHERE closed_at IS NULL"), 2);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM restaurant_order_items WHERE order_id = " + str(source)), 1);
  EXPECT_EQ(text("SELECT group_concat(service_status || '@' || table_id) FROM restaurant_orders"), "new@1,new@2");
  EXPECT_EQ(order_money(target), "0/0/0");

  // A stored list that does not read as one is replaced by what the merge writes.
  exec("DROP TRIGGER refuse_events");
  const auto s2 = scalar_int("SELECT id FROM table_sessions WHERE table_id = 2");
  ASSERT_EQ(merge(1, "[2]").rfind("{", 0), 0u);
  EXPECT_EQ(text("SELECT merged_from_session_ids_json FROM table_sessions WHERE id = " + str(s1)), "[" + str(s2) + "]");
  EXPECT_EQ(order_money(target), "1000/1000/1000");
}

}  // namespace
}  // namespace pos::test
