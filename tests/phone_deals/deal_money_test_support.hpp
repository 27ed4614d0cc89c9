// Deals seeded with plain SQL on a real store database, so the settling
// commands can be driven through the command handler from any state: a
// party with its credit account, a deal, its settlements, slices, holdback
// and consignment.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "../commands/commands_test_support.hpp"
#include "phone/deals/phone_deal_commands.hpp"

namespace pos::test {

inline std::string sql_text(const std::optional<std::string>& text) {
  if (!text) return "NULL";
  std::string quoted = "'";
  for (char ch : *text) {
    quoted += ch;
    if (ch == '\'') quoted += '\'';
  }
  return quoted + "'";
}

// version, created/updated times and actors of a seeded row.
inline constexpr const char* kSeedColumns =
    "version,created_at,updated_at,created_by_id,created_by_name,updated_by_id,updated_by_name";
inline constexpr const char* kSeedValues =
    "1,'2026-01-01T00:00:00+00:00','2026-01-01T00:00:00+00:00','1','Seed','1','Seed'";

struct SeededDeal {
  std::string id;
  std::optional<std::int64_t> credit_id;
};

class DealMoneyTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    // The dispatcher keeps its own copy of the services: the clock reads the
    // fixture's time so a test can move it.
    services_.clock = [this] { return now_.load(); };
    commands::CommandTable table;
    phone::register_phone_deal_commands(table);
    start(std::move(table));
  }

  void pin_clock(std::chrono::system_clock::time_point at) { now_.store(at); }

  std::string scalar_text(const std::string& sql) {
    auto g = guard();
    auto value = db::query_row(*g, sql, {}, db::read_optional_text);
    EXPECT_TRUE(value) << sql << ": " << (value ? "" : value.error().message);
    return value && *value ? **value : "<null>";
  }

  json::Value call_json(const std::string& name, const std::string& body) {
    const std::string text = call_text(name, body);
    auto parsed = json::parse_json_value_text(text);
    EXPECT_TRUE(parsed) << name << ": " << text;
    return parsed.value_or(json::Value());
  }

  // The party's credit account, with an opening balance in cents.
  std::int64_t add_account(const std::string& party_key, std::int64_t balance_cents,
                           const std::string& status = "active") {
    exec("INSERT INTO customer_credits (customer_id,customer_name,current_balance,current_balance_cents,status) "
         "VALUES (" + sql_text(party_key) + ",'Party'," + std::to_string(balance_cents / 100.0) + "," +
         std::to_string(balance_cents) + "," + sql_text(status) + ")");
    return scalar_int("SELECT MAX(id) FROM customer_credits");
  }

  // A deal of `kind` in `status` with its own party row; the account is
  // linked when given.
  SeededDeal add_deal(const std::string& id, const std::string& kind, const std::string& status,
                      std::optional<std::int64_t> credit_id, const std::string& party_key = "phone-customer:cin:AB1") {
    exec("INSERT INTO phone_deal_parties (id,party_key,kind,name,phone,cin," + std::string(kSeedColumns) +
         ") VALUES ('party_" + id + "'," + sql_text(party_key) + ",'customer','Samir Owner','','AB1'," + kSeedValues +
         ")");
    exec("INSERT INTO phone_deals (id,ref,kind,status,party_id,currency,operator,credit_id," +
         std::string(kSeedColumns) + ") VALUES (" + sql_text(id) + ",'D-" + id + "'," + sql_text(kind) + "," +
         sql_text(status) + ",'party_" + id + "','DZD','Seed'," +
         (credit_id ? std::to_string(*credit_id) : std::string("NULL")) + "," + kSeedValues + ")");
    return {id, credit_id};
  }

  void add_settlement(const std::string& deal, const std::string& id, int order, const std::string& direction,
                      const std::string& method, std::int64_t amount, std::int64_t paid = 0,
                      std::optional<std::string> cheque_status = std::nullopt) {
    exec("INSERT INTO phone_deal_settlements (id,deal_id,settlement_order,direction,method,amount_cents,paid_cents,"
         "cheque_number,cheque_status," + std::string(kSeedColumns) + ") VALUES (" + sql_text(id) + "," +
         sql_text(deal) + "," + std::to_string(order) + "," + sql_text(direction) + "," + sql_text(method) + "," +
         std::to_string(amount) + "," + std::to_string(paid) + "," +
         (method == "cheque" ? std::string("'0042'") : std::string("NULL")) + "," + sql_text(cheque_status) + "," +
         kSeedValues + ")");
  }

  void add_slice(const std::string& settlement, int order, const std::string& due, std::int64_t amount) {
    exec("INSERT INTO phone_deal_installment_slices (id,settlement_id,slice_order,due_date,amount_cents," +
         std::string(kSeedColumns) + ") VALUES ('dsi_" + settlement + std::to_string(order) + "'," +
         sql_text(settlement) + "," + std::to_string(order) + "," + sql_text(due) + "," + std::to_string(amount) +
         "," + kSeedValues + ")");
  }

  void add_holdback(const std::string& deal, std::int64_t amount, const std::string& release_after) {
    exec("INSERT INTO phone_deal_holdbacks (id,deal_id,amount_cents,release_after,reason," +
         std::string(kSeedColumns) + ") VALUES ('dh_" + deal + "'," + sql_text(deal) + "," + std::to_string(amount) +
         "," + sql_text(release_after) + ",'icloud'," + kSeedValues + ")");
  }

  // The one incoming phone line of a consignment and its terms.
  void add_consignment(const std::string& deal, const std::string& mode, std::optional<std::int64_t> owner_amount,
                       std::optional<std::int64_t> basis_points, std::optional<std::int64_t> floor,
                       std::int64_t phone_register_id = 77) {
    auto number = [](std::optional<std::int64_t> v) { return v ? std::to_string(*v) : std::string("NULL"); };
    exec("INSERT INTO phone_deal_lines (id,deal_id,line_order,side,kind,label,value_cents,qty,phone_register_id," +
         std::string(kSeedColumns) + ") VALUES ('dl_" + deal + "'," + sql_text(deal) + ",0,'in','phone','Phone',0,1," +
         std::to_string(phone_register_id) + "," + kSeedValues + ")");
    exec("INSERT INTO phone_deal_consignments (id,deal_id,payout_mode,owner_amount_cents,shop_pct_basis_points,"
         "owner_floor_cents,ask_price_cents," + std::string(kSeedColumns) + ") VALUES ('dco_" + deal + "'," +
         sql_text(deal) + "," + sql_text(mode) + "," + number(owner_amount) + "," + number(basis_points) + "," +
         number(floor) + ",0," + kSeedValues + ")");
  }

  std::int64_t balance(std::int64_t credit_id) {
    return scalar_int("SELECT current_balance_cents FROM customer_credits WHERE id=" + std::to_string(credit_id));
  }
  std::int64_t version_of(const std::string& deal) {
    return scalar_int("SELECT version FROM phone_deals WHERE id=" + sql_text(deal));
  }
  std::string status_of(const std::string& deal) {
    return scalar_text("SELECT status FROM phone_deals WHERE id=" + sql_text(deal));
  }
  // The deal's ledger links as "source_type:signed_amount" in posting order.
  std::string postings(const std::string& deal) {
    return scalar_text("SELECT COALESCE(group_concat(source_type || ':' || signed_amount_cents, ' '),'') FROM "
                       "(SELECT source_type,signed_amount_cents FROM phone_deal_ledger_links WHERE deal_id=" +
                       sql_text(deal) + " ORDER BY rowid)");
  }

  std::atomic<std::chrono::system_clock::time_point> now_{kPinnedNow};
};

}  // namespace pos::test
