// The pharmacy rules a sale passes: which lines are prescription or
// controlled items, whether a pharmacist must answer for them, whether the
// register entries cover the controlled lines, the register rows written,
// and the refills counted against prescriptions.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "checkout/pharmacy_stages.hpp"
#include "commands/commands_test_support.hpp"

namespace pos::checkout {
namespace {

class PharmacyStages : public test::CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    exec(R"sql(
      INSERT INTO products (id, barcode, name, price, requires_prescription, is_controlled)
      VALUES (1, 'RX', 'Amoxicillin', 5, 1, 0), (2, 'CTL', 'Morphine', 9, 0, 1), (3, 'PLAIN', 'Soap', 1, 0, 0);
    )sql");
  }

  static SaleItem line(std::int64_t product_id, std::string barcode, std::int32_t quantity) {
    SaleItem item;
    item.product_id = product_id;
    item.barcode = std::move(barcode);
    item.quantity = quantity;
    return item;
  }

  static ControlledSubstanceLog entry(std::string barcode, double quantity, std::string dispensed_by = "Amal") {
    ControlledSubstanceLog e;
    e.sale_id = "ignored";
    e.product_barcode = std::move(barcode);
    e.product_name = "Morphine";
    e.quantity = quantity;
    e.dispensed_by = std::move(dispensed_by);
    e.created_at = "ignored";
    return e;
  }

  ProductClasses classes_of(const std::vector<SaleItem>& lines) {
    auto classes = read_product_classes(*db_, lines);
    EXPECT_TRUE(classes) << classes.error().message;
    return classes.value_or(ProductClasses{});
  }

  static std::string outcome(const Result<void>& r) { return r ? "ok" : r.error().message; }

  void set(const std::string& key, const std::string& value) {
    auto g = guard();
    ASSERT_TRUE(db::conn_execute(*g, "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)", {key, value}));
  }
  void unset(const std::string& key) {
    auto g = guard();
    ASSERT_TRUE(db::conn_execute(*g, "DELETE FROM settings WHERE key = ?1", {key}));
  }

  std::string scalar_text(const std::string& sql) {
    auto g = guard();
    auto value = db::query_row(*g, sql, {}, db::read_text);
    EXPECT_TRUE(value) << sql << ": " << value.error().message;
    return value.value_or("");
  }
};

TEST_F(PharmacyStages, ProductClassesSumLinesByBarcode) {
  auto classes = classes_of({line(2, "CTL", 2), line(1, "RX", 1), line(2, "CTL", 1), line(3, "PLAIN", 4),
                             line(999, "GONE", 1)});
  EXPECT_EQ(classes.prescription, (std::map<std::string, std::int64_t>{{"CTL", 3}, {"RX", 1}}));
  EXPECT_EQ(classes.controlled, (std::map<std::string, std::int64_t>{{"CTL", 3}}));
}

TEST_F(PharmacyStages, PharmacistGateFollowsTheSettingsAndTheProfile) {
  const std::string required = "Invalid parameter name: Pharmacist signature required for prescription items";
  const auto controlled = classes_of({line(2, "CTL", 1)});
  const auto rx_only = classes_of({line(1, "RX", 1)});
  const auto plain = classes_of({line(3, "PLAIN", 1)});
  SaleRequest request;

  struct Case {
    const char* require;  // null: setting absent
    const char* all_rx;
    const ProductClasses* classes;
    std::string expected;
  };
  for (const Case& c : {
           Case{nullptr, nullptr, &controlled, required},
           Case{nullptr, nullptr, &rx_only, required},
           Case{" No ", nullptr, &controlled, "ok"},
           Case{"yes", "OFF", &rx_only, "ok"},
           Case{"", "off", &controlled, required},
           Case{nullptr, nullptr, &plain, "ok"},
       }) {
    c.require ? set("requirePharmacistForRx", c.require) : unset("requirePharmacistForRx");
    c.all_rx ? set("pharmacy_require_pharmacist_signature_all_rx", c.all_rx)
             : unset("pharmacy_require_pharmacist_signature_all_rx");
    EXPECT_EQ(outcome(check_pharmacist_gate(*db_, request, *c.classes)), c.expected)
        << (c.require ? c.require : "-") << " / " << (c.all_rx ? c.all_rx : "-");
  }

  // A named pharmacist must exist and be active, staff account included.
  const std::int64_t off_user = add_user("Dina", "pharmacist", false);
  exec(R"sql(INSERT INTO pharmacists (id, full_name, license_number, pin_hash, is_active, user_id)
             VALUES (7, 'Amal', 'L7', 'h', 1, NULL), (8, 'Badr', 'L8', 'h', 0, NULL);)sql");
  {
    auto g = guard();
    ASSERT_TRUE(db::conn_execute(*g, "INSERT INTO pharmacists (id, full_name, license_number, pin_hash, is_active, "
                                     "user_id) VALUES (9, 'Dina', 'L9', 'h', 1, ?1)", {off_user}));
  }
  for (auto [id, expected] : std::vector<std::pair<std::int64_t, std::string>>{
           {7, "ok"},
           {8, "Invalid parameter name: Pharmacist is inactive"},
           {9, "Invalid parameter name: Pharmacist is inactive"},
           {10, "Invalid parameter name: Pharmacist not found"}}) {
    request.pharmacist_id = id;
    EXPECT_EQ(outcome(check_pharmacist_gate(*db_, request, controlled)), expected) << id;
  }
}

TEST_F(PharmacyStages, ControlledEntriesMustCoverTheControlledLines) {
  const auto classes = classes_of({line(2, "CTL", 2), line(2, "CTL", 1), line(1, "RX", 1)});
  const std::string prefix = "Invalid parameter name: Controlled substance log ";
  struct Case {
    std::optional<std::vector<ControlledSubstanceLog>> entries;
    std::string expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const Case& c : {
           Case{std::vector{entry("CTL", 1.5), entry("CTL", 1.5)}, "ok"},
           Case{std::vector{entry("CTL", 3), entry("OTHER", -1)}, "ok"},
           Case{std::vector{entry("CTL", 2), entry("CTL", 2)}, prefix + "quantity for CTL does not match sold quantity"},
           Case{std::vector{entry("CTL", 3, "   ")}, prefix + "entry for CTL is incomplete"},
           Case{std::vector{entry("CTL", 0)}, prefix + "quantity for CTL must be positive"},
           Case{std::vector{entry("CTL", nan)}, prefix + "quantity for CTL must be positive"},
           Case{std::vector{entry("RX", 1)}, prefix + "entry missing for CTL"},
           Case{std::vector<ControlledSubstanceLog>{}, prefix + "entries are required for controlled items"},
           Case{std::nullopt, prefix + "entries are required for controlled items"},
       }) {
    SaleRequest request;
    request.controlled_substance_entries = c.entries;
    EXPECT_EQ(outcome(check_controlled_entries(*db_, request, classes)), c.expected) << c.expected;
  }

  // With the register switched off nothing is checked.
  set("controlledSubstanceLoggingEnabled", "False");
  EXPECT_EQ(outcome(check_controlled_entries(*db_, SaleRequest{}, classes)), "ok");
}

TEST_F(PharmacyStages, RegisterRowsCarryTheSaleAndThePharmacist) {
  exec("INSERT INTO pharmacists (id, full_name, license_number, pin_hash) VALUES (4, 'Amal Haddad', 'LIC-4', 'h')");
  SaleRequest request;
  request.pharmacist_id = 4;
  request.pharmacist_license_number = "LIC-4";
  auto first = entry("CTL", 1.5);
  first.patient_id = 12;
  first.rx_number = "RX-1";
  request.controlled_substance_entries = std::vector{first, entry("CTL", 0.5, "Badr")};
  {
    auto g = guard();
    ASSERT_EQ(outcome(write_controlled_substance_log(*g, request, 42)), "ok");
  }
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM controlled_substance_log WHERE sale_id = '42' AND pharmacist_id = 4 "
                       "AND pharmacist_name = 'Amal Haddad' AND pharmacist_license_number = 'LIC-4' "
                       "AND deleted_at IS NULL AND rx_scan_path IS NULL"),
            2);
  EXPECT_EQ(scalar_text("SELECT group_concat(dispensed_by || ':' || quantity || ':' || COALESCE(patient_id, '-') "
                        "|| ':' || COALESCE(rx_number, '-'), ',') FROM (SELECT * FROM controlled_substance_log "
                        "ORDER BY id)"),
            "Amal:1.5:12:RX-1,Badr:0.5:-:-");
  EXPECT_EQ(scalar_int("SELECT COUNT(DISTINCT created_at) FROM controlled_substance_log "
                       "WHERE created_at LIKE '____-__-__T__:__:__%+00:00'"),
            1);

  // Without a pharmacist the columns stay empty.
  request.pharmacist_id.reset();
  request.pharmacist_license_number.reset();
  request.controlled_substance_entries = std::vector{entry("CTL", 1)};
  {
    auto g = guard();
    ASSERT_EQ(outcome(write_controlled_substance_log(*g, request, 43)), "ok");
  }
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM controlled_substance_log WHERE sale_id = '43' "
                       "AND pharmacist_id IS NULL AND pharmacist_name IS NULL"),
            1);
}

TEST_F(PharmacyStages, RefillsAreCheckedAndCountedAgainstPrescriptions) {
  exec(R"sql(
    INSERT INTO patients (id, code, full_name) VALUES (1, 'P1', 'Sara'), (2, 'P2', 'Omar');
    INSERT INTO prescriptions (id, rx_number, patient_id, product_barcode, quantity_per_refill, refills_total,
                               refills_used, expiry_date, status)
    VALUES (1, 'A', 1, 'RX', 2, 3, 2, NULL, 'active'),
           (2, 'B', 1, 'RX', NULL, 5, 0, date('now', 'localtime', '-1 day'), 'active'),
           (3, 'C', 1, 'RX', NULL, 5, 0, date('now', 'localtime'), 'active'),
           (4, 'D', 1, 'RX', NULL, 5, 0, NULL, 'expired'),
           (5, 'E', 1, 'RX', NULL, 5, 0, NULL, 'cancelled'),
           (6, 'F', 1, 'RX', NULL, 2, 2, NULL, 'active'),
           (7, 'G', 2, 'RX', NULL, 5, 0, 'not a date', 'active'),
           (8, 'H', 1, 'SOAP', NULL, 5, 0, NULL, 'active'),
           (9, 'I', 1, 'RX', NULL, 5, 0, NULL, 'active');
    UPDATE prescriptions SET is_deleted = 1 WHERE id = 9;
  )sql");
  const std::string today = scalar_text("SELECT date('now', 'localtime')");
  const auto classes = classes_of({line(1, "RX", 2), line(3, "SOAP", 1)});

  auto refill = [&](std::vector<std::pair<std::int64_t, double>> refills, std::optional<std::int64_t> patient) {
    SaleRequest request;
    request.patient_id = patient;
    request.prescription_refills.emplace();
    for (auto [id, quantity] : refills) request.prescription_refills->push_back({id, quantity, std::nullopt});
    // As in a sale: a refusal rolls back the refills counted before it.
    auto g = guard();
    EXPECT_TRUE(db::conn_execute_batch(*g, "BEGIN IMMEDIATE"));
    auto result = outcome(apply_prescription_refills(*g, request, classes, today));
    EXPECT_TRUE(db::conn_execute_batch(*g, result == "ok" ? "COMMIT" : "ROLLBACK"));
    return result;
  };

  struct Case {
    std::vector<std::pair<std::int64_t, double>> refills;
    std::optional<std::int64_t> patient;
    std::string expected;
  };
  for (const Case& c : {
           Case{{{1, 2.5}}, 1, "Prescription refill quantity must be a whole number"},
           Case{{{1, 0}}, 1, "Prescription refill quantity must be positive"},
           Case{{{1, std::numeric_limits<double>::infinity()}}, 1, "Prescription refill quantity must be positive"},
           Case{{{1, 3}}, 1, "Prescription refill quantity exceeds allowed quantity per refill (2)"},
           Case{{{404, 1}}, 1, "Invalid parameter name: Prescription 404 not found"},
           Case{{{9, 1}}, 1, "Invalid parameter name: Prescription 9 not found"},
           Case{{{7, 1}}, 1, "Prescription does not belong to the selected patient"},
           Case{{{8, 1}}, 1, "Prescription refill product is not present as a prescription item in the sale"},
           Case{{{3, 2}, {7, 1}}, std::nullopt, "Prescription refill quantity exceeds sold quantity"},
           Case{{{2, 1}}, 1, "Prescription has expired"},
           Case{{{4, 1}}, 1, "Prescription is expired"},
           Case{{{5, 1}}, 1, "Prescription is cancelled"},
           Case{{{6, 1}}, 1, "No refills remaining"},
       }) {
    EXPECT_EQ(refill(c.refills, c.patient), c.expected) << c.expected;
  }
  EXPECT_EQ(scalar_text("SELECT status FROM prescriptions WHERE id = 2"), "active");

  // One refill per entry, whatever its quantity; the last one exhausts it.
  EXPECT_EQ(refill({{1, 2}}, 1), "ok");
  EXPECT_EQ(scalar_text("SELECT refills_used || ' ' || status FROM prescriptions WHERE id = 1"), "3 exhausted");
  EXPECT_EQ(refill({{1, 1}}, 1), "Prescription is exhausted");
  // Expiring today is still valid; an unreadable date is ignored.
  EXPECT_EQ(refill({{3, 1}, {7, 1}}, std::nullopt), "ok");
  EXPECT_EQ(scalar_text("SELECT group_concat(refills_used || ' ' || status, ',') FROM (SELECT * FROM prescriptions "
                        "WHERE id IN (3, 7) ORDER BY id)"),
            "1 active,1 active");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM prescriptions WHERE id IN (3, 7) AND updated_at LIKE '%+00:00'"), 2);
}

TEST(PharmacyFlag, OnUnlessPlainlyOff) {
  for (const char* off : {"0", "no", " OFF ", "False"}) EXPECT_FALSE(pharmacy_flag_on(std::string(off))) << off;
  for (const char* on : {"", "1", "yes", "nope", "disabled"}) EXPECT_TRUE(pharmacy_flag_on(std::string(on))) << on;
  EXPECT_TRUE(pharmacy_flag_on(std::nullopt));
}

TEST(PharmacyRecords, ReadRegisterEntriesAndRefills) {
  struct Case {
    const char* text;
    bool refill;
    const char* failure;  // null: reads
  };
  for (const Case& c : {
           Case{R"({"sale_id":"","product_barcode":"B","product_name":"N","quantity":2,"dispensed_by":"A",)"
                R"("created_at":"t","patient_id":null,"unknown":1})",
                false, nullptr},
           Case{R"({"sale_id":5,"product_barcode":"B","product_name":"N","quantity":2,"dispensed_by":"A",)"
                R"("created_at":"t"})",
                false, "invalid type: integer `5`, expected a string"},
           Case{R"({"sale_id":"s","product_barcode":"B","quantity":2,"dispensed_by":"A"})", false,
                "missing field `product_name`"},
           Case{R"([null,"s","B","N",null,1,null,null,null,null,null,null,null,null,null,null,null,null,"t"])", false,
                "invalid type: null, expected a string"},
           Case{R"([null,"s","B","N",null,1,null,null,null,null,null,null,null,null,"A"])", false,
                "invalid length 15, expected struct ControlledSubstanceLog with 19 elements"},
           Case{R"({"prescription_id":3,"quantity_dispensed":1})", true, nullptr},
           Case{R"([3,1.5,null])", true, nullptr},
           Case{R"([3,1.5])", true, "invalid length 2, expected struct PrescriptionRefillEntry with 3 elements"},
           Case{R"({"prescription_id":3,"quantity_dispensed":1,"batch_id":"b"})", true,
                "invalid type: string \"b\", expected i64"},
       }) {
    auto value = *json::parse_json_value_text(c.text);
    auto message = c.refill ? [&] { auto r = json::from_value<PrescriptionRefillEntry>(value);
                                    return r ? std::string() : r.error().message; }()
                            : [&] { auto r = json::from_value<ControlledSubstanceLog>(value);
                                    return r ? std::string() : r.error().message; }();
    EXPECT_EQ(message, c.failure ? c.failure : "") << c.text;
  }
}

}  // namespace
}  // namespace pos::checkout
