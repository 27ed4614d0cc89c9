// Prescriptions: saves against the product list, the refill machine with its
// local-day expiry, the capture at the till, and the guards.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pharmacy/prescription_refill.hpp"
#include "rx_test_support.hpp"

namespace pos::pharmacy {
namespace {

using namespace std::chrono;

class Prescriptions : public test::RxTest {
 protected:
  void SetUp() override {
    RxTest::SetUp();
    insert_product("AMOX");
  }
  std::string upsert(const std::string& fields) {
    return call_text("upsert_prescription",
                     R"({"prescription":{"refills_used":0,"is_deleted":0,"status":"active",)" + fields + "}}");
  }
  std::int64_t add_rx(int total, int used, const std::string& status, std::optional<std::string> expiry) {
    auto g = guard();
    auto done = db::conn_execute(*g,
                                 "INSERT INTO prescriptions (rx_number, product_barcode, refills_total, refills_used, "
                                 "status, expiry_date, updated_at) VALUES ('RX-' || (SELECT COUNT(*) FROM "
                                 "prescriptions), 'AMOX', ?1, ?2, ?3, ?4, 'before')",
                                 {total, used, status, expiry});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
  }
  std::string state(std::int64_t id) {
    return text_value("SELECT refills_used || '|' || status || '|' || updated_at FROM prescriptions WHERE id = " +
                      std::to_string(id));
  }
};

std::string day_text(year_month_day d) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(d.year()), static_cast<unsigned>(d.month()),
                static_cast<unsigned>(d.day()));
  return text;
}

TEST_F(Prescriptions, SavesNeedAKnownProductAndKeepOnlyTheStoredColumns) {
  sign_in("Admin", "admin");
  EXPECT_EQ(upsert(R"("rx_number":"R1","product_barcode":"amox","refills_total":1)"),
            "ERR: Product with barcode 'amox' not found in inventory");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM prescriptions"), 0);

  const auto id = upsert(R"("rx_number":"R1","product_barcode":"AMOX","refills_total":2,"patient_id":42,)"
                         R"("dosage_value":2,"dosage_unit":"mg","created_at":"x","is_deleted":1)");
  EXPECT_EQ(call_text("get_prescription", R"({"id":)" + id + "}"),
            R"({"id":)" + id +
                R"(,"rx_number":"R1","patient_id":42,"doctor_name":null,"doctor_license":null,)"
                R"("product_barcode":"AMOX","dosage":null,"quantity_per_refill":null,"refills_total":2,)"
                R"("refills_used":0,"prescribed_date":null,"expiry_date":null,"status":"active","notes":null,)"
                R"("created_at":"2026-03-01T10:00:00.250+00:00","updated_at":"2026-03-01T10:00:00.250+00:00",)"
                R"("is_deleted":0,"dosage_value":null,"dosage_unit":null,"qty_per_dose":null,"doses_per_day":null,)"
                R"("duration_days":null})");
  EXPECT_EQ(upsert(R"("rx_number":"R1","product_barcode":"AMOX","refills_total":1)"),
            "ERR: UNIQUE constraint failed: prescriptions.rx_number");
  EXPECT_EQ(upsert(R"("id":999,"rx_number":"R9","product_barcode":"AMOX","refills_total":1)"),
            "ERR: Invalid parameter name: Prescription 999 not found");
  // Any status and count may be set by hand: the way to reopen a closed one.
  EXPECT_EQ(upsert(R"("id":)" + id + R"(,"rx_number":"R1","product_barcode":"AMOX","refills_total":1,)"
                   R"("refills_used":5,"status":"whatever")"),
            id);
  EXPECT_EQ(text_value("SELECT refills_used || status FROM prescriptions WHERE id = " + id), "5whatever");
  EXPECT_EQ(call_text("get_prescription", R"({"id":999})"), "null");

  // The list filters by patient and exact status, newest first.
  exec("INSERT INTO prescriptions (rx_number, patient_id, product_barcode, refills_total, status, created_at) VALUES "
       "('A', 1, 'AMOX', 1, 'active', '2026-01-01'), ('B', 2, 'AMOX', 1, 'active', '2026-01-03'), "
       "('C', 1, 'AMOX', 1, 'expired', '2026-01-02'), ('D', 1, 'AMOX', 1, 'active', '2026-01-04')");
  exec("UPDATE prescriptions SET is_deleted = 1 WHERE rx_number = 'D'");
  auto numbers = [&](const std::string& args) {
    auto text = call_text("list_prescriptions", args);
    std::string out;
    for (std::size_t at = text.find("\"rx_number\":\""); at != std::string::npos;
         at = text.find("\"rx_number\":\"", at + 1))
      out += text.substr(at + 13, text.find('"', at + 13) - at - 13) + " ";
    return out;
  };
  EXPECT_EQ(numbers(R"({"status":"active"})"), "B A ");
  EXPECT_EQ(numbers(R"({"patientId":1})"), "C A ");
  EXPECT_EQ(numbers(R"({"patientId":1,"status":"expired"})"), "C ");
  EXPECT_EQ(numbers(R"({"status":""})"), "");
  EXPECT_EQ(numbers(R"({"limit":1,"offset":1})"), "B ");
}

TEST_F(Prescriptions, RefillsMoveThroughTheirStatesAgainstTheLocalDay) {
  const year_month_day today{year(2026), month(3), day(1)};
  const auto now = test::kPinnedNow;
  struct Case {
    int total;
    int used;
    std::string status;
    std::optional<std::string> expiry;
    std::string outcome;
    std::string after;  // used|status|updated_at
  };
  const std::vector<Case> cases = {
      {3, 2, "active", std::nullopt, "ok", "3|exhausted|2026-03-01T10:00:00.250+00:00"},
      {3, 0, "active", std::nullopt, "ok", "1|active|2026-03-01T10:00:00.250+00:00"},
      {3, 3, "exhausted", std::nullopt, "Prescription is exhausted", "3|exhausted|before"},
      {3, 0, "cancelled", std::nullopt, "Prescription is cancelled", "0|cancelled|before"},
      {3, 0, "expired", "2099-01-01", "Prescription is expired", "0|expired|before"},
      {0, 0, "active", std::nullopt, "No refills remaining", "0|active|before"},
      // Case matters: only the exact closed statuses stop a refill.
      {3, 0, "Cancelled", std::nullopt, "ok", "1|active|2026-03-01T10:00:00.250+00:00"},
      // Expired yesterday: closed for good although the refill fails.
      {3, 0, "active", "2026-02-28", "Prescription has expired", "0|expired|before"},
      {3, 0, "active", "2026-3-1", "ok", "1|active|2026-03-01T10:00:00.250+00:00"},
      {3, 0, "active", "2026-03-01", "ok", "1|active|2026-03-01T10:00:00.250+00:00"},
      {3, 0, "active", "28/02/2026", "ok", "1|active|2026-03-01T10:00:00.250+00:00"},
      {3, 0, "active", "2026-02-30", "ok", "1|active|2026-03-01T10:00:00.250+00:00"},
      {3, 0, "active", "2026-02-28T10:00", "ok", "1|active|2026-03-01T10:00:00.250+00:00"},
      {2, 5, "active", std::nullopt, "No refills remaining", "5|active|before"},
  };
  for (const auto& c : cases) {
    const auto id = add_rx(c.total, c.used, c.status, c.expiry);
    const auto done = db_record_refill(*db_, id, now, today);
    EXPECT_EQ(done ? "ok" : done.error().message, c.outcome) << c.status << " " << c.expiry.value_or("-");
    EXPECT_EQ(state(id), c.after) << c.status << " " << c.expiry.value_or("-");
  }
  const auto missing = db_record_refill(*db_, 9999, now, today);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "Query returned no rows");
}

TEST_F(Prescriptions, RecordRefillCommandUsesTheLocalDayAndReadsItsSaleArguments) {
  sign_in("Admin", "admin");
  const auto today = local_day(test::kPinnedNow);
  const auto yesterday = year_month_day(sys_days(today) - days(1));
  const auto expired = add_rx(2, 0, "active", day_text(yesterday));
  const auto current = add_rx(2, 1, "active", day_text(today));

  EXPECT_EQ(call_text("record_refill", R"({"prescriptionId":)" + std::to_string(current) + "}").rfind(
                "ERR: invalid args `saleId` for command `record_refill`", 0),
            0u);
  EXPECT_EQ(call_text("record_refill", R"({"prescriptionId":)" + std::to_string(current) + R"(,"saleId":7})"), "null");
  EXPECT_EQ(state(current), "2|exhausted|2026-03-01T10:00:00.250+00:00");
  const std::string body = R"({"prescriptionId":)" + std::to_string(expired) + R"(,"saleId":7,"batchId":null})";
  EXPECT_EQ(call_text("record_refill", body), "ERR: Prescription has expired");
  EXPECT_EQ(call_text("record_refill", body), "ERR: Prescription is expired");
  EXPECT_EQ(state(expired), "0|expired|before");
}

TEST_F(Prescriptions, CaptureCreatesAnActiveOneRefillPrescription) {
  sign_in("Karim", "cashier");  // the till's own permission is enough
  auto capture = [&](const std::string& fields) {
    return call_text("capture_checkout_prescription",
                     R"({"prescription":{"refills_total":9,"refills_used":4,"status":"cancelled","is_deleted":1,)" +
                         fields + "}}");
  };
  EXPECT_EQ(capture(R"("rx_number":"   ","product_barcode":"AMOX")"), "ERR: Prescription number is required");
  EXPECT_EQ(capture(R"("rx_number":"C1","product_barcode":"NOPE")"),
            "ERR: Product with barcode 'NOPE' not found in inventory");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM prescriptions"), 0);

  exec("INSERT INTO prescriptions (id, rx_number, product_barcode, refills_total) VALUES (50, 'OLD', 'AMOX', 1)");
  const auto answer = capture(R"("id":50,"rx_number":"  C1 ","product_barcode":"AMOX","doctor_name":"  Dr Alami ",)"
                              R"("doctor_license":"   ","dosage":" 1/day ","quantity_per_refill":0)");
  EXPECT_EQ(answer,
            R"({"id":51,"rx_number":"C1","patient_id":null,"doctor_name":"Dr Alami","doctor_license":null,)"
            R"("product_barcode":"AMOX","dosage":" 1/day ","quantity_per_refill":1,"refills_total":1,)"
            R"("refills_used":0,"prescribed_date":null,"expiry_date":null,"status":"active","notes":null,)"
            R"("created_at":"2026-03-01T10:00:00.250+00:00","updated_at":"2026-03-01T10:00:00.250+00:00",)"
            R"("is_deleted":0,"dosage_value":null,"dosage_unit":null,"qty_per_dose":null,"doses_per_day":null,)"
            R"("duration_days":null})");
  EXPECT_EQ(text_value("SELECT rx_number FROM prescriptions WHERE id = 50"), "OLD");
  EXPECT_EQ(capture(R"("rx_number":"C1","product_barcode":"AMOX")"),
            "ERR: UNIQUE constraint failed: prescriptions.rx_number");

  struct Case {
    std::string given;
    std::string stored;
  };
  int n = 0;
  for (const auto& c : std::vector<Case>{{"", "1"}, {R"(,"quantity_per_refill":1)", "1"},
                                         {R"(,"quantity_per_refill":-4)", "1"}, {R"(,"quantity_per_refill":3)", "3"}}) {
    const std::string number = "Q" + std::to_string(++n);
    capture(R"("rx_number":")" + number + R"(","product_barcode":"AMOX")" + c.given);
    EXPECT_EQ(text_value("SELECT quantity_per_refill FROM prescriptions WHERE rx_number = '" + number + "'"), c.stored)
        << c.given;
  }
}

TEST_F(Prescriptions, CommandsNeedTheirPermission) {
  const std::string rx = R"({"prescription":{"rx_number":"R","product_barcode":"AMOX","refills_total":1,)"
                         R"("refills_used":0,"status":"active","is_deleted":0}})";
  struct Case {
    std::string command;
    std::string body;
    std::string key;
  };
  const std::vector<Case> cases = {
      {"upsert_prescription", rx, "pharmacy.prescriptions.manage"},
      {"get_prescription", R"({"id":1})", "pharmacy.prescriptions.view"},
      {"list_prescriptions", "{}", "pharmacy.prescriptions.view"},
      {"record_refill", R"({"prescriptionId":1,"saleId":1})", "pharmacy.rx.dispense"},
      {"capture_checkout_prescription", rx, "checkout"},
  };
  for (const auto& c : cases) EXPECT_EQ(call_text(c.command, c.body), "ERR: Authentication required") << c.command;
  const auto clerk = sign_in("Walid", "cashier");
  set_override(clerk.id, "checkout", false);
  for (const auto& c : cases) EXPECT_EQ(call_text(c.command, c.body), "ERR: Permission denied: " + c.key) << c.command;
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM prescriptions"), 0);
}

}  // namespace
}  // namespace pos::pharmacy
