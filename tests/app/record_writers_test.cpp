// The JSON text of the small records that list commands answer: exact key
// order, every key written, null for an absent value, integers as integers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/barcode_channel.hpp"
#include "app/list_records.hpp"
#include "json/json.hpp"
#include "phone/shop/phone_shop_key_readers.hpp"

namespace pos::app {
namespace {

using phone::RepairPartUsage;

TEST(RecordWriters, BarcodeEvent) {
  const BarcodeEvent event{"supplier_added", "ACME \"North\"\nDepot", "phone-3", "SUPPLIERS"};
  EXPECT_EQ(json::to_text(event),
            R"({"kind":"supplier_added","barcode":"ACME \"North\"\nDepot","device":"phone-3","mode":"SUPPLIERS"})");
}

TEST(RecordWriters, SupplierLists) {
  EXPECT_EQ(json::to_text(std::vector<SupplierSummary>{}), "[]");
  EXPECT_EQ(json::to_text(std::vector<SupplierSummary>{
                {1, "Dépôt", std::nullopt, std::nullopt, std::nullopt, "2026-01-02 10:00:00"},
                {2, "B", "+212 6", "b@example.com", "n", "2026-01-03 10:00:00"}}),
            R"([{"id":1,"name":"Dépôt","phone":null,"email":null,"notes":null,"created_at":"2026-01-02 10:00:00"},)"
            R"({"id":2,"name":"B","phone":"+212 6","email":"b@example.com","notes":"n","created_at":"2026-01-03 10:00:00"}])");

  SupplierRma rma;
  rma.id = 5;
  rma.rma_number = "RMA-0005";
  rma.qty = 3;
  rma.status = "open";
  rma.opened_at = "2026-02-01";
  EXPECT_EQ(json::to_text(rma),
            R"({"id":5,"rma_number":"RMA-0005","supplier_id":null,"product_barcode":null,"product_name":null,)"
            R"("qty":3,"reason":null,"status":"open","opened_at":"2026-02-01","closed_at":null,"notes":null,)"
            R"("refund_cents":null,"restocked":false})");

  const SupplierLedgerEntry entry{9, "rma_debit_reversal", -150, "MAD", std::nullopt, "2026-02-02", "Amal"};
  EXPECT_EQ(json::to_text(entry),
            R"({"id":9,"kind":"rma_debit_reversal","amount_cents":-150,"currency":"MAD","reference":null,)"
            R"("created_at":"2026-02-02","operator":"Amal"})");
}

TEST(RecordWriters, PhoneAndRepairLists) {
  const PendingUnlockFollowup followup{1, "Apple", "iPhone 12", "3569", "Karim", "2026-01-01", 4};
  EXPECT_EQ(json::to_text(followup),
            R"({"id":1,"brand":"Apple","model":"iPhone 12","imei":"3569","seller_name":"Karim",)"
            R"("followup_at":"2026-01-01","days_overdue":4})");

  const RepairPartUsage part{3, "SCR-1", 1.0, std::nullopt, "2026-01-05 12:00:00", std::nullopt, std::nullopt};
  EXPECT_EQ(json::to_text(part),
            R"({"id":3,"barcode":"SCR-1","qty":1.0,"unit_cost_cents":null,"deducted_at":"2026-01-05 12:00:00",)"
            R"("deducted_by":null,"reversed_at":null})");

  const PhonePriceEntry price{4, std::nullopt, "F2L", 129900, "2026-01-06", 2, "manual"};
  EXPECT_EQ(json::to_text(price),
            R"({"id":4,"imei":null,"serial_number":"F2L","listed_price_cents":129900,"listed_at":"2026-01-06",)"
            R"("listed_by":2,"source":"manual"})");

  const PhoneImeiMatch sold{7, "", "Samsung", "A54", std::nullopt, "clear", 1};
  EXPECT_EQ(json::to_text(sold),
            R"({"id":7,"imei":"","brand":"Samsung","model":"A54","product_barcode":null,"device_status":"clear",)"
            R"("is_sold":1})");
}

TEST(RecordWriters, RealsInExponentFormAndNonFiniteAsNull) {
  RepairPartUsage part{1, "b", 1.5e-7, 1, "t", "u", "v"};
  EXPECT_NE(json::to_text(part).find(R"("qty":1.5e-7)"), std::string::npos) << json::to_text(part);
  part.qty = std::numeric_limits<double>::infinity();
  EXPECT_NE(json::to_text(part).find(R"("qty":null)"), std::string::npos) << json::to_text(part);
}

}  // namespace
}  // namespace pos::app
