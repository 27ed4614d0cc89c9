// Numbering, validation and saving of commercial documents through the
// command handler.
#include <regex>

#include "commercial/commercial_test_support.hpp"

namespace pos::test {
namespace {

using std::chrono::milliseconds;

TEST_F(CommercialTest, NumbersCountPerKindAndLocalYearAndAreDrawnOnlyForNewDocuments) {
  const auto first = save(document("invoice"));
  EXPECT_EQ(str(first, "document_number"), "FAC-2026-00001");
  EXPECT_TRUE(std::regex_match(str(first, "public_id"), std::regex("cdoc_1772359200250_[0-9a-f]{16}")))
      << str(first, "public_id");

  const struct {
    std::string kind, number;
  } kinds[] = {{"quote", "DEV-2026-00001"},        {"invoice", "FAC-2026-00002"},     {"delivery_note", "BL-2026-00001"},
               {"credit_note", "AV-2026-00001"},   {"purchase_bca", "BCA-2026-00001"}, {"purchase_br", "BR-2026-00001"},
               {"purchase_faf", "FAF-2026-00001"}, {"purchase_avf", "AVF-2026-00001"}};
  for (const auto& c : kinds) EXPECT_EQ(str(save(document(c.kind)), "document_number"), c.number) << c.kind;

  // A stored document keeps its number whether it is sent empty or changed,
  // draws nothing, and its entry names the number it keeps.
  auto again = first;
  set(again, "document_number", json::Value(""));
  EXPECT_EQ(str(save(again), "document_number"), "FAC-2026-00001");
  set(again, "document_number", json::Value("FAC-9999-00001"));
  EXPECT_EQ(str(save(again), "document_number"), "FAC-2026-00001");
  EXPECT_EQ(scalar_int("SELECT next_number FROM commercial_document_sequences WHERE sequence_key = 'invoice:2026'"), 3);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM commercial_document_activity WHERE action = 'saved' AND summary = "
                       "'Saved as FAC-2026-00001'"),
            3);

  // 23:30 UTC on 31 December is already the next year one hour east.
  pin_clock(std::chrono::system_clock::time_point(milliseconds(1'798'759'800'000)));  // 2026-12-31T23:30:00Z
  EXPECT_EQ(str(save(document("invoice")), "document_number"), "FAC-2027-00001");

  // Two kinds sharing a prefix collide on the printed number; the failed save
  // takes its draw back and leaves no row.
  exec("UPDATE moroccan_company_profile SET quote_prefix = 'FAC'");
  const auto documents = scalar_int("SELECT COUNT(*) FROM commercial_documents");
  EXPECT_EQ(save_text(document("quote")), "ERR: UNIQUE constraint failed: commercial_documents.document_number");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM commercial_documents"), documents);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM commercial_document_sequences WHERE sequence_key = 'quote:2027'"), 0);
}

std::string issues_of(const json::Value& result) {
  std::string out = CommercialTest::str(result, "ok");
  for (const auto& issue : result.get("issues")->as_array())
    out += " | " + CommercialTest::str(issue, "field") + " " + CommercialTest::str(issue, "code") + " " +
           CommercialTest::str(issue, "severity");
  return out;
}

TEST_F(CommercialTest, ValidationReportsEveryFindingInOrderWithItsFieldPath) {
  auto header = document("Invoice");
  set(header, "party_role", json::Value("Customer"));
  set(header, "party_name", json::Value("  "));
  set(header, "issued_at", json::Value(" "));
  set(header, "lines", json::Value::array({}));

  auto bad_lines = document("invoice");
  set(bad_lines, "due_at", json::Value());
  set(bad_lines, "lines", json::Value::array({line(" ", 0, -1, 5, -2), line("Ok", 1, 10)}));
  set(bad_lines, "payments",
      json::Value::array({json::Value::object({{"payment_date", json::Value(" ")},
                                               {"payment_method", json::Value("cash")},
                                               {"reference", json::Value("")},
                                               {"amount", json::Value(0.0)},
                                               {"notes", json::Value("")}})}));

  auto full_discount = document("quote");
  set(full_discount, "due_at", json::Value());
  set(full_discount, "lines", json::Value::array({line("Gift", 2, 10, 20, 20.00)}));
  auto over_discount = full_discount;
  set(over_discount, "lines", json::Value::array({line("Gift", 2, 10, 20, 20.01)}));

  const struct {
    const char* name;
    json::Value doc;
    std::string expected;
  } cases[] = {
      {"header", header,
       "false | kind invalid_kind error | party_role invalid_party_role error | party_name party_required error | "
       "issued_at date_required error | lines no_lines error"},
      {"lines and payments", bad_lines,
       "false | due_at due_date_recommended warning | lines[0].description description_required error | "
       "lines[0].quantity quantity_positive error | lines[0].unit_price price_negative error | "
       "lines[0].discount_amount discount_negative error | lines[0].vat_rate invalid_vat error | "
       "payments[0].amount payment_positive error | payments[0].payment_date payment_date_required error"},
      {"discount equal to the line", full_discount, "true | lines zero_total warning"},
      {"discount a cent over the line", over_discount,
       "false | lines[0].discount_amount discount_exceeds_line error | lines zero_total warning"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(issues_of(parsed(call_text("validate_commercial_document", body("document", c.doc)))), c.expected)
        << c.name;

  // The save refuses with the first error and touches nothing.
  EXPECT_EQ(save_text(header), "ERR: kind: Unsupported document kind.");
  EXPECT_EQ(save_text(bad_lines), "ERR: lines[0].description: Line description is required.");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM commercial_document_sequences"), 0);
  // A fully discounted document is only advised about, never refused.
  EXPECT_EQ(str(save(full_discount), "total_amount"), "0.0");
}

TEST_F(CommercialTest, SaveComputesTotalsKeepsItsOwnerAndNeedsASnapshotToIssue) {
  auto doc = document("invoice");
  set(doc, "created_by", json::Value("Mallory"));
  set(doc, "lines", json::Value::array({line("Consulting", 2, 50, 20, 0, 999, 1), line("Rounded up", 1, 12.345, 7, 0, 0, 2),
                                        line("Float below", 1, 1.005, 0, 0, 0, 3), line("Books", 3, 10, 10, 5, 0, 4)}));
  const auto stored = save(doc);
  // 100.00 + 12.35 + 1.00 + 25.00 net; VAT 20.00, 0.86 and 2.50.
  EXPECT_EQ(str(stored, "subtotal_amount"), "138.35");
  EXPECT_EQ(str(stored, "discount_amount"), "5.0");
  EXPECT_EQ(str(stored, "vat_20_amount"), "20.0");
  EXPECT_EQ(str(stored, "vat_7_amount"), "0.86");
  EXPECT_EQ(str(stored, "vat_10_amount"), "2.5");
  EXPECT_EQ(str(stored, "total_amount"), "161.71");
  EXPECT_EQ(str(stored, "balance_due"), "161.71");
  const auto& lines = stored.get("lines")->as_array();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(str(lines[0], "total_amount"), "100.0") << "the stored line total is the computed net";
  EXPECT_EQ(str(lines[1], "unit_price"), "12.35");
  EXPECT_EQ(str(lines[2], "unit_price"), "1.0");
  EXPECT_EQ(str(stored, "created_by"), "Amina") << "the signed-in user creates, whatever the record says";
  EXPECT_EQ(str(stored, "payments"), "[]");
  EXPECT_NE(str(stored, "company_snapshot_json").find("\"invoice_prefix\":\"FAC\""), std::string::npos);

  // A re-save by someone else keeps the creator; its entry names the saver.
  sign_in("Brahim", "manager");
  auto resaved = stored;
  set(resaved, "notes", json::Value("second"));
  set(resaved, "created_by", json::Value(""));
  const auto second = save(resaved);
  EXPECT_EQ(str(second, "created_by"), "Amina");
  EXPECT_EQ(str(second, "created_at"), str(stored, "created_at"));
  EXPECT_EQ(str(second, "notes"), "second");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM commercial_document_activity WHERE actor = 'Brahim'"), 1);

  // Issuing an invoice or credit note needs the party's snapshot; a quote does not.
  for (const std::string kind : {"invoice", "credit_note"}) {
    auto issued = document(kind, "sent");
    set(issued, "party_snapshot_json", json::Value(" {} "));
    EXPECT_EQ(save_text(issued), "ERR: Party snapshot is required when issuing this document.") << kind;
    set(issued, "status", json::Value(" "));
    EXPECT_EQ(str(save(issued), "status"), "draft") << kind;
  }
  auto quote = document("quote", "sent");
  set(quote, "party_snapshot_json", json::Value("{}"));
  EXPECT_EQ(str(save(quote), "party_snapshot_json"), "{}");

  // Payments sent with the document replace the stored ones; a non-positive
  // one refuses the whole save.
  auto paid = second;
  set(paid, "payments", json::Value::array({json::Value::object({{"payment_date", json::Value("2026-03-01")},
                                                                  {"payment_method", json::Value("cash")},
                                                                  {"reference", json::Value("R1")},
                                                                  {"amount", json::Value(200.0)},
                                                                  {"notes", json::Value("")}})}));
  const auto overpaid = save(paid);
  EXPECT_EQ(str(overpaid, "paid_amount"), "200.0");
  EXPECT_EQ(str(overpaid, "balance_due"), "0.0");
  set(paid, "payments", json::Value());
  set(paid, "paid_amount", json::Value(10.0));
  const auto kept = save(paid);
  EXPECT_EQ(kept.get("payments")->as_array().size(), 1u) << "null payments leave the stored ones";
  EXPECT_EQ(str(kept, "paid_amount"), "10.0");
}

TEST_F(CommercialTest, ListAndGetShowLiveDocumentsWithLinesAndPaymentsInOrder) {
  EXPECT_EQ(call_text("list_commercial_documents"), "[]");
  auto older = document("quote");
  set(older, "issued_at", json::Value("2026-02-01"));
  set(older, "lines", json::Value::array({line("B", 1, 1, 20, 0, 0, 2), line("A", 1, 1, 20, 0, 0, 1),
                                          line("A2", 1, 1, 20, 0, 0, 1)}));
  const auto quote = save(older);
  const auto invoice = save(document("invoice"));
  const auto gone = save(document("invoice"));
  ASSERT_EQ(by_id("delete_commercial_document", str(gone, "public_id")), "null");
  ASSERT_EQ(pay(str(invoice, "public_id"), 10).rfind("ERR", 0), std::string::npos);
  ASSERT_EQ(pay(str(invoice, "public_id"), 20).rfind("ERR", 0), std::string::npos);

  const auto list = parsed(call_text("list_commercial_documents"));
  ASSERT_EQ(list.as_array().size(), 2u);
  EXPECT_EQ(str(list.as_array()[0], "public_id"), str(invoice, "public_id")) << "newest issue date first";
  std::string descriptions;
  for (const auto& l : list.as_array()[1].get("lines")->as_array()) descriptions += str(l, "description") + " ";
  EXPECT_EQ(descriptions, "A A2 B ");
  const auto& payments = list.as_array()[0].get("payments")->as_array();
  ASSERT_EQ(payments.size(), 2u);
  EXPECT_EQ(str(payments[0], "amount"), "20.0") << "same date: the later payment first";
  EXPECT_EQ(json::json_value_to_text(parsed(by_id("get_commercial_document", str(quote, "public_id")))),
            json::json_value_to_text(list.as_array()[1]));
  EXPECT_EQ(by_id("get_commercial_document", " " + str(quote, "public_id")), "null");
  EXPECT_EQ(by_id("get_commercial_document", str(gone, "public_id")), "null");

  // Reading needs the read key; refusals are audited.
  sign_in("Walid", "waiter");
  EXPECT_EQ(call_text("list_commercial_documents"), "ERR: Permission denied: commercial_documents");
  EXPECT_EQ(denied_rows(), 1);
  // A malformed document is refused by its reading, before any guard runs.
  EXPECT_NE(call_text("save_commercial_document", R"({"document":{"public_id":""}})").find("missing field `kind`"),
            std::string::npos);
  EXPECT_EQ(denied_rows(), 1);
}

}  // namespace
}  // namespace pos::test
