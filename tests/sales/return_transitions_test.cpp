// A return's status changes with their stock and device effects: what
// completing puts back, what leaving Completed or deleting takes back, and
// the rows written and undone on the way.
#include <gtest/gtest.h>

#include "returns_test_support.hpp"

namespace pos::sales {
namespace {

class ReturnTransitions : public test::ReturnsTest {
 protected:
  void SetUp() override {
    ReturnsTest::SetUp();
    sign_in("Amal", "admin");
  }

  std::string row_of(std::int64_t id, const std::string& columns) {
    return text_value("SELECT " + columns + " FROM returns WHERE id = " + std::to_string(id));
  }

  std::int64_t effects_of(std::int64_t id) {
    return scalar_int("SELECT COUNT(*) FROM return_completion_effects WHERE return_id = " + std::to_string(id));
  }

  void stamp_completed_at(std::int64_t id) {
    exec("UPDATE returns SET completed_at = '2000-01-01 00:00:00' WHERE id = " + std::to_string(id));
  }

  // A registered handset, sold: its registration, a closed cycle and its
  // product at 0.
  std::int64_t sold_handset(const std::string& barcode, const std::string& condition_sql,
                            const std::string& imei_sql) {
    insert_product(barcode, 0);
    exec("INSERT INTO phone_registrations (purchase_date, seller_name, seller_phone, seller_cin, brand, model, "
         "connection_type, source_device_id, imei, product_barcode, condition, notes, is_sold, sold_at) VALUES "
         "('2026-01-01', 's', 'p', 'c', 'Brand', 'Model', 'usb', 'dev', " + imei_sql + ", '" + barcode + "', " +
         condition_sql + ", 'bought used', 1, '2026-02-01 10:00:00')");
    const auto registration = scalar_int("SELECT MAX(id) FROM phone_registrations");
    exec("INSERT INTO phone_acquisition_cycles (phone_registration_id, cycle_number, status, sold_at) VALUES (" +
         std::to_string(registration) + ", 1, 'sold', '2026-02-01 10:00:00')");
    return registration;
  }

  std::string handset_state(std::int64_t registration) {
    const auto id = std::to_string(registration);
    return text_value("SELECT COALESCE(condition, '<null>') || '|' || COALESCE(notes, '<null>') || '|' || is_sold || "
                      "'|' || (SELECT group_concat(status) FROM phone_acquisition_cycles "
                      "WHERE phone_registration_id = " +
                      id + ") || '|' || (SELECT stock_quantity FROM products WHERE barcode = product_barcode) FROM "
                      "phone_registrations WHERE id = " + id);
  }
};

TEST_F(ReturnTransitions, APlainProductIsRestockedOnceAndTakenBackExactly) {
  insert_product("P", 10);
  const auto id = add_return(ret("P", 2));

  EXPECT_EQ(set_status(id, "Completed"), "null");
  EXPECT_EQ(stock_of("P"), 12);
  EXPECT_EQ(row_of(id, "status || '|' || (completed_at IS NOT NULL)"), "COMPLETED|1");
  EXPECT_EQ(text_value("SELECT group_concat(effect || ':' || COALESCE(target_text, '') || ':' || quantity) FROM "
                       "return_completion_effects"),
            "completed::0,product_stock:P:2");

  // Completing again moves nothing and stamps the time again.
  stamp_completed_at(id);
  EXPECT_EQ(set_status(id, "COMPLETED"), "null");
  EXPECT_EQ(stock_of("P"), 12);
  EXPECT_NE(row_of(id, "completed_at"), "2000-01-01 00:00:00");

  // Leaving Completed takes the units back and keeps the old completion time.
  stamp_completed_at(id);
  EXPECT_EQ(set_status(id, "InProgress"), "null");
  EXPECT_EQ(stock_of("P"), 10);
  EXPECT_EQ(row_of(id, "status || '|' || completed_at"), "IN_PROGRESS|2000-01-01 00:00:00");
  EXPECT_EQ(effects_of(id), 0);

  EXPECT_EQ(set_status(id, "Rejected"), "null");
  EXPECT_EQ(stock_of("P"), 10);
  EXPECT_NE(row_of(id, "status || '|' || completed_at"), "REJECTED|2000-01-01 00:00:00");
  EXPECT_EQ(set_status(id, "Completed"), "null");
  EXPECT_EQ(stock_of("P"), 12);

  // Deleting a completed return takes its restock back with it.
  EXPECT_EQ(call_text("delete_return", R"({"id":)" + std::to_string(id) + "}"), "null");
  EXPECT_EQ(stock_of("P"), 10);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM returns") + effects_of(id), 0);
  const auto pending = add_return(ret("P", 4));
  EXPECT_EQ(call_text("delete_return", R"({"id":)" + std::to_string(pending) + "}"), "null");
  EXPECT_EQ(stock_of("P"), 10);

  const auto other = add_return(ret("P", 1));
  EXPECT_EQ(set_status(999, "Completed"), "ERR: Query returned no rows");
  EXPECT_EQ(set_status(other, "completed"), "ERR: Invalid parameter name: Unknown return status 'completed'");
  EXPECT_EQ(set_status(other, "Done"), "ERR: Invalid parameter name: Unknown return status 'Done'");
  EXPECT_EQ(row_of(other, "status"), "PENDING");
}

TEST_F(ReturnTransitions, AVariantLinesReturnMovesTheVariantOnlyBothWays) {
  insert_product("V", 10);
  exec("INSERT INTO product_variants (id, product_barcode, name, stock_quantity) VALUES (9, 'V', 'Red M', 3)");
  const auto sale = insert_sale_line("V", ", variant_id", ", 9");
  const auto id = add_return(ret("V", 2, R"(,"original_sale_id":)" + std::to_string(sale)));
  const auto variant = [&] { return scalar_int("SELECT stock_quantity FROM product_variants WHERE id = 9"); };

  EXPECT_EQ(set_status(id, "Completed"), "null");
  EXPECT_EQ(variant(), 5);
  EXPECT_EQ(stock_of("V"), 10);
  EXPECT_EQ(set_status(id, "Pending"), "null");
  EXPECT_EQ(variant(), 3);
  EXPECT_EQ(stock_of("V"), 10);
  EXPECT_EQ(set_status(id, "Completed"), "null");
  EXPECT_EQ(set_status(id, "Completed"), "null");
  EXPECT_EQ(variant(), 5);
}

TEST_F(ReturnTransitions, AReturnCompletedBeforeEffectsWereRecordedIsTakenBackAsItWasPutBack) {
  insert_product("L", 5);
  // Stored in the JSON spelling by an older release, without recorded effects.
  exec("INSERT INTO returns (product_barcode, product_name, quantity, status) VALUES ('L', 'Old', 2, 'Completed')");
  const auto id = scalar_int("SELECT MAX(id) FROM returns");
  EXPECT_EQ(set_status(id, "Completed"), "null");
  EXPECT_EQ(stock_of("L"), 5);
  EXPECT_EQ(set_status(id, "Pending"), "null");
  EXPECT_EQ(stock_of("L"), 3);
}

TEST_F(ReturnTransitions, ASoldHandsetComesBackToStockAndGoesBackToItsSale) {
  const auto handset = sold_handset("H", "'good'", "'356000000000001'");
  const auto sale = insert_sale_line("H", ", imei, serial_number, phone_registration_id",
                                     ", '356000000000001', 'S1', " + std::to_string(handset));
  const auto id = add_return(ret("H", 1, R"(,"imei":" 356000000000001 ","original_sale_id":)" + std::to_string(sale)));
  const std::string line = "SELECT COALESCE(imei, '-') || '|' || COALESCE(serial_number, '-') || '|' || "
                           "COALESCE(phone_registration_id, '-') FROM sale_items WHERE sale_id = " +
                           std::to_string(sale);
  const auto sold_line = text_value(line);
  const auto sold_state = handset_state(handset);
  EXPECT_EQ(sold_state, "good|bought used|1|sold|0");

  EXPECT_EQ(set_status(id, "Completed"), "null");
  EXPECT_EQ(text_value(line), "-|-|-");
  // Back in stock through its possession history, not by the return's quantity.
  EXPECT_EQ(handset_state(handset), "good_returned|bought used [returned via return #" + std::to_string(id) +
                                        "]|0|in_stock|1");
  EXPECT_EQ(text_value("SELECT details FROM audit_log WHERE action = 'phone_lifecycle_reversed'"),
            R"({"phone_registration_id":)" + std::to_string(handset) + R"(,"return_id":)" + std::to_string(id) +
                R"(,"action":"sold_to_available"})");

  // Reopened: sold again, with its line, condition and notes as they were.
  EXPECT_EQ(set_status(id, "Pending"), "null");
  EXPECT_EQ(text_value(line), sold_line);
  EXPECT_EQ(handset_state(handset), sold_state);
  EXPECT_EQ(effects_of(id), 0);
}

TEST_F(ReturnTransitions, AHandsetReturnWithoutItsIdentityMovesNothingEitherWay) {
  const auto handset = sold_handset("H2", "NULL", "'356000000000002'");
  const auto sale = insert_sale_line("H2", ", imei, phone_registration_id",
                                     ", '356000000000002', " + std::to_string(handset));
  const auto id = add_return(ret("H2", 1, R"(,"imei":"   ","original_sale_id":)" + std::to_string(sale)));
  const auto before = handset_state(handset);
  EXPECT_EQ(set_status(id, "Completed"), "null");
  EXPECT_EQ(handset_state(handset), before);
  EXPECT_EQ(set_status(id, "Rejected"), "null");
  EXPECT_EQ(handset_state(handset), before);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_acquisition_cycles WHERE phone_registration_id = " +
                       std::to_string(handset)),
            1);

  // With its identity an empty condition comes back as a used one.
  const auto with_identity =
      add_return(ret("H2", 1, R"(,"imei":"356000000000002","original_sale_id":)" + std::to_string(sale)));
  EXPECT_EQ(set_status(with_identity, "Completed"), "null");
  EXPECT_EQ(handset_state(handset).substr(0, 14), "used_returned|");
}

TEST_F(ReturnTransitions, AnElectronicsItemIsMarkedReturnedAndSoldAgainWhenTheReturnIsReopened) {
  insert_product("E", 0);
  exec("INSERT INTO electronics_register (brand, model, serial_number, serial_norm, product_barcode, "
       "lifecycle_status) VALUES ('Brand', 'Laptop', 'sn-1', 'SN-1', 'E', 'sold')");
  const auto id = add_return(ret("E", 3, R"(,"serial_number":"sn-1")"));
  const std::string item = "SELECT lifecycle_status || '|' || (returned_at IS NOT NULL) FROM electronics_register";

  EXPECT_EQ(set_status(id, "Completed"), "null");
  EXPECT_EQ(text_value(item), "returned|1");
  EXPECT_EQ(stock_of("E"), 1);  // the register sets it; the quantity is not added
  EXPECT_EQ(set_status(id, "Rejected"), "null");
  EXPECT_EQ(text_value(item).substr(0, 5), "sold|");
  EXPECT_EQ(stock_of("E"), 0);
}

TEST_F(ReturnTransitions, AFailedCompletionLeavesEverythingAsItWas) {
  insert_product("E2", 0);
  exec("INSERT INTO product_variants (id, product_barcode, name, stock_quantity) VALUES (4, 'E2', 'Blue', 1)");
  exec("INSERT INTO electronics_register (brand, model, product_barcode, lifecycle_status) VALUES "
       "('B', 'One', 'E2', 'sold'), ('B', 'Two', 'E2', 'sold')");
  const auto sale = insert_sale_line("E2", ", variant_id", ", 4");
  const auto id = add_return(ret("E2", 1, R"(,"original_sale_id":)" + std::to_string(sale)));
  EXPECT_EQ(set_status(id, "Completed"),
            "ERR: Invalid parameter name: ambiguous electronics barcode 'E2': 2 active records; refuse automatic "
            "lifecycle transition");
  EXPECT_EQ(row_of(id, "status || '|' || COALESCE(completed_at, '-')"), "PENDING|-");
  EXPECT_EQ(scalar_int("SELECT stock_quantity FROM product_variants WHERE id = 4"), 1);
  EXPECT_EQ(effects_of(id), 0);
}

}  // namespace
}  // namespace pos::sales
