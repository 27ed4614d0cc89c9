// Repair tickets through the command handler: ticket numbers, the status
// change and its events, updates, and parts leaving stock once per order by
// whichever road comes first.
#include <vector>

#include "rentals_test_support.hpp"

namespace pos::test {
namespace {

constexpr const char* kNow = "2026-03-01T10:00:00.250+00:00";

class ServiceOrdersTest : public RentalsTest {
 protected:
  std::string create(const std::string& extra = "") {
    return call_text("service_order_create", R"({"input":{"customer_name":"Amel","customer_phone":"0550",)"
                                             R"("item_name":"Phone X","problem_description":"cracked screen")" +
                                                 extra + "}}");
  }
  std::string status(std::int64_t id, const std::string& to) {
    return call_text("service_order_update_status", R"({"id":)" + std::to_string(id) + R"(,"status":")" + to + "\"}");
  }
  std::string update(std::int64_t id, const std::string& fields) {
    return call_text("service_order_update", R"({"id":)" + std::to_string(id) + R"(,"update":)" + fields + "}");
  }
  std::string record_parts(std::int64_t id, const std::string& parts, const std::string& extra = "") {
    return call_text("service_order_record_parts_usage",
                     R"({"serviceOrderId":)" + std::to_string(id) + R"(,"parts":)" + parts + extra + "}");
  }
  std::int64_t stock(const std::string& barcode) {
    return scalar_int("SELECT stock_quantity FROM products WHERE barcode = '" + barcode + "'");
  }
};

TEST_F(ServiceOrdersTest, TicketsAreNeverGivenTwice) {
  const auto first = create(R"(,"customer_id":"  ","priority":"")");
  EXPECT_EQ(first.substr(0, first.find(",\"created_at\"")),
            std::string(R"({"id":1,"ticket_number":1,"customer_id":null,"customer_name":"Amel","customer_phone":"0550",)"
                        R"("item_name":"Phone X","item_identifier":"","problem_description":"cracked screen",)"
                        R"("diagnosis_notes":"","status":"received","priority":"normal","parts_json":"[]",)"
                        R"("labor_cost":0.0,"estimated_cost":0.0,"final_cost":null,"deposit_paid":0.0,"is_paid":false,)"
                        R"("linked_sale_id":null,"received_at":")") +
                kNow + R"(","estimated_completion":"","completed_at":null,"delivered_at":null)");
  EXPECT_NE(first.find(std::string(R"("updated_at":")") + kNow + R"(","phone_registration_id":null,"parts_deducted_at":null})"),
            std::string::npos);
  EXPECT_EQ(scalar_int("SELECT created_at GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:*' FROM service_orders"), 1);
  EXPECT_EQ(events(), std::vector<std::string>{
                          R"(repair.received {"customer":"Amel","item":"Phone X","problem":"cracked screen","ticket":1})"});

  EXPECT_NE(create(R"(,"customer_id":" C-9 ","priority":"urgent","received_at":"yesterday")").find(
                R"("ticket_number":2,"customer_id":" C-9 ")"),
            std::string::npos);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM service_orders WHERE priority='urgent' AND received_at='yesterday'"), 1);
  EXPECT_NE(create().find(R"("ticket_number":3)"), std::string::npos);
  // The highest ticket deleted: its number is not handed out again.
  EXPECT_EQ(call_text("service_order_delete", R"({"id":3})"), "null");
  EXPECT_NE(create().find(R"("ticket_number":4)"), std::string::npos);
  exec("DELETE FROM service_orders");
  EXPECT_NE(create().find(R"("ticket_number":5)"), std::string::npos);
  // Rows written elsewhere above the mark still count.
  exec("INSERT INTO service_orders (ticket_number, customer_name, item_name, received_at) VALUES (40, 'Old', 'Radio', 'x')");
  EXPECT_NE(create().find(R"("ticket_number":41)"), std::string::npos);
  EXPECT_EQ(call_text("service_order_delete", R"({"id":999})"), "ERR: Query returned no rows");
}

TEST_F(ServiceOrdersTest, CompletionTakesTheStoredListOnceAndTellsTheCustomerEachTime) {
  add_product("A", 1);
  add_product("B", 10);
  add_product("C", 10);
  ASSERT_NE(create().find("\"id\":1"), std::string::npos);
  ASSERT_NE(update(1, R"({"parts_json":"[{\"barcode\":\"A\",\"quantity\":2},{\"part_sku\":\"B\",\"quantity\":1.9},)"
                      R"({\"barcode\":\" \",\"quantity\":1},{\"barcode\":\"C\"}]"})")
                .find("\"id\":1"),
            std::string::npos);
  const auto done = status(1, "completed");
  EXPECT_NE(done.find(std::string(R"("completed_at":")") + kNow), std::string::npos);
  EXPECT_NE(done.find(std::string(R"("parts_deducted_at":")") + kNow), std::string::npos);
  EXPECT_EQ(stock("A"), 0);
  EXPECT_EQ(stock("B"), 9);
  EXPECT_EQ(stock("C"), 10);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM service_orders WHERE parts_decremented_at IS NULL"), 1);
  // Out and back in: no second take, the event again.
  EXPECT_NE(status(1, "waiting parts").find("\"status\":\"waiting parts\""), std::string::npos);
  EXPECT_NE(status(1, "completed").find("\"status\":\"completed\""), std::string::npos);
  EXPECT_NE(status(1, "completed").find("\"status\":\"completed\""), std::string::npos);
  EXPECT_EQ(stock("B"), 9);
  // The record road now does nothing either.
  EXPECT_EQ(record_parts(1, R"([{"barcode":"B","qty":3}])"), "null");
  EXPECT_EQ(stock("B"), 9);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM repair_parts_usage"), 0);

  EXPECT_NE(status(1, "delivered").find("\"delivered_at\":\""), std::string::npos);
  EXPECT_EQ(status(1, "completed"),
            "ERR: Invalid parameter name: Service order is already delivered — cannot change status");
  EXPECT_NE(status(1, "delivered").find("\"status\":\"delivered\""), std::string::npos);
  const std::string ready = R"(repair.ready {"customer":"Amel","item":"Phone X","ticket":1})";
  const std::string delivered = R"(repair.delivered {"customer":"Amel","item":"Phone X","ticket":1})";
  const auto seen = events();
  EXPECT_EQ(std::vector<std::string>(seen.begin() + 1, seen.end()),
            (std::vector<std::string>{ready, ready, ready, delivered, delivered}));
  EXPECT_EQ(status(5, "completed"), "ERR: Query returned no rows");
}

TEST_F(ServiceOrdersTest, ListsThatAreNotObjectsTakeNothingAndHugeQuantitiesRefuse) {
  add_product("A", 5);
  struct Case {
    const char* parts_json;
    std::string answer_part;  // found in the answer
    int stock_after;
    bool stamped;
  };
  const std::vector<Case> cases = {
      {"[1,2,3]", "\"status\":\"completed\"", 5, true},
      {"{\"barcode\":\"A\",\"quantity\":1}", "\"status\":\"completed\"", 5, true},
      {"not json", "\"status\":\"completed\"", 5, true},
      {"[{\"barcode\":\"A\",\"quantity\":-2}]", "\"status\":\"completed\"", 7, true},
      {"[{\"barcode\":\"A\",\"quantity\":1},{\"barcode\":\"A\",\"quantity\":4294967297}]",
       "ERR: Invalid parameter name: Service order part quantity is out of range", 5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parts_json);
    exec("DELETE FROM service_orders; UPDATE products SET stock_quantity = 5");
    ASSERT_EQ(create().substr(0, 5), "{\"id\"");
    const auto id = scalar_int("SELECT MAX(id) FROM service_orders");
    std::string escaped;
    for (char ch : std::string(c.parts_json)) {
      if (ch == '"') escaped += '\\';
      escaped += ch;
    }
    ASSERT_EQ(update(id, "{\"parts_json\":\"" + escaped + "\"}").substr(0, 4), "{\"id");
    EXPECT_NE(status(id, "completed").find(c.answer_part), std::string::npos);
    EXPECT_EQ(stock("A"), c.stock_after);
    EXPECT_EQ(scalar_int("SELECT parts_deducted_at IS NOT NULL FROM service_orders WHERE id = " + std::to_string(id)),
              c.stamped ? 1 : 0);
    EXPECT_EQ(scalar_int("SELECT status = 'completed' FROM service_orders WHERE id = " + std::to_string(id)),
              c.stamped ? 1 : 0);
  }
}

TEST_F(ServiceOrdersTest, RecordedPartsLeaveStockOnceAndNameTheSignedInUser) {
  add_product("P", 1);
  add_product("Q", 10);
  ASSERT_NE(create().find("\"id\":1"), std::string::npos);
  EXPECT_EQ(record_parts(1, R"([{"barcode":"P","qty":3,"unit_cost_cents":450},["Q",2,null],["Q",1,99],)"
                            R"({"barcode":"Q","qty":0},{"barcode":"Q","qty":-4},{"barcode":"GHOST","qty":1}])",
                         R"(,"deductedBy":"someone else")"),
            "null");
  EXPECT_EQ(stock("P"), -2);
  EXPECT_EQ(stock("Q"), 7);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM repair_parts_usage WHERE deducted_by = 'boss' AND deducted_at = '" +
                       std::string(kNow) + "'"),
            4);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM repair_parts_usage WHERE barcode = 'GHOST' AND product_id IS NULL"), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM repair_parts_usage WHERE barcode = 'P' AND qty = 3 AND unit_cost_cents = 450"), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM service_orders WHERE parts_decremented_at = parts_deducted_at"), 1);
  // Again, by either road: nothing.
  EXPECT_EQ(record_parts(1, R"([{"barcode":"Q","qty":1}])"), "null");
  EXPECT_NE(status(1, "completed").find("\"completed_at\""), std::string::npos);
  EXPECT_EQ(stock("Q"), 7);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM repair_parts_usage"), 4);

  // An empty list still closes both roads.
  ASSERT_NE(create().find("\"id\":2"), std::string::npos);
  ASSERT_NE(update(2, R"({"parts_json":"[{\"barcode\":\"Q\",\"quantity\":1}]"})").find("\"id\":2"), std::string::npos);
  EXPECT_EQ(record_parts(2, "[]"), "null");
  EXPECT_NE(status(2, "completed").find("\"completed\""), std::string::npos);
  EXPECT_EQ(stock("Q"), 7);

  // Refusals leave nothing.
  ASSERT_NE(create().find("\"id\":3"), std::string::npos);
  EXPECT_EQ(record_parts(3, R"([{"barcode":"Q","qty":1},{"barcode":"Q","qty":1.5}])"),
            "ERR: Invalid parameter name: Part quantities must be whole numbers");
  EXPECT_EQ(record_parts(99, R"([{"barcode":"Q","qty":1}])"), "ERR: FOREIGN KEY constraint failed");
  EXPECT_EQ(stock("Q"), 7);
  EXPECT_EQ(record_parts(3, R"([["Q",2]])").substr(0, 36), "ERR: invalid args `parts` for comman");
  EXPECT_EQ(record_parts(3, R"([{"qty":2}])"),
            "ERR: invalid args `parts` for command `service_order_record_parts_usage`: missing field `barcode`");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM service_orders WHERE id = 3 AND parts_deducted_at IS NULL"), 1);
  const auto tech = sign_in("tech", "cashier");
  set_override(tech.id, "service_orders", false);
  EXPECT_EQ(record_parts(3, "[]"), "ERR: Permission denied: service_orders");
}

TEST_F(ServiceOrdersTest, UpdateWritesOnlyWhatItIsGiven) {
  add_product("A", 5);
  ASSERT_NE(create(R"(,"customer_id":"C-1","phone_registration_id":7)").find("\"id\":1"), std::string::npos);
  exec("UPDATE service_orders SET updated_at = 'old'");
  const auto same = update(1, "{}");
  EXPECT_NE(same.find(std::string(R"("updated_at":")") + kNow), std::string::npos);
  EXPECT_NE(same.find(R"("customer_id":"C-1")"), std::string::npos);
  EXPECT_NE(update(1, R"({"customer_id":"","phone_registration_id":null,"clear_phone_registration_id":true})")
                .find(R"("customer_id":null)"),
            std::string::npos);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM service_orders WHERE phone_registration_id IS NULL"), 1);
  EXPECT_NE(update(1, R"({"customer_id":"C-2","clear_customer_id":true,"final_cost":12.5,"is_paid":true})")
                .find(R"("customer_id":"C-2")"),
            std::string::npos);
  const auto completed = update(1, R"({"status":"completed","parts_json":"[{\"barcode\":\"A\",\"quantity\":1}]"})");
  EXPECT_NE(completed.find(std::string(R"("completed_at":")") + kNow), std::string::npos);
  EXPECT_NE(completed.find(R"("final_cost":12.5,"deposit_paid":0.0,"is_paid":true)"), std::string::npos);
  EXPECT_NE(completed.find(R"("parts_deducted_at":null)"), std::string::npos);
  EXPECT_EQ(stock("A"), 5);
  EXPECT_EQ(events().size(), 1u);  // only the creation's
  EXPECT_EQ(update(9, R"({"status":"x"})"), "ERR: Query returned no rows");
  // Old rows without stamps still list.
  exec("UPDATE service_orders SET created_at = NULL, updated_at = NULL");
  EXPECT_NE(call_text("service_order_get_all").find(R"("created_at":"","updated_at":"")"), std::string::npos);
  exec("DELETE FROM service_orders");
  EXPECT_EQ(call_text("service_order_get_all"), "[]");
}

}  // namespace
}  // namespace pos::test
