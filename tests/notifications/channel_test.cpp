// The channel record and store on a real database: reading rows (failing
// closed on what cannot be trusted), labels, languages, state changes and
// the delivery bookkeeping.
#include <gtest/gtest.h>

#include <set>

#include "notifications/bot_core_test_support.hpp"
#include "history/approval_policy.hpp"
#include "notifications/channel_settings.hpp"
#include "notifications/notification_rows.hpp"

namespace pos::notifications {
namespace {

class ChannelStoreTest : public test::CommandsTest {
 protected:
  std::int64_t add(const std::string& label = "Phone") {
    auto created = create_channel(*db_, test::test_sealing_key(), label, std::string("shop_bot"), test::kBotToken);
    EXPECT_TRUE(created) << created.error().message;
    return created ? created->id : -1;
  }
  NotificationChannel read(std::int64_t id) {
    auto channel = get_channel(*db_, id);
    EXPECT_TRUE(channel && *channel);
    return channel && *channel ? **channel : NotificationChannel{};
  }
};

TEST_F(ChannelStoreTest, EffectivePermissionsFailClosed) {
  const auto id = add();
  const BotPermissions all = BotPermissions::all(true);
  const BotPermissions none = BotPermissions::all(false);
  BotPermissions notify_off_queries_on = all;
  notify_off_queries_on.notify = false;
  BotPermissions cashier_notify_off = notify_off_queries_on;
  for (bool* f : {&cashier_notify_off.approve_requests, &cashier_notify_off.approve_sale_void,
                  &cashier_notify_off.approve_cash_out, &cashier_notify_off.approve_expenses,
                  &cashier_notify_off.approve_stock_reductions, &cashier_notify_off.approve_below_cost,
                  &cashier_notify_off.approve_credit_adjustments})
    *f = false;
  BotPermissions no_approvals = all;
  for (bool* f : {&no_approvals.approve_requests, &no_approvals.approve_sale_void, &no_approvals.approve_cash_out,
                  &no_approvals.approve_expenses, &no_approvals.approve_stock_reductions,
                  &no_approvals.approve_below_cost, &no_approvals.approve_credit_adjustments})
    *f = false;
  struct Case {
    const char* role;        // SQL text or NULL
    const char* permissions;  // SQL text or NULL
    BotRole read_role;
    BotPermissions effective;
    bool shows_permissions;
  };
  const Case cases[] = {
      {"'owner'", "NULL", BotRole::Owner, all, false},
      {"'manager'", "NULL", BotRole::Manager, role_default_permissions(BotRole::Manager), false},
      {"'cashier'", "NULL", BotRole::Cashier, role_default_permissions(BotRole::Cashier), false},
      {"'admin'", "NULL", BotRole::Cashier, role_default_permissions(BotRole::Cashier), false},
      {"'Owner'", "NULL", BotRole::Cashier, role_default_permissions(BotRole::Cashier), false},
      {"'owner'", "'not json'", BotRole::Owner, none, false},
      {"'owner'", "'{\"notify\":1}'", BotRole::Owner, none, false},
      {"'owner'", "'{\"notify\":true,\"notify\":false}'", BotRole::Owner, none, false},
      {"'owner'", "'[true,false]'", BotRole::Owner, [] { auto p = BotPermissions::all(true); p.query_sales = false; return p; }(), true},
      {"'cashier'", "'{\"notify\":false}'", BotRole::Cashier, cashier_notify_off, true},
      {"'manager'", "'{\"notify\":false}'", BotRole::Manager, notify_off_queries_on, true},
      {"'owner'", "'{\"approve_requests\":false}'", BotRole::Owner, no_approvals, true},
      {"'owner'", "'{\"approve_requests\":true,\"approve_sale_void\":true}'", BotRole::Owner, all, true},
      {"'cashier'", "'{\"approve_sale_void\":true}'", BotRole::Cashier, [&] { auto p = cashier_notify_off; p.notify = true; p.approve_sale_void = true; return p; }(), true},
      {"'workshop'", "'{\"approve_requests\":true}'", BotRole::Workshop, [&] { auto p = all; p.approve_sale_void = p.approve_cash_out = p.approve_expenses = p.approve_stock_reductions = p.approve_below_cost = p.approve_credit_adjustments = false; return p; }(), true},
      {"'owner'", "'{\"query_top\":false,\"unknown\":[1,2]}'", BotRole::Owner, [&] { auto p = all; p.query_top = false; return p; }(), true},
  };
  for (const auto& c : cases) {
    exec(std::string("UPDATE notification_channels SET role = ") + c.role + ", permissions = " + c.permissions);
    const NotificationChannel channel = read(id);
    EXPECT_EQ(channel.role, c.read_role) << c.role << " " << c.permissions;
    EXPECT_EQ(channel_effective_permissions(channel), c.effective) << c.role << " " << c.permissions;
    EXPECT_EQ(channel.permissions.has_value(), c.shows_permissions) << c.permissions;
  }
  EXPECT_EQ(chat_effective_permissions(std::nullopt), none);
}

TEST_F(ChannelStoreTest, RowsOfNarrowerQueriesAndOddTextsStillRead) {
  const auto id = add();
  exec("UPDATE notification_channels SET status = 'paused', last_update_id = 0, snoozed_until = 99");
  EXPECT_EQ(read(id).status, ChannelStatus::Disabled);
  auto guard = db_->conn();
  ASSERT_TRUE(guard);
  auto narrow = db::query_row(**guard,
                              "SELECT id, kind, label, status, chat_id, bot_username, verification_pin, last_update_id, "
                              "created_at, verified_at, last_error, failure_count, role FROM notification_channels",
                              {}, read_channel_row);
  ASSERT_TRUE(narrow) << narrow.error().message;
  EXPECT_EQ(narrow->last_update_id, 0);
  EXPECT_FALSE(narrow->snoozed_until);
  EXPECT_FALSE(narrow->language);
  // The permissions column was not selected: no flag, rather than every flag.
  EXPECT_EQ(channel_effective_permissions(*narrow), BotPermissions::all(false));
  auto missing_required = db::query_row(**guard, "SELECT id, kind, status FROM notification_channels", {}, read_channel_row);
  EXPECT_FALSE(missing_required);
}

TEST_F(ChannelStoreTest, TheJsonFormHasNineteenKeysAndNoToken) {
  const auto id = add("Owner");
  const std::string text = json::to_text(read(id));
  const std::string pin = *read(id).verification_pin;
  const std::string created_at = read(id).created_at;
  EXPECT_EQ(text, R"({"id":1,"kind":"telegram","label":"Owner","status":"pending_verification","chat_id":null,)"
                  R"("bot_username":"shop_bot","verification_pin":")" + pin + R"(","last_update_id":0,"created_at":")" +
                      created_at + R"(","verified_at":null,"last_error":null,"failure_count":0,"permissions":null,)"
                      R"("snoozed_until":null,"last_message_sent_at":null,"last_error_at":null,)"
                      R"("last_error_message":null,"language":null,"role":"owner"})");
}

TEST_F(ChannelStoreTest, LabelsAndLanguagesAreNormalisedBeforeTheyAreStored) {
  EXPECT_EQ(normalize_channel_label("  Front\ndesk\x7f  "), "Frontdesk");
  EXPECT_EQ(normalize_channel_label("\u00a0Caisse 1\u2003"), "Caisse 1");
  EXPECT_EQ(normalize_channel_label(std::string(100, 'x')), std::string(80, 'x'));
  std::string arabic;
  for (int i = 0; i < 90; ++i) arabic += "ب";
  EXPECT_EQ(normalize_channel_label(arabic).size(), 160u);  // 80 characters of 2 bytes
  EXPECT_EQ(normalize_channel_label("\x01\x02\u0085"), "");

  auto both_empty = create_channel(*db_, test::test_sealing_key(), "   ", std::nullopt, "  ");
  EXPECT_EQ(both_empty.error().message, "Label cannot be empty");
  auto no_token = create_channel(*db_, test::test_sealing_key(), "x", std::nullopt, " \n");
  EXPECT_EQ(no_token.error().message, "Token cannot be empty");

  const auto id = add();
  struct Lang {
    std::optional<std::string> given;
    std::optional<std::string> stored;
    bool ok;
  };
  for (const Lang& l : {Lang{" FR ", "fr", true}, Lang{"es", "es", true}, Lang{std::nullopt, std::nullopt, true},
                        Lang{"english", std::nullopt, false}, Lang{"e", std::nullopt, false}}) {
    auto done = set_channel_language(*db_, id, l.given);
    EXPECT_EQ(done.has_value(), l.ok) << l.given.value_or("null");
    if (!done) {
      EXPECT_EQ(done.error().message, "Unsupported language (use en, fr or ar)");
    } else {
      EXPECT_EQ(read(id).language, l.stored);
    }
  }
  EXPECT_EQ(parse_bot_language(std::string(" AR")), BotLanguage::Arabic);
  EXPECT_EQ(parse_bot_language(std::string("es")), BotLanguage::English);
  EXPECT_EQ(parse_bot_language(std::nullopt), BotLanguage::English);
}

TEST_F(ChannelStoreTest, TenFailuresInARowMakeAChannelErroredAndASuccessOnlyResetsTheCount) {
  const auto id = add();
  ASSERT_TRUE(activate_channel(*db_, id, "12"));
  const std::string long_error(600, 'e');
  for (int i = 0; i < 9; ++i) record_channel_failure(*db_, id, long_error, 1000 + i);
  EXPECT_EQ(read(id).status, ChannelStatus::Active);
  EXPECT_EQ(read(id).failure_count, 9);
  record_channel_failure(*db_, id, "Forbidden: bot was blocked by the user", 2000);
  EXPECT_EQ(read(id).status, ChannelStatus::Errored);
  EXPECT_EQ(read(id).last_error_at, 2000);
  record_channel_failure(*db_, id, long_error, 2001);
  EXPECT_EQ(read(id).last_error->size(), 500u);
  EXPECT_EQ(read(id).last_error_message->size(), 200u);
  record_channel_success(*db_, id, 3000);
  const auto after = read(id);
  EXPECT_EQ(after.status, ChannelStatus::Errored);
  EXPECT_EQ(after.failure_count, 0);
  EXPECT_FALSE(after.last_error);
  EXPECT_EQ(after.last_message_sent_at, 3000);

  ASSERT_TRUE(mark_channels_key_lost(*db_));  // errored channels are left as they are
  EXPECT_EQ(read(id).failure_count, 0);
  const auto pending = add();
  ASSERT_TRUE(mark_channels_key_lost(*db_));
  EXPECT_EQ(read(pending).status, ChannelStatus::Errored);
  EXPECT_EQ(read(pending).failure_count, 99);
  EXPECT_EQ(read(pending).last_error, "Encryption key lost - please delete and re-add this bot token");
}

TEST_F(ChannelStoreTest, ListsCountsAndPairingHelpers) {
  const auto a = add("A");
  const auto b = add("B");
  ASSERT_TRUE(create_channel(*db_, test::test_sealing_key(), "C", std::nullopt, test::kBotToken));
  ASSERT_TRUE(activate_channel(*db_, a, "100"));
  auto all = list_channels(*db_);
  ASSERT_TRUE(all);
  ASSERT_EQ(all->size(), 3u);
  EXPECT_EQ(count_bot_channels(*db_, "shop_bot").value_or(-1), 2);
  EXPECT_EQ(count_bot_channels(*db_, "other").value_or(-1), 0);
  std::vector<std::int64_t> waiting;
  for (const auto& c : channels_awaiting_verification(*all)) waiting.push_back(c.id);
  EXPECT_EQ(waiting, (std::vector<std::int64_t>{b, 3}));
  EXPECT_TRUE(has_pairing_conflict(*all, b, "shop_bot", "100"));
  EXPECT_FALSE(has_pairing_conflict(*all, a, "shop_bot", "100"));  // the channel itself
  EXPECT_FALSE(has_pairing_conflict(*all, b, "other_bot", "100"));
  EXPECT_FALSE(has_pairing_conflict(*all, b, "shop_bot", "101"));

  // Deleting a channel takes its rules and queued messages with it.
  exec("INSERT INTO notification_rules (channel_id, event_type) VALUES (" + std::to_string(a) + ", 'sale.completed')");
  ASSERT_TRUE(delete_channel(*db_, a));
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM notification_rules"), 0);
  EXPECT_EQ(delete_channel(*db_, a).error().message, "Channel not found");
}

TEST(PairingCode, ThreeFormsComparedExactly) {
  const std::string code = "K7PQ2XM9";
  struct Case {
    std::string message;
    std::string bot;
    bool match;
  };
  const Case cases[] = {
      {code, "shop_bot", true},
      {" \n" + code + "\t ", "shop_bot", true},
      {"/start " + code, "shop_bot", true},
      {"/start@shop_bot " + code, "shop_bot", true},
      {"/start@ " + code, "", true},
      {"/start  " + code, "shop_bot", false},
      {"/START " + code, "shop_bot", false},
      {code + "2", "shop_bot", false},
      {"k7pq2xm9", "shop_bot", false},
      {"/start@other_bot " + code, "shop_bot", false},
      {"", "shop_bot", false},
  };
  for (const auto& c : cases) EXPECT_EQ(matches_pairing_code(c.message, code, c.bot), c.match) << c.message;
  EXPECT_EQ(percent_encode("K7PQ-2_x"), "K7PQ-2_x");
  EXPECT_EQ(percent_encode("é a/b"), "%C3%A9%20a%2Fb");
  EXPECT_EQ(channel_deep_link("shop_bot", "AB23"), "https://t.me/shop_bot?start=AB23");
}

TEST(VerificationPin, EightSymbolsOfTheAlphabetSpreadOverAllOfIt) {
  std::set<char> seen;
  for (int i = 0; i < 400; ++i) {
    const std::string pin = generate_verification_pin();
    ASSERT_EQ(pin.size(), 8u);
    for (char c : pin) {
      ASSERT_NE(std::string(kPinAlphabet).find(c), std::string::npos) << pin;
      seen.insert(c);
    }
  }
  EXPECT_EQ(seen.size(), 32u);
}

TEST_F(ChannelStoreTest, OutboxSummaryAndCreditRowsRead) {
  const auto id = add();
  exec("INSERT INTO notification_outbox (channel_id, event_type, body, disable_preview, attempts, last_error) VALUES (" +
       std::to_string(id) + ", 'sale.completed', '<b>Sale</b>', 7, 2, 'timed out')");
  exec("UPDATE notification_channels SET daily_summary_hour = 4294967298");
  auto guard = db_->conn();
  ASSERT_TRUE(guard);
  auto messages = db::query_rows(**guard,
                                 "SELECT ID, channel_id, event_type, dedupe_key, body, parse_mode, disable_preview, "
                                 "status, attempts, next_retry_at, last_error, created_at, sent_at "
                                 "FROM notification_outbox ORDER BY id DESC LIMIT 10",
                                 {}, read_outbox_message_row);
  ASSERT_TRUE(messages) << messages.error().message;
  ASSERT_EQ(messages->size(), 1u);
  const OutboxMessage& m = messages->front();
  EXPECT_TRUE(m.disable_preview);
  EXPECT_EQ(m.parse_mode, "HTML");
  EXPECT_EQ(m.last_error, "timed out");
  EXPECT_FALSE(m.sent_at);
  EXPECT_EQ(json::to_text(m).rfind(R"({"id":1,"channel_id":1,"event_type":"sale.completed","dedupe_key":"",)", 0), 0u);
  auto summary = db::query_rows(**guard, "SELECT id, daily_summary_hour FROM notification_channels", {},
                                read_summary_channel_row);
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->front().daily_summary_hour, 2u);  // the low 32 bits
  auto bad = db::query_rows(**guard, "SELECT id, channel_id, body FROM notification_outbox", {}, read_outbox_message_row);
  EXPECT_FALSE(bad);
  auto real_attempts = db::query_rows(**guard,
                                      "SELECT id, channel_id, event_type, dedupe_key, body, parse_mode, "
                                      "disable_preview, status, 2.5 AS attempts, next_retry_at, last_error, "
                                      "created_at, sent_at FROM notification_outbox",
                                      {}, read_outbox_message_row);
  EXPECT_FALSE(real_attempts);
}

TEST(ApprovalPolicyRecord, EveryFieldRequiredInKeyOrder) {
  auto ok = json::from_text<history::ApprovalPolicy>(
      R"({"action":"expense","enabled":true,"min_amount":500,"min_percent":2.5,"min_quantity":3,"min_value":0,"expiry_minutes":-5})");
  ASSERT_TRUE(ok) << ok.error().message;
  EXPECT_EQ(ok->min_amount, 500.0);
  EXPECT_EQ(ok->expiry_minutes, -5);
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {R"({"action":"x"})", "missing field `enabled`"},
      {R"({"action":"x","enabled":true,"min_percent":1,"min_quantity":1,"min_value":1})", "missing field `min_amount`"},
      {R"({"action":3,"enabled":"yes"})", "invalid type: integer `3`, expected a string"},
      {R"({"action":"x","enabled":true,"min_amount":1,"min_percent":1,"min_quantity":2.5,"min_value":1,"expiry_minutes":1})",
       "invalid type: floating point `2.5`, expected i64"},
  };
  for (const auto& c : cases) {
    auto value = json::parse_json_value_text(c.text);
    ASSERT_TRUE(value);
    auto read = json::from_value<history::ApprovalPolicy>(*value);
    ASSERT_FALSE(read) << c.text;
    EXPECT_EQ(read.error().message, c.error) << c.text;
  }
  auto permissions = json::parse_json_value_text(R"({"approve_sale_void":true,"notify":false})");
  auto read = read_bot_permissions_value(*permissions);
  ASSERT_TRUE(read);
  BotPermissions expected = BotPermissions::all(true);
  expected.notify = false;
  expected.approve_requests = expected.approve_cash_out = expected.approve_expenses = false;
  expected.approve_stock_reductions = expected.approve_below_cost = expected.approve_credit_adjustments = false;
  EXPECT_EQ(*read, expected);
  EXPECT_EQ(read_bot_permissions_value(json::Value(json::Array{})).value_or(BotPermissions::all(false)),
            BotPermissions{});
  EXPECT_EQ(read_bot_permissions_value(json::Value("x")).error().message,
            "invalid type: string \"x\", expected struct BotPermissions");
}

}  // namespace
}  // namespace pos::notifications
