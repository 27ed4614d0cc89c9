// v58-v64 of the phone register: device status, acquisition cycles with the
// per-cycle sold ledgers, serialized products with stock from the cycles,
// the removal of stock-ceiling triggers and the possession reconciliation.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "db/schema_probe.hpp"
#include "db/statement.hpp"
#include "v049_database_fixture.hpp"

namespace pos::db {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

// Handsets of a phone shop at v49:
//   1 sold through paid sale line 10 (line 11 belongs to an unpaid sale), PH-1
//   2 in the shop, PH-2
//   3 deleted while in the shop, PH-3 (whose own stock is 5)
//   4 without a product link; the older settings map it to PH-4
//   5 flagged sold without any paid sale line
// and a sold-IMEI row whose sale line is gone.
constexpr const char* kHandsetsSql = R"sql(
  INSERT INTO products (barcode, name, stock_quantity) VALUES
    ('PH-1', 'Phone one', 1), ('PH-2', 'Phone two', 0), ('PH-3', 'Phone three', 5), ('PH-4', 'Phone four', 0),
    ('PH-5', 'Phone five', 0);
  INSERT INTO phone_registrations
    (id, purchase_date, seller_name, seller_phone, seller_cin, imei, purchase_price_cents, product_barcode,
     deleted_at, is_sold, sold_at) VALUES
    (1, '2024-01-01', 'Ali', '0600', 'AB1', 'IMEI1', 50000, 'PH-1', NULL, 1, '2024-01-05'),
    (2, '2024-01-02', 'Bea', '0601', 'AB2', 'IMEI2', 40000, 'PH-2', NULL, 0, NULL),
    (3, '2024-01-03', 'Cem', '0602', 'AB3', 'IMEI3', 30000, 'PH-3', '2024-02-01', 0, NULL),
    (4, '2024-01-04', 'Dan', '0603', 'AB4', 'IMEI4', 20000, '  ', NULL, 0, NULL),
    (5, '2024-01-05', 'Eve', '0604', 'AB5', 'IMEI5', 10000, NULL, NULL, 1, NULL);
  INSERT INTO sales (id, payment_status) VALUES (1, 'paid'), (2, 'pending');
  INSERT INTO sale_items (id, sale_id, barcode, imei, phone_registration_id) VALUES
    (10, 1, 'PH-1', 'IMEI1', 1), (11, 2, 'PH-5', 'IMEI5', 5);
  INSERT INTO sold_imeis (imei, sale_item_id, sold_at) VALUES ('IMEI1', 10, '2024-01-05');
)sql";

class PhoneCycles : public test::V49Database {
 protected:
  void SetUp() override {
    V49Database::SetUp();
    auto g = guard();
    exec(*g, kHandsetsSql);
    exec_without_foreign_keys(*g, "INSERT INTO sold_imeis (imei, sale_item_id, sold_at) VALUES ('IMEI9', 999, '2023-12-31');");
    exec(*g, R"(INSERT INTO settings VALUES ('phone_register_barcodes', '{"4": "GONE"}'),
                                            ('phone_barcode_map', '{"4x": "PH-4", "5": "NOPE"}'))");
  }

  static std::string cycles(Connection& c) {
    return query_row(c, "SELECT group_concat(phone_registration_id || '#' || cycle_number || ':' || status || ':' || "
                        "COALESCE(sold_sale_item_id, '-'), ' ') FROM "
                        "(SELECT * FROM phone_acquisition_cycles ORDER BY phone_registration_id, cycle_number)",
                     {}, read_text).value();
  }
  static std::string products(Connection& c) {
    return query_row(c, "SELECT group_concat(barcode || ':' || stock_quantity || ':' || requires_serial, ' ') FROM "
                        "(SELECT * FROM products ORDER BY barcode)", {}, read_text).value();
  }
};

TEST_F(PhoneCycles, HandsetsGetCyclesLinkedSalesAndDerivedStock) {
  test::LogCapture logs;
  auto g = guard();
  ASSERT_TRUE(migrate_to(*g, 60));

  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM phone_registrations WHERE device_status = 'clear'"), 5);
  // The deleted handset gets its cycle too; a sold one points at its paid line.
  EXPECT_EQ(cycles(*g), "1#1:sold:10 2#1:in_stock:- 3#1:in_stock:- 4#1:in_stock:- 5#1:sold:-");
  EXPECT_EQ(query_row(*g, "SELECT acquired_at || '|' || seller_cin || '|' || sold_at FROM phone_acquisition_cycles "
                          "WHERE phone_registration_id = 1", {}, read_text).value(),
            "2024-01-01|AB1|2024-01-05");
  auto cycle_of_1 = scalar_int(*g, "SELECT id FROM phone_acquisition_cycles WHERE phone_registration_id = 1");
  EXPECT_EQ(scalar_int(*g, "SELECT cycle_id FROM sold_imeis WHERE imei = 'IMEI1'"), cycle_of_1);
  EXPECT_EQ(scalar_int(*g, "SELECT phone_cycle_id FROM sale_items WHERE id = 10"), cycle_of_1);
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM sale_items WHERE id = 11 AND phone_cycle_id IS NULL"), 1);

  // The row whose sale line is gone is kept aside, not dropped.
  EXPECT_EQ(query_row(*g, "SELECT imei || ':' || sale_item_id || ':' || reason FROM sold_imeis_quarantine", {},
                      read_text).value(),
            "IMEI9:999:sale line missing");
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM sold_imeis WHERE imei = 'IMEI9'"), 0);

  // The blank link was filled from the second key (the first names no
  // product; "4x" reads as 4 the way SQLite's CAST does). Stock: 0 or 1 from
  // the live cycles; the deleted handset's product is left alone.
  EXPECT_EQ(query_row(*g, "SELECT product_barcode FROM phone_registrations WHERE id = 4", {}, read_text).value(), "PH-4");
  EXPECT_EQ(products(*g), "PH-1:0:1 PH-2:1:1 PH-3:5:0 PH-4:1:1 PH-5:0:0");
  EXPECT_THAT(logs.lines(), Contains("info|v59: 1 sold IMEI row(s) without their sale line kept in sold_imeis_quarantine"));
}

TEST_F(PhoneCycles, TheSameImeiCanBeSoldOncePerCycle) {
  auto g = guard();
  ASSERT_TRUE(migrate_to(*g, 60));
  exec(*g, "INSERT INTO phone_acquisition_cycles (phone_registration_id, cycle_number) VALUES (1, 2);"
           "INSERT INTO sales (id) VALUES (3); INSERT INTO sale_items (id, sale_id, phone_registration_id) VALUES (12, 3, 1);");
  auto second = scalar_int(*g, "SELECT id FROM phone_acquisition_cycles WHERE phone_registration_id = 1 AND cycle_number = 2");
  EXPECT_TRUE(conn_execute(*g, "INSERT INTO sold_imeis (imei, cycle_id, sale_item_id) VALUES ('IMEI1', ?1, 12)", {second}));
  EXPECT_TRUE(conn_execute(*g, "UPDATE sale_items SET phone_cycle_id = ?1 WHERE id = 12", {second}));

  struct Refused {
    const char* name;
    const char* sql;
  };
  const Refused refused[] = {
      {"same IMEI, same cycle", "INSERT INTO sold_imeis (imei, cycle_id, sale_item_id) VALUES ('IMEI1', 1, 12)"},
      {"second row without a cycle", "INSERT INTO sold_imeis (imei, cycle_id, sale_item_id) VALUES ('IMEI2', NULL, 10);"
                                     "INSERT INTO sold_imeis (imei, cycle_id, sale_item_id) VALUES ('IMEI2', NULL, 12)"},
      {"second open cycle", "INSERT INTO phone_acquisition_cycles (phone_registration_id, cycle_number) VALUES (1, 3)"},
      {"one cycle sold by two lines", "UPDATE sale_items SET phone_cycle_id = 1 WHERE id = 11"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.name);
    EXPECT_FALSE(conn_execute_batch(*g, r.sql));
  }
}

TEST_F(PhoneCycles, LinkingAHandsetMarksItsProductSerialized) {
  auto g = guard();
  ASSERT_TRUE(migrate_to(*g, 60));
  exec(*g, "INSERT INTO phone_registrations (id, purchase_date, seller_name, seller_phone, seller_cin, product_barcode) "
           "VALUES (6, '2024-03-01', 'F', '', '', 'PH-5')");
  EXPECT_EQ(scalar_int(*g, "SELECT requires_serial FROM products WHERE barcode = 'PH-5'"), 1);
  exec(*g, "UPDATE products SET requires_serial = 0 WHERE barcode = 'PH-3';"
           "UPDATE phone_registrations SET product_barcode = 'PH-3' WHERE id = 6;"
           "UPDATE phone_registrations SET product_barcode = ' ' WHERE id = 6");
  EXPECT_EQ(scalar_int(*g, "SELECT requires_serial FROM products WHERE barcode = 'PH-3'"), 1);
}

TEST_F(PhoneCycles, SettingsThatAreNotAnObjectAreLeftAlone) {
  auto g = guard();
  exec(*g, "UPDATE settings SET value = 'not json {' WHERE key = 'phone_register_barcodes';"
           "UPDATE settings SET value = '[\"PH-4\", \"PH-4\", \"PH-4\", \"PH-4\", \"PH-4\"]' WHERE key = 'phone_barcode_map'");
  ASSERT_TRUE(migrate_to(*g, 60));
  EXPECT_EQ(query_row(*g, "SELECT product_barcode FROM phone_registrations WHERE id = 4", {}, read_text).value(), "  ");
}

TEST_F(PhoneCycles, CeilingTriggersOnProductsAreFoundByWhatTheyDo) {
  {
    auto g = guard();
    exec(*g, R"sql(
      CREATE TRIGGER trg_products_serialized_stock_insert BEFORE INSERT ON products
        WHEN NEW.requires_serial = 1 AND NEW.stock_quantity > 1 BEGIN SELECT RAISE(ABORT, 'ceiling'); END;
      CREATE TRIGGER "old ""quoted"" ceiling" BEFORE UPDATE ON products
        WHEN NEW.requires_serial = 1 AND NEW.stock_quantity > 1 BEGIN SELECT RAISE(ABORT, 'ceiling'); END;
      CREATE TRIGGER serial_stock_zero_one BEFORE UPDATE ON products
        WHEN NEW.stock_quantity NOT IN (0, 1) BEGIN SELECT raise(abort, 'STOCK MUST BE 0 OR 1'); END;
      CREATE TRIGGER products_no_negative_stock BEFORE UPDATE ON products
        WHEN NEW.stock_quantity < 0 BEGIN SELECT RAISE(ABORT, 'negative stock'); END;
      CREATE TRIGGER sale_items_ceiling BEFORE INSERT ON sale_items
        WHEN NEW.id > 1 BEGIN SELECT RAISE(ABORT, 'stock_quantity > 1'); END;
    )sql");
  }
  test::LogCapture logs;
  auto g = guard();
  ASSERT_TRUE(migrate_to(*g, 63));
  auto triggers = query_rows(*g, "SELECT name FROM sqlite_master WHERE type = 'trigger' ORDER BY name", {}, read_text).value();
  EXPECT_THAT(triggers, ElementsAre("products_no_negative_stock", "sale_items_ceiling",
                                    "trg_phone_link_marks_product_serialized",
                                    "trg_phone_relink_marks_product_serialized"));
  EXPECT_THAT(logs.lines(), Contains("info|v63: serialized stock ceiling removed (2 stale trigger(s) dropped)"));
  exec(*g, "UPDATE products SET stock_quantity = 3 WHERE barcode = 'PH-1'");
}

TEST_F(PhoneCycles, PossessionFollowsTheOpenCycle) {
  auto g = guard();
  ASSERT_TRUE(migrate_to(*g, 63));
  // Handset 2 carries a stale sold flag while the shop holds it, and its
  // product shows no stock; handset 7, deleted and without a cycle, stays so.
  exec(*g, "UPDATE phone_registrations SET is_sold = 1, sold_at = '2024-05-01' WHERE id = 2;"
           "UPDATE products SET stock_quantity = 0 WHERE barcode = 'PH-2';"
           "INSERT INTO phone_registrations (id, purchase_date, seller_name, seller_phone, seller_cin, deleted_at) "
           "VALUES (7, '2024-03-01', 'G', '', '', '2024-03-02');"
           "DELETE FROM phone_acquisition_cycles WHERE phone_registration_id = 5");
  test::LogCapture logs;
  ASSERT_TRUE(migrate_to(*g, 64));
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM phone_registrations WHERE id = 2 AND is_sold = 0 AND sold_at IS NULL"), 1);
  EXPECT_EQ(products(*g), "PH-1:0:1 PH-2:1:1 PH-3:5:0 PH-4:1:1 PH-5:0:0");
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM phone_acquisition_cycles WHERE phone_registration_id = 7"), 0);
  // Handset 5 (live, sold flag set) got its first cycle back as sold.
  EXPECT_EQ(query_row(*g, "SELECT status FROM phone_acquisition_cycles WHERE phone_registration_id = 5", {}, read_text).value(),
            "sold");
  EXPECT_THAT(logs.lines(),
              Contains("info|v64: reconciled handset possession (1 stock count(s), 1 legacy sold flag(s) repaired)"));
}

}  // namespace
}  // namespace pos::db
