// The purge of a person's data through the command handler.
#include <string>

#include <gtest/gtest.h>

#include "phone_shop/shop_paper_test_support.hpp"

namespace pos::test {
namespace {

class ShopPurgeTest : public ShopPaperTest {
 protected:
  std::int64_t add_phone(const std::string& cin, const std::string& imei) {
    exec("INSERT INTO phone_registrations (purchase_date, seller_name, seller_phone, seller_cin, brand, model, imei, "
         "connection_type, source_device_id) VALUES ('2026-01-01', 'Seller', '0600', '" + cin + "', 'B', 'M', '" +
         imei + "', 'usb', 'dev')");
    return scalar_int("SELECT MAX(id) FROM phone_registrations");
  }
  void add_order(const std::string& imei) {
    exec("INSERT INTO service_orders (ticket_number, customer_name, item_name, item_identifier, received_at) "
         "VALUES ((SELECT COALESCE(MAX(ticket_number), 0) + 1 FROM service_orders), 'C', 'phone', '" + imei +
         "', '2026-01-02')");
  }
  std::string purge(const std::string& identifier) {
    return call_text("phoneshop_purge_subject",
                     R"({"subjectKind":"cin","subjectIdentifier":")" + identifier + R"(","reason":"request",)"
                     R"("operator":"someone else"})");
  }
  std::string report(const std::string& id) {
    auto g = guard();
    auto text = db::query_row(*g, "SELECT purged_tables FROM gdpr_purges WHERE id=?1", {std::stoll(id)}, db::read_text);
    return text ? *text : text.error().message;
  }
};

TEST_F(ShopPurgeTest, TwoPhonesByIdentityNumberAndTheKeptRecords) {
  const auto admin = sign_in("Root", "admin");
  const std::int64_t first = add_phone("AB123", "111");
  add_phone("AB123", "222");
  const std::int64_t other = add_phone("ZZ999", "333");
  add_order("111");
  add_order("222");
  add_order("222");
  add_order("333");
  exec("INSERT INTO repair_parts_usage (service_order_id, barcode, qty) SELECT id, 'p', 1 FROM service_orders");
  exec("INSERT INTO layaway_orders (ticket_number, customer_name, customer_phone, customer_id_number) VALUES "
       "(1, 'A', '0611', 'AB123'), (2, 'B', '0622', 'XX')");
  exec("INSERT INTO phone_acquisition_cycles (phone_registration_id, seller_cin) VALUES (" + std::to_string(first) +
       ", 'AB123'), (" + std::to_string(other) + ", 'AB123')");
  exec("INSERT INTO customer_credits (customer_id, customer_name) VALUES ('phone-customer:cin:AB123', 'A'), "
       "('phone-customer:cin:XAB123', 'B')");
  exec("INSERT INTO phone_shop_intakes (id, phone_register_id, created_at, updated_at, created_by_id, "
       "created_by_name, updated_by_id, updated_by_name) VALUES ('psi_1', " + std::to_string(first) +
       ", 't', 't', '1', 'A', '1', 'A')");

  const std::string id = purge(" AB123 ");
  ASSERT_FALSE(id.starts_with("ERR")) << id;
  EXPECT_EQ(report(id),
            "service_orders (3); intake_photos (delegated to frontend); contracts (delegated to frontend); "
            "phone_registrations (2); layaway_orders anonymised (1); customer_credits kept (1); "
            "phone_acquisition_cycles kept (1)");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_registrations"), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM service_orders"), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM repair_parts_usage"), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM layaway_orders WHERE customer_phone='' AND customer_id_number IS NULL"), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_shop_intakes"), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM gdpr_purges WHERE subject_identifier=' AB123 ' AND operator='Root' AND "
                       "reason='request' AND subject_kind='cin'"),
            1);
  // One audit row naming the purge, never the person.
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action='phoneshop_purge_subject' AND user='Root' AND "
                       "entity_id='" + id + "' AND details NOT LIKE '%AB123%'"),
            1);
  (void)admin;

  // Nothing left to match: the two delegated entries only.
  const std::string again = purge("nobody");
  EXPECT_EQ(report(again), "intake_photos (delegated to frontend); contracts (delegated to frontend)");
  EXPECT_EQ(purge("   "), "ERR: subject_identifier cannot be empty");
}

TEST_F(ShopPurgeTest, AWarrantyClaimRefusesAndLeavesEverythingAsItWas) {
  sign_in("Root", "admin");
  add_phone("CD456", "444");
  const std::int64_t claimed = add_phone("CD456", "555");
  add_order("444");
  exec("INSERT INTO layaway_orders (ticket_number, customer_name, customer_id_number) VALUES (1, 'A', 'CD456')");
  exec("INSERT INTO warranty_claims (phone_registration_id, claim_date) VALUES (" + std::to_string(claimed) +
       ", '2026-02-01')");
  const std::int64_t claim = scalar_int("SELECT MAX(id) FROM warranty_claims");

  EXPECT_EQ(purge("CD456"), "ERR: Purge refused: warranty claim " + std::to_string(claim) +
                                " refers to phone register entry " + std::to_string(claimed) + "; nothing was purged");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_registrations"), 2);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM service_orders"), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM layaway_orders WHERE customer_id_number='CD456'"), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM gdpr_purges"), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action='phoneshop_purge_subject'"), 0);

  sign_in("Mina", "manager");
  EXPECT_EQ(purge("CD456"), "ERR: Administrator access required");
}

}  // namespace
}  // namespace pos::test
