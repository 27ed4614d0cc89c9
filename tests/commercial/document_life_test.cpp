// A document's life after its first save: locking, payments, the trash,
// conversion and the activity log.
#include "commercial/commercial_test_support.hpp"

namespace pos::test {
namespace {

std::string actions_of(const json::Value& events) {
  std::string out;
  for (const auto& event : events.as_array()) out += CommercialTest::str(event, "action") + " ";
  return out;
}

TEST_F(CommercialTest, LockPaymentsTrashAndActivityFollowTheDocumentsLife) {
  const auto invoice = save(document("invoice"));  // total 120.00
  const auto id = str(invoice, "public_id");
  save(invoice);

  const auto locked = parsed(by_id("lock_commercial_document", id));
  EXPECT_EQ(str(locked, "status"), "sent");
  ASSERT_NE(str(locked, "locked_at"), "<null>");
  const auto relocked = parsed(by_id("lock_commercial_document", id));
  EXPECT_EQ(str(relocked, "locked_at"), str(locked, "locked_at"));
  EXPECT_EQ(save_text(locked), "ERR: Document is locked. Issue a corrective document instead.");
  EXPECT_EQ(by_id("delete_commercial_document", id), "ERR: Cannot delete a locked document. Issue a credit note instead.");

  const struct {
    double amount;
    std::string answer_or_status;
    std::string paid;
  } payments[] = {
      {0, "ERR: Payment amount must be greater than zero.", ""},
      {50, "partial", "50.0"},
      {70.01, "ERR: Payment exceeds remaining balance.", ""},
      {0.004, "partial", "50.0"},  // stored as 0 cents, status still set from the balance
      {70, "paid", "120.0"},
      {0.01, "ERR: Payment exceeds remaining balance.", ""},
  };
  for (const auto& p : payments) {
    const auto answer = pay(id, p.amount);
    if (p.answer_or_status.starts_with("ERR")) {
      EXPECT_EQ(answer, p.answer_or_status) << p.amount;
      continue;
    }
    const auto doc = parsed(answer);
    EXPECT_EQ(str(doc, "status"), p.answer_or_status) << p.amount;
    EXPECT_EQ(str(doc, "paid_amount"), p.paid) << p.amount;
    EXPECT_EQ(str(doc, "locked_at"), str(locked, "locked_at")) << "a payment keeps the lock";
  }
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM commercial_document_payments"), 3);

  const auto events = parsed(by_id("list_commercial_document_activity", id));
  EXPECT_EQ(actions_of(events), "payment_recorded payment_recorded payment_recorded locked saved saved ");
  const auto& first_payment = events.as_array()[2];
  EXPECT_EQ(str(first_payment, "summary"), "Recorded 50.00 bank_transfer");
  EXPECT_EQ(str(first_payment, "actor"), "system");
  EXPECT_EQ(str(first_payment, "metadata_json"), R"({"amount":50.0,"method":"bank_transfer","reference":""})");
  EXPECT_EQ(str(events.as_array()[3], "actor"), "Amina");
  EXPECT_EQ(by_id("list_commercial_document_activity", " " + id), "[]");

  // The trash hides a draft from every read and write, but keeps its log.
  const auto draft = str(save(document("quote")), "public_id");
  EXPECT_EQ(by_id("delete_commercial_document", draft), "null");
  EXPECT_EQ(by_id("get_commercial_document", draft), "null");
  EXPECT_EQ(by_id("lock_commercial_document", draft), "ERR: Document not found.");
  EXPECT_EQ(pay(draft, 1), "ERR: Document not found.");
  EXPECT_EQ(by_id("convert_commercial_document", draft, R"(,"targetKind":"invoice")"), "ERR: Query returned no rows");
  auto resave = document("quote");
  set(resave, "public_id", json::Value(draft));
  EXPECT_EQ(save_text(resave), "ERR: Document is locked. Issue a corrective document instead.");
  EXPECT_EQ(by_id("delete_commercial_document", draft), "null") << "a second delete marks it again";
  EXPECT_EQ(actions_of(parsed(by_id("list_commercial_document_activity", draft))), "deleted deleted saved ");
  EXPECT_EQ(by_id("delete_commercial_document", "cdoc_missing"), "ERR: Document not found.");
  // Only a draft becomes "sent" when locked.
  const auto accepted = str(save(document("quote", "accepted")), "public_id");
  EXPECT_EQ(str(parsed(by_id("lock_commercial_document", accepted)), "status"), "accepted");
  EXPECT_EQ(by_id("lock_commercial_document", "cdoc_missing"), "ERR: Document not found.");

  // Only holders of the payments key record payments.
  sign_in("Chakib", "cashier");
  EXPECT_EQ(pay(id, 1).rfind("ERR: Permission denied", 0), 0u);
}

TEST_F(CommercialTest, ConversionFollowsTheChainsAndMarksTheSourceInOneStep) {
  auto quote_doc = document("quote");
  set(quote_doc, "valid_until", json::Value("2026-03-15"));
  set(quote_doc, "notes", json::Value("Net 30"));
  const auto quote = save(quote_doc);
  const auto quote_id = str(quote, "public_id");

  // Late evening UTC is already the next local day.
  pin_clock(std::chrono::system_clock::time_point(std::chrono::milliseconds(1'772'407'800'000)));  // 2026-03-01T23:30Z
  sign_in("Brahim", "manager");
  const auto invoice = parsed(by_id("convert_commercial_document", quote_id, R"(,"targetKind":"invoice")"));
  const auto invoice_id = str(invoice, "public_id");
  EXPECT_NE(invoice_id, quote_id);
  EXPECT_EQ(str(invoice, "kind"), "invoice");
  EXPECT_EQ(str(invoice, "status"), "draft");
  EXPECT_EQ(str(invoice, "document_number"), "FAC-2026-00001");
  EXPECT_EQ(str(invoice, "issued_at"), "2026-03-02");
  EXPECT_EQ(str(invoice, "linked_document_id"), quote_id);
  EXPECT_EQ(str(invoice, "source_document_id"), quote_id);
  EXPECT_EQ(str(invoice, "valid_until"), "<null>");
  EXPECT_EQ(str(invoice, "due_at"), "2026-03-31");
  EXPECT_EQ(str(invoice, "notes"), "Net 30");
  EXPECT_EQ(str(invoice, "total_amount"), "120.0");
  EXPECT_EQ(str(invoice, "created_by"), "Brahim");
  EXPECT_EQ(invoice.get("lines")->as_array().size(), 1u);

  const auto marked = parsed(by_id("get_commercial_document", quote_id));
  EXPECT_EQ(str(marked, "status"), "converted");
  EXPECT_EQ(str(marked, "linked_document_id"), invoice_id);
  const auto events = parsed(by_id("list_commercial_document_activity", quote_id));
  ASSERT_EQ(str(events.as_array()[0], "action"), "converted");
  EXPECT_EQ(str(events.as_array()[0], "summary"), "Converted to invoice");
  EXPECT_EQ(str(events.as_array()[0], "actor"), "Brahim");
  EXPECT_EQ(str(events.as_array()[0], "metadata_json"),
            R"({"target_kind":"invoice","target_public_id":")" + invoice_id + "\"}");
  EXPECT_EQ(actions_of(parsed(by_id("list_commercial_document_activity", invoice_id))), "saved ");

  const auto other_quote = str(save(document("quote")), "public_id");
  const auto credit_note = str(save(document("credit_note")), "public_id");
  const struct {
    std::string source, target, answer;
  } refusals[] = {
      {quote_id, "Invoice", "ERR: Unsupported target document kind."},
      {quote_id, "delivery_note", "ERR: Source document is already converted."},
      {other_quote, "credit_note", "ERR: Conversion from 'quote' to 'credit_note' is not allowed."},
      {credit_note, "invoice", "ERR: Conversion from 'credit_note' to 'invoice' is not allowed."},
      {"cdoc_missing", "invoice", "ERR: Query returned no rows"},
  };
  for (const auto& r : refusals)
    EXPECT_EQ(by_id("convert_commercial_document", r.source, R"(,"targetKind":")" + r.target + "\""), r.answer)
        << r.source << " -> " << r.target;

  // A locked invoice becomes a credit note and stays locked.
  ASSERT_EQ(by_id("lock_commercial_document", invoice_id).rfind("ERR", 0), std::string::npos);
  const auto credit = parsed(by_id("convert_commercial_document", invoice_id, R"(,"targetKind":"credit_note")"));
  EXPECT_EQ(str(credit, "document_number"), "AV-2026-00002");
  const auto source = parsed(by_id("get_commercial_document", invoice_id));
  EXPECT_EQ(str(source, "status"), "converted");
  EXPECT_NE(str(source, "locked_at"), "<null>");

  // When the source cannot be marked, the new document is not kept either.
  const auto documents = scalar_int("SELECT COUNT(*) FROM commercial_documents");
  exec("CREATE TEMP TRIGGER refuse_mark BEFORE UPDATE OF status ON commercial_documents "
       "WHEN NEW.status = 'converted' BEGIN SELECT RAISE(ABORT, 'mark refused'); END");
  EXPECT_EQ(by_id("convert_commercial_document", other_quote, R"(,"targetKind":"delivery_note")"), "ERR: mark refused");
  exec("DROP TRIGGER refuse_mark");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM commercial_documents"), documents);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM commercial_document_sequences WHERE sequence_key LIKE 'delivery_note:%'"), 0);
  EXPECT_EQ(str(parsed(by_id("get_commercial_document", other_quote)), "status"), "draft");

  // The purchase chain.
  std::string current = str(save(document("purchase_bca")), "public_id");
  for (const std::string target : {"purchase_br", "purchase_faf", "purchase_avf"}) {
    const auto next = parsed(by_id("convert_commercial_document", current, R"(,"targetKind":")" + target + "\""));
    ASSERT_EQ(str(next, "kind"), target);
    current = str(next, "public_id");
  }
}

}  // namespace
}  // namespace pos::test
