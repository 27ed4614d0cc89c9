// Purchase contracts through the command handler on a real store database.
#include <string>

#include <gtest/gtest.h>

#include "phone_shop/shop_paper_test_support.hpp"

namespace pos::test {
namespace {

class ShopContractsTest : public ShopPaperTest {
 protected:
  json::Value save(const std::string& record) { return call_ok("phone_shop_contract_save", "{\"record\":" + record + "}"); }
};

TEST_F(ShopContractsTest, SaveRefusalsCarryTheirExactTexts) {
  sign_in("Amal", "admin");
  struct Case {
    const char* record;
    const char* text;
  };
  const Case cases[] = {
      {R"({"language":"en","contract_html":"<p>x</p>"})",
       "ERR: Invalid parameter name: phone_register_id must be an integer"},
      {R"({"phone_register_id":true,"language":"en","contract_html":"<p>x</p>"})",
       "ERR: Invalid parameter name: phone_register_id must be an integer"},
      {R"({"phone_register_id":7,"language":"  ","contract_html":"<p>x</p>"})",
       "ERR: Invalid parameter name: language is required"},
      {R"({"phone_register_id":7,"language":"es","contract_html":"<p>x</p>"})",
       "ERR: Invalid parameter name: language must be en|fr|ar"},
      {R"({"phone_register_id":7,"language":"FR","contract_html":"<p>x</p>"})",
       "ERR: Invalid parameter name: language must be en|fr|ar"},
      {R"({"phone_register_id":7,"language":"fr","contract_html":5})",
       "ERR: Invalid parameter name: contract_html is required"},
      {R"({"phone_register_id":7,"language":"fr","contract_html":"<p>a</p><script>alert(1)</script>"})",
       "ERR: Invalid parameter name: contract_html must not contain scripts or active content"},
      {R"({"phone_register_id":7,"language":"fr","contract_html":"<img src=x OnError = 'steal()'>"})",
       "ERR: Invalid parameter name: contract_html must not contain scripts or active content"},
      {R"({"phone_register_id":7,"language":"fr","contract_html":"<a href=\"java\tscript:go()\">x</a>"})",
       "ERR: Invalid parameter name: contract_html must not contain scripts or active content"},
      {R"({"phone_register_id":7,"language":"fr","contract_html":"<IFRAME src=\"https://x\"></IFRAME>"})",
       "ERR: Invalid parameter name: contract_html must not contain scripts or active content"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(call_text("phone_shop_contract_save", std::string("{\"record\":") + c.record + "}"), c.text) << c.record;
  }
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_shop_contracts"), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action LIKE 'phone_shop_%'"), 0);

  // Prose that merely mentions the words passes; the actor check comes first.
  auto kept = save(R"({"phone_register_id":"7","language":" fr ","contract_html":"<p>Le script du vendeur, online=ok</p>"})");
  EXPECT_EQ(text_at(kept, "language"), "fr");
  sign_in("  ", "admin");
  EXPECT_EQ(call_text("phone_shop_contract_save", R"({"record":{"language":"es"}})"),
            "ERR: Invalid parameter name: a trusted actor user id and name are required");
}

TEST_F(ShopContractsTest, NumberingVoidArchiveAndLatest) {
  const auto user = sign_in(" Amal ", "admin");
  auto first = save(R"({"phone_register_id":42,"language":"en","contract_html":" <p>one</p> "})");
  EXPECT_EQ(int_at(first, "contract_version"), 1);
  EXPECT_EQ(int_at(first, "version"), 1);
  EXPECT_EQ(text_at(first, "contract_html"), "<p>one</p>");
  EXPECT_EQ(text_at(first, "signed_at"), "2026-03-01T10:00:00.250+00:00");
  EXPECT_EQ(text_at(first, "created_by_id"), std::to_string(user.id));
  EXPECT_EQ(text_at(first, "created_by_name"), "Amal");
  EXPECT_TRUE(text_at(first, "id").starts_with("psc_"));
  EXPECT_TRUE(first.get("voided_at")->is_null());

  const std::string first_id = text_at(first, "id");
  auto voided = call_ok("phone_shop_contract_void",
                        R"({"contractId":")" + first_id + R"(","reason":" damaged ","expectedVersion":1})");
  EXPECT_EQ(text_at(voided, "void_reason"), "damaged");
  EXPECT_EQ(int_at(voided, "version"), 2);

  // Numbering continues above every contract of the phone, voided ones too.
  EXPECT_EQ(int_at(save(R"({"phone_register_id":42,"language":"ar","contract_html":"x"})"), "contract_version"), 2);
  EXPECT_EQ(int_at(save(R"({"phone_register_id":42,"language":"ar","contract_html":"x","contract_version":7})"),
                   "contract_version"),
            7);
  EXPECT_EQ(int_at(save(R"({"phone_register_id":42,"language":"ar","contract_html":"x","version":3})"),
                   "contract_version"),
            8);

  const std::string base = R"({"contractId":")" + first_id + R"(",)";
  const struct {
    const char* command;
    std::string tail;
    const char* text;
  } refusals[] = {
      {"phone_shop_contract_void", R"("reason":"x","expectedVersion":1})",
       "ERR: Invalid parameter name: version conflict: expected 1, current 2"},
      {"phone_shop_contract_void", R"("reason":"x","expectedVersion":2})",
       "ERR: Invalid parameter name: contract is already voided"},
      {"phone_shop_contract_void", R"("reason":"  ","expectedVersion":2})",
       "ERR: Invalid parameter name: void reason is required"},
      {"phone_shop_contract_archive", R"("reason":"","expectedVersion":2})",
       "ERR: Invalid parameter name: archive reason is required"},
  };
  for (const auto& r : refusals) EXPECT_EQ(call_text(r.command, base + r.tail), r.text) << r.tail;
  EXPECT_EQ(call_text("phone_shop_contract_void", R"({"contractId":"psc_none","reason":"x","expectedVersion":1})"),
            "ERR: Invalid parameter name: contract not found");

  // Archiving a voided contract keeps the void; an archived one can no longer be voided.
  auto archived = call_ok("phone_shop_contract_archive", base + R"("reason":"old","expectedVersion":2})");
  EXPECT_EQ(text_at(archived, "void_reason"), "damaged");
  EXPECT_EQ(text_at(archived, "archive_reason"), "old");
  EXPECT_EQ(call_text("phone_shop_contract_archive", base + R"("reason":"old","expectedVersion":3})"),
            "ERR: Invalid parameter name: contract is already archived");

  auto latest = call_ok("phone_shop_contract_get_latest", R"({"phoneRegisterId":42})");
  EXPECT_EQ(int_at(latest, "contract_version"), 8);
  auto all = call_ok("phone_shop_contracts_list_by_phone", R"({"phoneRegisterId":42})");
  ASSERT_TRUE(all.is_array());
  ASSERT_EQ(all.as_array().size(), 4u);
  EXPECT_EQ(int_at(all.as_array().back(), "contract_version"), 1);
  EXPECT_EQ(call_text("phone_shop_contract_get_latest", R"({"phoneRegisterId":43})"), "null");

  // A caller-given id is used; saving it again fails on the key.
  save(R"({"id":" own-1 ","phone_register_id":9,"language":"en","contract_html":"x"})");
  EXPECT_TRUE(call_text("phone_shop_contract_save",
                        R"({"record":{"id":"own-1","phone_register_id":9,"language":"en","contract_html":"x"}})")
                  .starts_with("ERR: UNIQUE constraint failed"));
}

TEST_F(ShopContractsTest, AuditEntriesAreCompactedAndRedacted) {
  sign_in("Amal", "admin");
  auto saved = save(R"({"phone_register_id":5,"language":"en","contract_html":"<p>secret terms</p>",
      "seller_signature":"/pii/sig.enc","cin_front_photo":"/pii/cin.enc","Pricing":"1000",
      "lines":[1,2,3,4,5,6,7,8,9],"short":[1,2,3,4,5,6,7,8]})");
  auto g = guard();
  auto row = db::query_row(*g,
                           "SELECT action, user, details, entity_type, entity_id, old_value IS NULL, new_value, severity "
                           "FROM audit_log WHERE action='phone_shop_contract_save'",
                           {}, [](const db::Row& r) -> Result<std::vector<std::string>> {
                             std::vector<std::string> out;
                             for (int i = 0; i < 8; ++i) {
                               out.push_back(i == 5 ? std::to_string(TRY(r.get_int64(i))) : TRY(r.get_text(i)));
                             }
                             return out;
                           });
  ASSERT_TRUE(row) << row.error().message;
  const auto& cols = *row;
  EXPECT_EQ(cols[0], "phone_shop_contract_save");
  EXPECT_EQ(cols[1], "Amal");
  EXPECT_EQ(cols[2],
            R"({"Pricing":"[redacted]","cin_front_photo":"[redacted]","contract_html":"[redacted]",)"
            R"("language":"en","lines":{"count":9,"items":[1,2,3],"truncated":true},"phone_register_id":5,)"
            R"("seller_signature":"[redacted]","short":[1,2,3,4,5,6,7,8]})");
  EXPECT_EQ(cols[3], "phone_shop_contract");
  EXPECT_EQ(cols[4], text_at(saved, "id"));
  EXPECT_EQ(cols[5], "1");
  EXPECT_NE(cols[6].find(R"("contract_html":"[redacted]")"), std::string::npos);
  EXPECT_NE(cols[6].find(R"("cin_back_photo":"[redacted]")"), std::string::npos);
  EXPECT_NE(cols[6].find(R"("shop_signature":"[redacted]")"), std::string::npos);
  EXPECT_EQ(cols[6].find("secret terms"), std::string::npos);
  EXPECT_EQ(cols[7], "info");
}

TEST_F(ShopContractsTest, PageWalkWithEqualUpdateTimes) {
  sign_in("Amal", "admin");
  // Five contracts written at one instant and two later ones.
  for (int i = 0; i < 5; ++i) save(R"({"phone_register_id":1,"language":"en","contract_html":"x"})");
  advance(std::chrono::milliseconds(5));
  for (int i = 0; i < 2; ++i) save(R"({"phone_register_id":2,"language":"en","contract_html":"x"})");

  std::vector<std::string> walked;
  std::string cursor;
  for (int pages = 0; pages < 10; ++pages) {
    auto page = call_ok("phone_shop_contracts_list_page", R"({"limit":2)" + cursor + "}");
    for (const auto& item : page.get("items")->as_array()) walked.push_back(text_at(item, "id"));
    const json::Value* next = page.get("next_cursor");
    ASSERT_TRUE(next->is_object());
    if (!page.get("has_more")->as_bool()) {
      EXPECT_EQ(text_at(*next, "before_id"), walked.back());  // the last page still carries its cursor
      break;
    }
    cursor = R"(,"beforeUpdatedAt":")" + text_at(*next, "before_updated_at") + R"(","beforeId":")" +
             text_at(*next, "before_id") + "\"";
  }
  std::vector<std::string> expected;
  {
    auto g = guard();
    expected = *db::query_rows(*g, "SELECT id FROM phone_shop_contracts ORDER BY updated_at DESC, id DESC", {},
                               db::read_text);
  }
  EXPECT_EQ(walked, expected);
  EXPECT_EQ(walked.size(), 7u);

  EXPECT_EQ(call_text("phone_shop_contracts_list_page", R"({"limit":5,"beforeId":"x"})"),
            "ERR: Invalid parameter name: both keyset cursor fields are required together");
  EXPECT_EQ(call_ok("phone_shop_contracts_list_page", R"({"limit":-3})").get("items")->as_array().size(), 1u);
  EXPECT_EQ(call_text("phone_shop_contracts_list_page", R"({"limit":5,"beforeUpdatedAt":"0","beforeId":"a"})"),
            R"({"has_more":false,"items":[],"next_cursor":null})");
}

TEST_F(ShopContractsTest, GuardsFollowTheirKeys) {
  const auto clerk = sign_in("Nour", "cashier");
  EXPECT_EQ(call_text("phone_shop_contract_get_latest", R"({"phoneRegisterId":1})"), "ERR: Permission denied");
  set_override(clerk.id, "phone_shop.contracts", true);
  EXPECT_EQ(call_text("phone_shop_contract_get_latest", R"({"phoneRegisterId":1})"), "null");
  EXPECT_EQ(call_text("phone_shop_contract_void", R"({"contractId":"a","reason":"r","expectedVersion":1})"),
            "ERR: Permission denied: phone_register");
  EXPECT_TRUE(call_text("phone_shop_contract_void", R"({"contractId":"a","reason":"r"})").starts_with("ERR: invalid args"));
}

}  // namespace
}  // namespace pos::test
