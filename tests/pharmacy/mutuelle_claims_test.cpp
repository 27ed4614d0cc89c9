// Insurers and the claims of the sales charged to them: the register, the
// claim list and its period, the status change, and the claims file read
// back by the CSV reader.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "pharmacist_test_support.hpp"
#include "pharmacy/claims_export.hpp"
#include "pharmacy/csv_text.hpp"

namespace pos::pharmacy::test {
namespace {

class MutuelleClaims : public PharmacyCommandsTest {
 protected:
  // Two insurers, two patients, and sales of insurer 1 around the end of
  // January; sale 4 belongs to insurer 2 and sale 5 to none.
  void seed_claims() {
    exec(R"sql(
      INSERT INTO mutuelles (id, name, code) VALUES (1, 'CNSS', 'C1'), (2, 'CNOPS', 'C2');
      INSERT INTO patients (id, code, full_name, national_id) VALUES
        (1, 'P-1', 'Alaoui, Sara', 'AB123'), (2, 'P-2', '=HYPERLINK("x")', NULL);
      INSERT INTO products (id, barcode, name, price) VALUES (1, 'RX-1', 'Doliprane', 3.33);
      INSERT INTO sales (id, device_id, total_amount, total_amount_cents, items_count, timestamp, mutuelle_id,
                         mutuelle_card_number, mutuelle_coverage_cents, patient_copay_cents, patient_id,
                         mutuelle_claim_status) VALUES
        (1, 'D', 29.98, 2998, 4, '2026-01-30 09:00:00', 1, 'CARD-1', 1998, 1000, 1, 'pending'),
        (2, 'D', 19.99, 1999, 1, '2026-01-31 23:30:00', 1, NULL, 1299, 700, 2, 'paid'),
        (3, 'D', 5.00, 500, 1, '2026-02-01 00:00:00', 1, 'CARD-3', 0, 500, NULL, NULL),
        (4, 'D', 5.00, 500, 1, '2026-01-30 10:00:00', 2, 'CARD-4', 0, 500, NULL, 'pending'),
        (5, 'D', 5.00, 500, 1, '2026-01-30 11:00:00', NULL, NULL, 0, 500, NULL, 'pending');
      INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, unit_price, unit_price_cents,
                              subtotal, subtotal_cents, mutuelle_coverage_percent) VALUES
        (1, 1, 'RX-1', 'Doliprane 1g', 3, 3.33, 333, 9.99, 999, 70),
        (1, 1, 'RX-1', 'Sirop, 200ml', 1, 19.99, 1999, 19.99, 1999, 65),
        (2, 1, 'RX-1', '-Minus', -3, 19.99, 1999, -59.97, -5997, 70),
        (2, 1, 'RX-1', 'Plain', 2, 1.00, 100, 2.00, 200, NULL);
    )sql");
  }
  std::string claims(const std::string& from, const std::string& to, const std::string& extra = "") {
    return call_text("list_mutuelle_claims",
                     R"({"mutuelleId":1,"fromDate":")" + from + R"(","toDate":")" + to + "\"" + extra + "}");
  }
};

TEST_F(MutuelleClaims, RegisterSavesListsAndDeactivates) {
  sign_in("Owner", "admin");
  const std::string cnss = R"({"name":"CNSS","code":"C1","default_coverage_percent":70,"is_active":1})";
  EXPECT_EQ(call_text("upsert_mutuelle", R"({"mutuelle":)" + cnss + "}"), "1");
  EXPECT_EQ(call_text("upsert_mutuelle",
                      R"({"mutuelle":{"name":"AXA","code":"C1","default_coverage_percent":150,"is_active":1}})"),
            "ERR: UNIQUE constraint failed: mutuelles.code");
  EXPECT_EQ(call_text("upsert_mutuelle",
                      R"({"mutuelle":{"name":"AXA","code":"AX","default_coverage_percent":70.5,"is_active":1}})")
                .find("ERR: invalid args"),
            0U);
  EXPECT_EQ(call_text("upsert_mutuelle",
                      R"({"mutuelle":{"id":1,"name":"CNSS","code":"C1","default_coverage_percent":80,"is_active":1,"contact_email":"a@b.ma"}})"),
            "1");
  EXPECT_EQ(call_text("upsert_mutuelle",
                      R"({"mutuelle":{"id":9,"name":"X","code":"X","default_coverage_percent":80,"is_active":1}})"),
            "ERR: Invalid parameter name: Mutuelle not found");

  const std::string one = call_text("get_mutuelle", R"({"id":1})");
  EXPECT_TRUE(one.starts_with(
      R"({"id":1,"name":"CNSS","code":"C1","default_coverage_percent":80,"contact_email":"a@b.ma","contact_phone":null,"is_active":1,"created_at":"2026-03-01T10:00:00.250+00:00",)"))
      << one;
  EXPECT_EQ(call_text("delete_mutuelle", R"({"id":1})"), "null");
  EXPECT_EQ(call_text("delete_mutuelle", R"({"id":9})"), "ERR: Invalid parameter name: Mutuelle not found");
  EXPECT_EQ(call_text("list_mutuelles"), "[]");
  EXPECT_NE(call_text("list_mutuelles", R"({"includeInactive":true})"), "[]");
  EXPECT_NE(call_text("get_mutuelle", R"({"id":1})").find(R"("is_active":0)"), std::string::npos);
  EXPECT_EQ(call_text("get_mutuelle", R"({"id":9})"), "null");
}

TEST_F(MutuelleClaims, ClaimListKeepsItsHalfOpenPeriodAndDefaults) {
  seed_claims();
  sign_in("Owner", "admin");
  EXPECT_EQ(claims("2026-01-30", "2026-02-01"),
            R"j([{"sale_id":2,"sale_date":"2026-01-31 23:30:00","rx_number":null,"patient_name":"=HYPERLINK(\"x\")","patient_cin":null,"mutuelle_card":"","total_cents":1999,"coverage_cents":1299,"copay_cents":700,"claim_status":"paid"},)j"
            R"({"sale_id":1,"sale_date":"2026-01-30 09:00:00","rx_number":null,"patient_name":"Alaoui, Sara","patient_cin":"AB123","mutuelle_card":"CARD-1","total_cents":2998,"coverage_cents":1998,"copay_cents":1000,"claim_status":"pending"}])");
  // The last day is left out unless the next day is the bound.
  EXPECT_EQ(claims("2026-01-30", "2026-01-31").find("\"sale_id\":2"), std::string::npos);
  EXPECT_NE(claims("2026-02-01", "2026-02-02").find(R"("sale_id":3)"), std::string::npos);
  EXPECT_NE(claims("2026-02-01", "2026-02-02").find(R"("claim_status":"pending")"), std::string::npos);
  EXPECT_EQ(claims("2026-01-01", "2026-03-01", R"(,"status":"paid")").find("\"sale_id\":1"), std::string::npos);
  EXPECT_EQ(claims("2026-01-01", "2026-03-01", R"(,"status":"Paid")"), "[]");
}

TEST_F(MutuelleClaims, StatusChangesOnlyInsuredSalesAndOnlyToKnownStatuses) {
  seed_claims();
  sign_in("Owner", "admin");
  const auto mark = [&](const std::string& ids, const std::string& status) {
    return call_text("mark_mutuelle_claims_status", R"({"saleIds":)" + ids + R"(,"newStatus":")" + status + "\"}");
  };
  EXPECT_EQ(mark("[1,2]", "Paid"), "ERR: Invalid parameter name: Invalid status");
  EXPECT_EQ(mark("[1,2]", "paid"), "2");  // sale 2 already paid still counts as changed
  EXPECT_EQ(mark("[5,99]", "rejected"), "0");  // no insurer, no sale
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales WHERE mutuelle_claim_status = 'rejected'"), 0);
  EXPECT_EQ(mark("[]", "submitted"), "0");
  // A long list, past one statement's worth of ids, naming some sales twice.
  std::string many = "[";
  for (int i = 0; i < 1200; ++i) many += (i ? "," : "") + std::to_string(i % 600 + 1);
  EXPECT_EQ(mark(many + "]", "submitted"), "4");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales WHERE mutuelle_claim_status = 'submitted'"), 4);
}

TEST_F(MutuelleClaims, ExportWritesOneSafeQuotedLinePerItem) {
  seed_claims();
  sign_in("Owner", "admin");
  const auto path = dir_.path() / "claims.csv";
  const auto export_to = [&](const std::filesystem::path& target, const std::string& from, const std::string& to) {
    return call_text("export_mutuelle_claims_csv", R"({"mutuelleId":1,"fromDate":")" + from + R"(","toDate":")" + to +
                                                       R"(","filePath":")" + target.string() + "\"}");
  };
  { std::ofstream(path) << "an older, longer file that must be replaced whole\n\n\n\n\n\n"; }
  ASSERT_EQ(export_to(path, "2026-01-30", "2026-02-01"), "4");

  std::stringstream content;
  content << std::ifstream(path).rdbuf();
  const auto records = read_csv(content.str());
  ASSERT_EQ(records.size(), 5U) << content.str();
  EXPECT_EQ(content.str().find('\r'), std::string::npos);
  const std::vector<std::string> header = {"Date", "Patient Name", "Patient CIN", "Mutuelle Card", "Product", "Qty",
                                           "Unit Price (cents)", "Coverage %", "Covered (cents)", "Copay (cents)"};
  EXPECT_EQ(records[0].fields, header);
  using Fields = std::vector<std::string>;
  // Newest sale first, its items in recorded order; covered = percent x amount / 100 truncated toward zero.
  EXPECT_EQ(records[1].fields, (Fields{"2026-01-31 23:30:00", "'=HYPERLINK(\"x\")", "", "", "'-Minus", "-3", "1999",
                                      "70", "-4197", "-1800"}));
  EXPECT_EQ(records[2].fields, (Fields{"2026-01-31 23:30:00", "'=HYPERLINK(\"x\")", "", "", "Plain", "2", "100", "0",
                                      "0", "200"}));
  EXPECT_EQ(records[3].fields, (Fields{"2026-01-30 09:00:00", "Alaoui, Sara", "AB123", "CARD-1", "Doliprane 1g", "3",
                                      "333", "70", "699", "300"}));
  EXPECT_EQ(records[4].fields, (Fields{"2026-01-30 09:00:00", "Alaoui, Sara", "AB123", "CARD-1", "Sirop, 200ml", "1",
                                      "1999", "65", "1299", "700"}));

  // No claims: the header alone. No temporary file stays behind.
  ASSERT_EQ(export_to(path, "2025-01-01", "2025-02-01"), "0");
  std::stringstream header_only;
  header_only << std::ifstream(path).rdbuf();
  EXPECT_EQ(header_only.str(), std::string(kClaimsCsvHeader) + "\n");
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
    EXPECT_FALSE(entry.path().filename().string().starts_with("claims.csv.")) << entry.path();

  // A folder or a FIFO is no target; a missing folder answers the system's text.
  EXPECT_EQ(export_to(dir_.path(), "2026-01-01", "2026-03-01"), "ERR: The claims file must be a regular file");
  const auto fifo = dir_.path() / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(export_to(fifo, "2026-01-01", "2026-03-01"), "ERR: The claims file must be a regular file");
  EXPECT_EQ(export_to(dir_.path() / "none" / "c.csv", "2026-01-01", "2026-03-01"),
            "ERR: No such file or directory (os error 2)");
}

TEST_F(MutuelleClaims, GuardsFollowTheArguments) {
  sign_in("Cashier", "cashier");
  EXPECT_EQ(call_text("list_mutuelles"), "ERR: Permission denied: pharmacy.mutuelles.view");
  EXPECT_EQ(claims("a", "b"), "ERR: Permission denied: pharmacy.mutuelles.view");
  EXPECT_EQ(call_text("export_mutuelle_claims_csv", R"({"mutuelleId":1,"fromDate":"a","toDate":"b","filePath":"/tmp/x"})"),
            "ERR: Permission denied: pharmacy.mutuelles.export_claims");
  EXPECT_EQ(call_text("mark_mutuelle_claims_status", R"({"saleIds":[1],"newStatus":"paid"})"),
            "ERR: Permission denied: pharmacy.mutuelles.manage");
  const auto denied = denied_rows();
  EXPECT_EQ(call_text("mark_mutuelle_claims_status", R"({"saleIds":[1]})").find("ERR: invalid args"), 0U);
  EXPECT_EQ(denied_rows(), denied);
}

}  // namespace
}  // namespace pos::pharmacy::test
