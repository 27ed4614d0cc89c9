#include <string>

#include <gtest/gtest.h>

#include "history/remote_approval_decisions.hpp"
#include "notifications/bot_approval.hpp"
#include "notifications/bot_loop_fixture.hpp"

namespace pos::test {
namespace {

using notifications::BotLanguage;

constexpr std::string_view kRequest = "0123456789abcdef0123456789abcdef";
constexpr std::string_view kLater = "2026-03-01T11:00:00+00:00";
constexpr std::string_view kEarlier = "2026-03-01T09:00:00+00:00";

class BotApprovals : public BotLoopTest {
 protected:
  void add_request(std::string_view type, std::string_view status = "pending", std::string_view expires = kLater,
                   std::string_view id = kRequest) {
    exec("INSERT INTO remote_approval_requests (id, request_type, requester_user_id, requester_name, amount_cents, "
         "context_id, payload_hash, status, created_at, expires_at, updated_at) VALUES ('" +
         std::string(id) + "', '" + std::string(type) + "', 3, 'Sam', 500, 'ctx', 'hash', '" + std::string(status) +
         "', '2026-03-01T09:30:00+00:00', '" + std::string(expires) + "', '2026-03-01T09:30:00+00:00')");
  }
  std::string request_status() {
    auto request = history::get_remote_approval(*db_, kRequest, kPinnedNow);
    return request && *request ? (*request)->status : "missing";
  }
  std::int64_t audit_rows(const std::string& details) {
    return scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = 'remote_approval.decided' AND details = '" +
                      details + "' AND entity_type = 'remote_approval' AND severity = 'medium' AND entity_id = '" +
                      std::string(kRequest) + "'");
  }
  static std::string with(std::initializer_list<std::pair<const char*, bool>> flags) {
    auto permissions = notifications::BotPermissions::all(true);
    std::string text = notifications::json_text_from_bot_permissions(permissions);
    for (const auto& [name, value] : flags) {
      const std::string key = std::string("\"") + name + "\":";
      const auto at = text.find(key) + key.size();
      text.replace(at, text.compare(at, 4, "true") == 0 ? 4 : 5, value ? "true" : "false");
    }
    return text;
  }
};

TEST_F(BotApprovals, TypeFlagsDecideWhoMayApprove) {
  struct Case {
    const char* role;
    std::string permissions;
    const char* type;
    bool decides;
  };
  const Case cases[] = {
      {"owner", with({}), "expense", true},
      {"manager", with({{"approve_sale_void", true}, {"approve_requests", false}}), "sale_void", true},
      {"manager", with({{"approve_sale_void", false}, {"approve_requests", true}}), "sale_void", false},
      {"manager", with({{"approve_cash_out", false}}), "cash_out", false},
      {"owner", with({{"approve_requests", false}}), "large_discount", false},
      {"owner", with({{"approve_requests", true}}), "large_discount", true},
      {"cashier", with({}), "expense", false},
      {"workshop", with({}), "expense", false},
  };
  for (const auto& c : cases) {
    exec("DELETE FROM remote_approval_requests; DELETE FROM notification_channels; DELETE FROM audit_log");
    add_channel({.label = "Boss phone", .role = c.role, .permissions = c.permissions});
    add_request(c.type);
    api_.clear_requests();
    tap(500, "ra:a:" + std::string(kRequest));
    EXPECT_EQ(request_status(), c.decides ? "approved" : "pending") << c.role << " " << c.type;
    EXPECT_EQ(audit_rows("approved"), c.decides ? 1 : 0) << c.role << " " << c.type;
    const auto answers = sent();
    ASSERT_EQ(answers.size(), 1u) << c.role << " " << c.type;
    if (c.decides) {
      EXPECT_EQ(answers[0].method, "editMessageText");
      EXPECT_EQ(answers[0].text, "✅ Approved\n\nThe employee can now complete this action.");
      EXPECT_EQ(answers[0].markup, std::nullopt);
      EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE user = 'Boss phone'"), 1);
    } else {
      EXPECT_EQ(answers[0].method, "sendMessage");
      EXPECT_EQ(answers[0].text, notifications::text_in(notifications::kNotAllowedText, BotLanguage::English));
    }
  }
}

TEST_F(BotApprovals, StatusDecidesTheAnswerAndOnlyAChangeIsAudited) {
  struct Case {
    const char* status;
    std::string_view expires;
    const char* action;
    const char* language;
    const char* answer;
    const char* stored;
  };
  const Case cases[] = {
      {"pending", kLater, "r", "fr", "❌ Refusé\n\nL’action ne continuera pas.", "rejected"},
      {"pending", kEarlier, "r", "en", "⌛ This request expired.", "pending"},
      {"pending", kEarlier, "a", "ar", "⌛ انتهت صلاحية هذا الطلب.", "pending"},
      {"rejected", kLater, "a", "en", "❌ Rejected\n\nThe action will not continue.", "rejected"},
      {"consumed", kLater, "a", "fr", "✅ This approval was already used.", "consumed"},
      {"cancelled", kLater, "r", "ar", "This request was cancelled from Brantel.", "cancelled"},
      {"executing", kLater, "a", "en", "This request is no longer available.", "executing"},
  };
  for (const auto& c : cases) {
    exec("DELETE FROM remote_approval_requests; DELETE FROM notification_channels; DELETE FROM audit_log");
    add_channel({.language = c.language});
    add_request("expense", c.status, c.expires);
    api_.clear_requests();
    tap(500, std::string("ra:") + c.action + ":" + std::string(kRequest));
    EXPECT_EQ(sent_texts(), std::vector<std::string>{c.answer}) << c.status;
    EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM remote_approval_requests WHERE status = '" + std::string(c.stored) +
                         "'"),
              1)
        << c.status;
    const bool changed = std::string(c.status) == "pending" && c.expires == kLater;
    EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log"), changed ? 1 : 0) << c.status;
  }
  // The decision records when and by which channel.
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM remote_approval_requests WHERE decided_by_channel_id IS NULL"), 1);
}

TEST_F(BotApprovals, SecondPressOnlyReportsTheFirstDecision) {
  const auto id = add_channel({.label = "Owner"});
  add_channel({.label = "Manager", .chat = "501", .role = "manager"});
  add_request("stock_reduction");
  tap(500, "ra:r:" + std::string(kRequest));
  tap(501, "ra:a:" + std::string(kRequest));
  EXPECT_EQ(request_status(), "rejected");
  EXPECT_EQ(audit_rows("rejected"), 1);
  EXPECT_EQ(scalar_int("SELECT decided_by_channel_id FROM remote_approval_requests"), id);
  EXPECT_EQ(scalar_int("SELECT decided_at = '2026-03-01T10:00:00.250+00:00' FROM remote_approval_requests"), 1);
  const auto texts = sent_texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1], "❌ Rejected\n\nThe action will not continue.");
}

TEST_F(BotApprovals, MalformedDataAndUnknownRequestsEndSilently) {
  add_channel({});
  add_request("expense");
  for (const std::string& data : {"ra:a:" + std::string(kRequest.substr(1)), "ra:a:" + std::string(kRequest) + "0",
                                 "ra:x:" + std::string(kRequest), std::string("ra:a"),
                                 std::string("ra:a:ffffffffffffffffffffffffffffffff")}) {
    tap(500, data);
  }
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(request_status(), "pending");
  // Further pieces after the id are ignored.
  tap(500, "ra:a:" + std::string(kRequest) + ":extra");
  EXPECT_EQ(request_status(), "approved");
}

TEST_F(BotApprovals, ChannelChangedSinceThePassDecidesNothing) {
  const auto id = add_channel({});
  add_request("expense");
  const auto entry = bot();
  exec("UPDATE notification_channels SET status = 'disabled' WHERE id = " + std::to_string(id));
  notifications::handle_bot_update(ctx(), entry, press(500, "ra:a:" + std::string(kRequest)));
  EXPECT_EQ(request_status(), "pending");
  exec("UPDATE notification_channels SET status = 'active', role = 'cashier' WHERE id = " + std::to_string(id));
  notifications::handle_bot_update(ctx(), entry, press(500, "ra:a:" + std::string(kRequest)));
  EXPECT_EQ(request_status(), "pending");
  EXPECT_EQ(audit_rows("approved"), 0);
  EXPECT_EQ(sent_texts(), (std::vector<std::string>(2, std::string(notifications::text_in(
                                                          notifications::kNotAllowedText, BotLanguage::English)))));
}

TEST_F(BotApprovals, DecisionStoreReportsWhetherItChangedTheRow) {
  add_request("expense");
  auto first = history::decide_remote_approval(*db_, kRequest, true, 4, kPinnedNow);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, "approved");
  EXPECT_TRUE(first->changed);
  auto again = history::decide_remote_approval(*db_, kRequest, false, 5, kPinnedNow);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, "approved");
  EXPECT_FALSE(again->changed);
  auto missing = history::decide_remote_approval(*db_, "nope", true, 4, kPinnedNow);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, "missing");
  EXPECT_EQ(scalar_int("SELECT decided_by_channel_id FROM remote_approval_requests"), 4);
  // Expiry compares instants, not texts: the same moment written with
  // another offset is already past.
  add_request("expense", "pending", "2026-03-01T11:00:00+01:00", "ffffffffffffffffffffffffffffffff");
  auto lapsed = history::decide_remote_approval(*db_, "ffffffffffffffffffffffffffffffff", true, 4, kPinnedNow);
  ASSERT_TRUE(lapsed);
  EXPECT_EQ(lapsed->status, "expired");
  EXPECT_FALSE(lapsed->changed);
}

}  // namespace
}  // namespace pos::test
