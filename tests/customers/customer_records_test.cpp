// Customers added, edited, deleted, listed and searched through their
// commands, over a real store database.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "customers/customers_test_support.hpp"

namespace pos::customers {
namespace {

// The stamp an edit writes, by the PC's local time.
std::string pinned_local_time() {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(test::kPinnedNow);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  return std::string(text, std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local));
}

class CustomerRecords : public test::CustomersTest {
 protected:
  // The body of add_customer for `customer_id` and `name`; `extra` goes
  // inside the object (", \"phonesJson\": ...").
  static std::string add_body(const std::string& customer_id, const std::string& name, const std::string& extra = "") {
    return R"({"customerId": ")" + customer_id + R"(", "name": ")" + name +
           R"(", "phone": "0611", "email": "a@b.c", "address": "Rue 1", "notes": "n", "tags": "[\"vip\"]")" + extra +
           "}";
  }
  static std::string edit_body(const std::string& key_and_value, const std::string& name,
                               const std::string& extra = "") {
    return "{" + key_and_value + R"(, "name": ")" + name +
           R"(", "phone": "0622", "email": "e@f.g", "address": "Rue 2", "notes": "m", "tags": "[]")" + extra + "}";
  }
  std::string text_column(const std::string& column, std::int64_t id) {
    auto g = guard();
    auto value = db::query_row(*g, "SELECT " + column + " FROM customers WHERE id = ?1", {id}, db::read_optional_text);
    EXPECT_TRUE(value) << value.error().message;
    return value && *value ? **value : "<null>";
  }
  // Dispatches every call at once and answers their results in order, each
  // as its JSON text or "ERR: <failure text>".
  std::vector<std::string> call_together(const std::string& name, const std::vector<std::string>& bodies) {
    std::vector<std::future<Result<std::string>>> answers;
    for (const auto& body : bodies) {
      auto promise = std::make_shared<std::promise<Result<std::string>>>();
      answers.push_back(promise->get_future());
      EXPECT_TRUE(dispatcher_->dispatch({name, json::parse_json_value_text(body).value_or(json::Value()),
                                         [promise](Result<std::string> r) { promise->set_value(std::move(r)); }}));
    }
    std::vector<std::string> texts;
    for (auto& answer : answers) {
      if (answer.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        texts.push_back("NO ANSWER");
        continue;
      }
      auto result = answer.get();
      texts.push_back(result ? *result : "ERR: " + result.error().message);
    }
    return texts;
  }
  std::int64_t version_of(std::int64_t id) {
    return scalar_int("SELECT version FROM customers WHERE id = " + std::to_string(id));
  }
};

TEST_F(CustomerRecords, AddingStoresTheTextsAsGivenAndKeepsLivePublicIdsUnique) {
  sign_in("Owner", "admin");
  const auto first = std::stoll(call_text("add_customer", add_body("C1", "  Amina ", R"(, "phonesJson": "   ")")));
  // The exact record the list answers, keys in their order, defaults filled.
  EXPECT_EQ(call_text("get_all_customers"),
            R"([{"id":)" + std::to_string(first) +
                R"(,"customer_id":"C1","name":"  Amina ","phone":"0611","email":"a@b.c","address":"Rue 1","notes":"n",)"
                R"("loyalty_points":0,"total_spent":0.0,"total_orders":0,"tags":"[\"vip\"]","created_at":")" +
                text_column("created_at", first) + R"(","updated_at":")" + text_column("updated_at", first) +
                R"(","version":1,"preferred_size":null,"preferred_fit":null,"customer_tier":"retail",)"
                R"("loyalty_barcode":null,"checkout_signal":"none","checkout_signal_note":"","phones_json":"[]"}])");

  // A phone list is kept untrimmed; an absent one is "[]".
  const auto listed = std::stoll(call_text("add_customer", add_body("C2", "B", R"(, "phonesJson": " [\"0700\"] ")")));
  EXPECT_EQ(text_column("phones_json", listed), R"( ["0700"] )");
  const auto bare = std::stoll(call_text("add_customer", add_body("C3", "C")));
  EXPECT_EQ(text_column("phones_json", bare), "[]");
  EXPECT_EQ(call_text("add_customer", add_body("C3", "C", R"(, "phonesJson": null)")),
            "ERR: Invalid parameter name: A customer with this customer_id already exists");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM customers WHERE customer_id = 'C3'"), 1);

  // Once the customer is deleted its public id may be given again.
  EXPECT_EQ(call_text("delete_customer", "{\"id\": " + std::to_string(bare) + "}"), "null");
  const auto again = std::stoll(call_text("add_customer", add_body("C3", "C again")));
  EXPECT_NE(again, bare);
}

TEST_F(CustomerRecords, ArgumentsAreRefusedBeforeTheGuardAndTheGuardNamesItsKey) {
  // Nobody signed in: a bad argument is answered before the session is asked,
  // and writes no refusal row.
  const auto version_refusal = call_text("update_customer_by_public_id", edit_body(R"("customerId": "C1")", "X",
                                                                                   R"(, "expectedVersion": 1.5)"));
  EXPECT_NE(version_refusal.find("expectedVersion"), std::string::npos) << version_refusal;
  const auto text_refusal =
      call_text("update_customer_by_public_id", edit_body(R"("customerId": "C1")", "X", R"(, "expectedVersion": "1")"));
  EXPECT_NE(text_refusal.find("expectedVersion"), std::string::npos) << text_refusal;
  const auto missing_tags = call_text("add_customer", R"({"customerId": "C1", "name": "A", "phone": "", "email": "",
      "address": "", "notes": ""})");
  EXPECT_NE(missing_tags.find("tags"), std::string::npos) << missing_tags;
  EXPECT_EQ(denied_rows(), 0);
  EXPECT_EQ(call_text("get_all_customers"), "ERR: Authentication required");

  sign_in("Sara", "cashier");
  EXPECT_EQ(call_text("add_customer", add_body("C1", "A")), "ERR: Permission denied: customers.add");
  EXPECT_EQ(call_text("delete_customer", R"({"id": 1})"), "ERR: Permission denied: customers.delete");
  EXPECT_EQ(call_text("search_customers", R"({"query": ""})"), "[]");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM customers"), 0);
}

TEST_F(CustomerRecords, EditingByRowIdOverwritesWithoutTheVersionAndSaysWhenNoRowIsThere) {
  sign_in("Owner", "admin");
  const auto id = add_customer("C1", "Amina");
  const auto body = edit_body("\"id\": " + std::to_string(id), "Amina B",
                              R"(, "preferredSize": "M", "preferredFit": null, "phonesJson": "  ")");
  EXPECT_EQ(call_text("update_customer", body), "null");
  EXPECT_EQ(text_column("name", id), "Amina B");
  EXPECT_EQ(text_column("phone", id), "0622");
  EXPECT_EQ(text_column("preferred_size", id), "M");
  EXPECT_EQ(text_column("preferred_fit", id), "<null>");
  EXPECT_EQ(text_column("phones_json", id), "[]");
  EXPECT_EQ(text_column("updated_at", id), pinned_local_time());
  EXPECT_EQ(version_of(id), 1);

  // A deleted customer is still edited by its row id.
  EXPECT_EQ(call_text("delete_customer", "{\"id\": " + std::to_string(id) + "}"), "null");
  EXPECT_EQ(call_text("update_customer", edit_body("\"id\": " + std::to_string(id), "Edited after deletion")), "null");
  EXPECT_EQ(text_column("name", id), "Edited after deletion");

  EXPECT_EQ(call_text("update_customer", edit_body(R"("id": 999)", "Nobody")), "ERR: Query returned no rows");
  EXPECT_EQ(call_text("delete_customer", R"({"id": 999})"), "ERR: Query returned no rows");
  // Deleting twice by row id stamps the row again.
  EXPECT_EQ(call_text("delete_customer", "{\"id\": " + std::to_string(id) + "}"), "null");
}

TEST_F(CustomerRecords, EditingByPublicIdChecksTheVersionAndChangesExactlyOneCustomer) {
  sign_in("Owner", "admin");
  const auto id = add_customer("C1", "Amina");
  const auto edit = [&](const std::string& customer_id, int version, const std::string& name) {
    return call_text("update_customer_by_public_id",
                     edit_body("\"customerId\": \"" + customer_id + "\"", name,
                               ", \"expectedVersion\": " + std::to_string(version)));
  };
  EXPECT_EQ(edit("C1", 1, "First"), "null");
  EXPECT_EQ(version_of(id), 2);
  EXPECT_EQ(text_column("updated_at", id), pinned_local_time());
  EXPECT_EQ(edit("C1", 1, "Stale"), "ERR: Invalid parameter name: Customer was modified by another session. "
                                    "Please refresh and try again.");
  EXPECT_EQ(text_column("name", id), "First");
  EXPECT_EQ(edit("C9", 1, "Nobody"), "ERR: Query returned no rows");

  // An edit by row id leaves the version, so the editor holding 2 still wins.
  EXPECT_EQ(call_text("update_customer", edit_body("\"id\": " + std::to_string(id), "By row")), "null");
  EXPECT_EQ(edit("C1", 2, "Second"), "null");
  EXPECT_EQ(version_of(id), 3);

  // Deleted and given again: only the live customer is edited, even when the
  // deleted one still holds the expected version.
  EXPECT_EQ(call_text("delete_customer", "{\"id\": " + std::to_string(id) + "}"), "null");
  EXPECT_EQ(edit("C1", 3, "Deleted but edited"), "null");
  EXPECT_EQ(text_column("name", id), "Deleted but edited");
  const auto reborn = add_customer("C1", "New");
  exec("UPDATE customers SET version = 4 WHERE id = " + std::to_string(reborn));
  EXPECT_EQ(edit("C1", 4, "Only the new one"), "null");
  EXPECT_EQ(text_column("name", reborn), "Only the new one");
  EXPECT_EQ(text_column("name", id), "Deleted but edited");
  EXPECT_EQ(version_of(id), 4);

  // Two live rows from before ids were kept unique: neither is changed.
  const auto twin_a = add_customer("T", "Twin A");
  const auto twin_b = add_customer("T", "Twin B");
  EXPECT_EQ(edit("T", 1, "Both?"), "ERR: Invalid parameter name: Customer was modified by another session. "
                                   "Please refresh and try again.");
  EXPECT_EQ(text_column("name", twin_a), "Twin A");
  EXPECT_EQ(text_column("name", twin_b), "Twin B");
  EXPECT_EQ(version_of(twin_a) + version_of(twin_b), 2);
}

TEST_F(CustomerRecords, DeletingByPublicIdTakesTheOneLiveCustomer) {
  sign_in("Owner", "admin");
  const auto id = add_customer("C1", "Amina");
  EXPECT_EQ(call_text("delete_customer_by_public_id", R"({"customerId": "C1"})"), "null");
  EXPECT_NE(text_column("deleted_at", id), "<null>");
  EXPECT_EQ(call_text("delete_customer_by_public_id", R"({"customerId": "C1"})"), "ERR: Query returned no rows");
  EXPECT_EQ(call_text("delete_customer_by_public_id", R"({"customerId": " C1"})"), "ERR: Query returned no rows");

  const auto twin_a = add_customer("T", "Twin A");
  add_customer("T", "Twin B");
  EXPECT_EQ(call_text("delete_customer_by_public_id", R"({"customerId": "T"})"), "ERR: Query returned no rows");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM customers WHERE customer_id = 'T' AND deleted_at IS NULL"), 2);
  EXPECT_EQ(text_column("updated_at", twin_a), text_column("created_at", twin_a));

  sign_in("Sara", "cashier");
  EXPECT_EQ(call_text("delete_customer_by_public_id", R"({"customerId": "T"})"),
            "ERR: Permission denied: customers.delete");
}

TEST_F(CustomerRecords, TheListLeavesDeletedCustomersOutAndPutsTheLatestEditFirst) {
  sign_in("Owner", "admin");
  add_customer("C1", "Old");
  add_customer("C2", "Newer");
  add_customer("C3", "Gone");
  exec(R"(UPDATE customers SET updated_at = '2024-01-01 00:00:00' WHERE customer_id = 'C1';
          UPDATE customers SET updated_at = '2025-01-01 00:00:00' WHERE customer_id = 'C2';
          UPDATE customers SET deleted_at = '2025-02-01 00:00:00' WHERE customer_id = 'C3')");
  const auto listed = call_text("get_all_customers");
  const auto newer = listed.find(R"("name":"Newer")");
  const auto old = listed.find(R"("name":"Old")");
  ASSERT_NE(newer, std::string::npos) << listed;
  ASSERT_NE(old, std::string::npos) << listed;
  EXPECT_LT(newer, old);
  EXPECT_EQ(listed.find("Gone"), std::string::npos);
}

TEST_F(CustomerRecords, TillsRacingOnOnePublicIdGetOneCustomerAndOneWinningEdit) {
  sign_in("Owner", "admin");
  std::vector<std::string> adds(8, add_body("C1", "Amina"));
  const auto added = call_together("add_customer", adds);
  EXPECT_EQ(std::ranges::count_if(added, [](const std::string& t) { return t.rfind("ERR", 0) != 0; }), 1);
  EXPECT_EQ(std::ranges::count(added, "ERR: Invalid parameter name: A customer with this customer_id already exists"),
            7);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM customers WHERE customer_id = 'C1'"), 1);

  std::vector<std::string> edits;
  for (int i = 0; i < 8; ++i)
    edits.push_back(edit_body(R"("customerId": "C1")", "Editor " + std::to_string(i), R"(, "expectedVersion": 1)"));
  const auto edited = call_together("update_customer_by_public_id", edits);
  EXPECT_EQ(std::ranges::count(edited, "null"), 1);
  EXPECT_EQ(std::ranges::count(edited, "ERR: Invalid parameter name: Customer was modified by another session. "
                                       "Please refresh and try again."),
            7);
  EXPECT_EQ(scalar_int("SELECT version FROM customers WHERE customer_id = 'C1'"), 2);
}

// The names a search answers, in its order.
std::vector<std::string> names_in(const std::string& answer) {
  std::vector<std::string> names;
  const std::string key = R"("name":")";
  for (auto at = answer.find(key); at != std::string::npos; at = answer.find(key, at + 1)) {
    const auto start = at + key.size();
    names.push_back(answer.substr(start, answer.find('"', start) - start));
  }
  return names;
}

TEST_F(CustomerRecords, SearchMatchesEveryContactColumnWithTheQuerysOwnWildcards) {
  sign_in("Owner", "admin");
  add_customer("C1", "amina", "0611223344");
  add_customer("C2", "axb");
  add_customer("C3", "Zed");
  add_customer("C4", "Bob");
  add_customer("C5", "Gone", "0611000000");
  add_customer("C6", "");
  exec(R"(UPDATE customers SET phones_json = '["0799123456"]' WHERE customer_id = 'C3';
          UPDATE customers SET email = 'bob@shop.ma', loyalty_barcode = 'LC-77' WHERE customer_id = 'C4';
          UPDATE customers SET deleted_at = '2025-01-01' WHERE customer_id = 'C5')");
  struct Case {
    std::string query;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {"", {"", "Bob", "Zed", "amina", "axb"}},  // byte order: capitals first
      {"%", {"", "Bob", "Zed", "amina", "axb"}},
      {"_", {"", "Bob", "Zed", "amina", "axb"}},  // the one without a name still has a public id
      {"a_b", {"axb"}},
      {"AMINA", {"amina"}},
      {"0799", {"Zed"}},    // only inside the phone list
      {"0611", {"amina"}},  // the deleted customer has it too
      {"shop.ma", {"Bob"}},
      {"lc-7", {"Bob"}},
      {"c6", {""}},
      {" amina", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(names_in(call_text("search_customers", R"({"query": ")" + c.query + R"("})")), c.names)
        << "query '" << c.query << "'";
  }
}

// A sale with a customer finds it by the public id; that must not read the
// whole table.
TEST_F(CustomerRecords, ThePublicIdLookupIsServedByAnIndex) {
  auto g = guard();
  const auto steps = db::query_rows(*g, "EXPLAIN QUERY PLAN SELECT id FROM customers WHERE customer_id = 'C-1'", {},
                                    [](const db::Row& row) { return row.get_text(3); });
  ASSERT_TRUE(steps) << steps.error().message;
  std::string plan;
  for (const auto& step : *steps) plan += step + "\n";
  EXPECT_NE(plan.find("INDEX idx_customers_customer_id"), std::string::npos) << plan;
}

}  // namespace
}  // namespace pos::customers
