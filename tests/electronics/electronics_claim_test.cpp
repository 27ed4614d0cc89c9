// Warranty claims: opening one moves the item under its version and leaves
// one audit entry; a stale or missing item writes nothing.
#include <gtest/gtest.h>

#include "electronics_query_fixture.hpp"

namespace pos::electronics {
namespace {

class ElectronicsClaims : public test::ElectronicsQueryTest {
 protected:
  void SetUp() override {
    ElectronicsQueryTest::SetUp();
    sign_in("Nadia", "admin");
  }

  std::string add_claim(std::int64_t id, std::int64_t version, const std::string& reason = " screen dead ",
                        const std::string& status = "  ") {
    return call_text("electronics_register_add_warranty_claim",
                     R"({"electronicsId":)" + std::to_string(id) + R"(,"reason":")" + reason +
                         R"(","resolution":" send back ","status":")" + status + R"(","expectedVersion":)" +
                         std::to_string(version) + "}");
  }

  std::int64_t claims() { return scalar_int("SELECT COUNT(*) FROM electronics_warranty_claims"); }
  std::int64_t audit_rows() { return scalar_int("SELECT COUNT(*) FROM electronics_register_audit"); }
};

TEST_F(ElectronicsClaims, OpeningAClaimMovesTheItemAndAuditsTheTrimmedValues) {
  const auto id = insert_item(test::item().serial("LAP-1").lifecycle("sold"));
  const auto first = add_claim(id, 1);
  const auto answer = json::parse_json_value_text(first);
  ASSERT_TRUE(answer) << first;
  const auto& claim = *answer;
  EXPECT_EQ(member_text(claim, "reason"), R"("screen dead")");
  EXPECT_EQ(member_text(claim, "resolution"), R"("send back")");
  EXPECT_EQ(member_text(claim, "status"), R"("open")");
  EXPECT_EQ(member_text(claim, "electronics_id"), std::to_string(id));
  const json::Value& device = *claim.get("device");
  EXPECT_EQ(member_text(device, "lifecycle_status"), R"("warranty_claim")");
  EXPECT_EQ(member_text(device, "version"), "2");
  EXPECT_EQ(member_text(device, "updated_at"), member_text(claim, "opened_at"));
  EXPECT_EQ(member_text(device, "updated_by_name"), R"("Nadia")");
  EXPECT_EQ(member_text(device, "sold_at"), "null");  // other columns stay

  EXPECT_EQ(text_value("SELECT reason || '|' || resolution || '|' || status || '|' || (closed_at IS NULL) FROM "
                       "electronics_warranty_claims"),
            "screen dead|send back|open|1");
  EXPECT_EQ(text_value("SELECT action || '|' || electronics_id || '|' || reason || '|' || request_json || '|' || "
                       "(snapshot_json IS NULL) || '|' || json_extract(result_json, '$.claim_id') FROM "
                       "electronics_register_audit"),
            "warranty_claim|" + std::to_string(id) + "|screen dead|{\"expected_version\":1}|1|" +
                member_text(claim, "claim_id"));

  // The second claim needs the version the first one answered; the status is
  // trimmed, and an empty reason is audited as an empty text.
  EXPECT_EQ(add_claim(id, 1, " x ", "repaired"),
            "ERR: Invalid parameter name: version conflict: expected 1, current 2");
  const auto second = answer_value("electronics_register_add_warranty_claim",
                                   R"({"electronicsId":)" + std::to_string(id) +
                                       R"(,"reason":"","resolution":"","status":" repaired ","expectedVersion":2})");
  EXPECT_EQ(member_text(second, "status"), R"("repaired")");
  EXPECT_EQ(member_text(*second.get("device"), "version"), "3");
  EXPECT_EQ(text_value("SELECT quote(reason) FROM electronics_register_audit WHERE request_json LIKE '%:2}'"), "''");
  EXPECT_EQ(claims(), 2);
}

TEST_F(ElectronicsClaims, RefusalsLeaveNoClaimNoAuditAndNoChange) {
  const auto live = insert_item(test::item().serial("LAP-2"));
  const auto gone = insert_item(test::item().serial("LAP-3").deleted(true));
  struct Case {
    std::int64_t id;
    std::int64_t version;
    std::string answer;
  } cases[] = {
      {live, 4, "ERR: Invalid parameter name: version conflict: expected 4, current 1"},
      {gone, 1, "ERR: Invalid parameter name: electronics register " + std::to_string(gone) + " not found"},
      {999, 1, "ERR: Invalid parameter name: electronics register 999 not found"},
  };
  for (const auto& c : cases) EXPECT_EQ(add_claim(c.id, c.version), c.answer) << c.id;
  EXPECT_EQ(claims(), 0);
  EXPECT_EQ(audit_rows(), 0);
  EXPECT_EQ(text_value("SELECT lifecycle_status || '|' || version FROM electronics_register WHERE id = " +
                       std::to_string(live)),
            "in_stock|1");

  // Arguments are checked before the guard: a text status is required.
  EXPECT_EQ(call_text("electronics_register_add_warranty_claim",
                      R"({"electronicsId":1,"reason":"r","resolution":"","expectedVersion":1})")
                .rfind("ERR: invalid args `status`", 0),
            0u);
  sign_in("Sam", "cashier");
  EXPECT_EQ(add_claim(live, 1), "ERR: Permission denied: electronics_register");
  EXPECT_EQ(claims(), 0);
}

TEST_F(ElectronicsClaims, ClaimsAreListedNewestFirstEvenForADeletedItem) {
  const auto id = insert_item(test::item().serial("LAP-4"));
  exec("INSERT INTO electronics_warranty_claims (electronics_id, opened_at, reason, status) VALUES (" +
       std::to_string(id) + ", '2026-01-01T00:00:00+00:00', 'old', 'closed'), (" + std::to_string(id) +
       ", '2026-02-01T00:00:00+00:00', 'new', 'open')");
  exec("UPDATE electronics_register SET deleted_at = 'x' WHERE id = " + std::to_string(id));
  const auto list = answer_value("electronics_register_list_warranty_claims",
                                 R"({"electronicsId":)" + std::to_string(id) + "}");
  ASSERT_TRUE(list.is_array());
  ASSERT_EQ(list.as_array().size(), 2u);
  EXPECT_EQ(member_text(list.as_array()[0], "reason"), R"("new")");
  EXPECT_EQ(member_text(list.as_array()[1], "reason"), R"("old")");
  EXPECT_EQ(member_text(list.as_array()[1], "closed_at"), "null");
  EXPECT_EQ(call_text("electronics_register_list_warranty_claims", R"({"electronicsId":12345})"), "[]");
  // A claim on the deleted item is refused although its claims still list.
  EXPECT_EQ(add_claim(id, 1), "ERR: Invalid parameter name: electronics register " + std::to_string(id) +
                                  " not found");
}

}  // namespace
}  // namespace pos::electronics
