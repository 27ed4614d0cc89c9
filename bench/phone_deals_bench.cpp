// Phone deals on a shop of 100,000 deals (each with its party, one phone line
// and one cash settlement): `phone_deal_create` of a purchase (one phone
// line, one "account" settlement, so it also posts to the party's account)
// beside a raw SQLite transaction that writes the same rows with statements
// prepared once; a replayed key; and a 200-item `phone_deal_list_page`.
// Figures are medians of 5 runs after one warm-up; the ratio is operation /
// plain SQL.
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "db/statement.hpp"
#include "json/json.hpp"
#include "phone/deals/phone_deal_list_store.hpp"
#include "phone/deals/phone_deal_record_bodies.hpp"
#include "plain_sql.hpp"

namespace {

using namespace pos;
using namespace pos::bench;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t kDeals = 100'000;
constexpr int kCreates = 300;
constexpr int kReplays = 2'000;

Result<void> seed(db::Connection& c) {
  const auto run = [&](const char* sql) { return db::conn_execute_no_params(c, sql); };
  TRY(run("BEGIN IMMEDIATE"));
  TRY(run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
          "INSERT INTO phone_deal_parties (id,party_key,kind,name,phone,cin,created_at,updated_at,created_by_id,"
          "created_by_name,updated_by_id,updated_by_name) SELECT 'party_seed_' || i, 'phone-customer:cin:S' || "
          "(i % 5000), 'customer', 'Seller ' || i, '', 'S' || (i % 5000), t, t, '1', 'Seed', '1', 'Seed' FROM "
          "(SELECT i, strftime('%Y-%m-%dT%H:%M:%S+00:00', 1767225600 + i * 60, 'unixepoch') AS t FROM n)"));
  TRY(run("INSERT INTO phone_deals (id,ref,kind,status,party_id,currency,notes,operator,settled_at,created_at,"
          "updated_at,created_by_id,created_by_name,updated_by_id,updated_by_name) SELECT 'deal_seed_' || "
          "substr(id, 12), 'D-' || printf('%06d', CAST(substr(id, 12) AS INTEGER)), 'purchase', 'settled', id, "
          "'DZD', '', 'Seed', created_at, created_at, created_at, '1', 'Seed', '1', 'Seed' FROM phone_deal_parties"));
  TRY(run("INSERT INTO phone_deal_lines (id,deal_id,line_order,side,kind,label,value_cents,qty,destination,"
          "ownership_state,created_at,updated_at,created_by_id,created_by_name,updated_by_id,updated_by_name) "
          "SELECT 'dl_' || id, id, 0, 'in', 'phone', 'Phone', 50000, 1, 'resale', 'received', created_at, "
          "created_at, '1', 'Seed', '1', 'Seed' FROM phone_deals"));
  TRY(run("INSERT INTO phone_deal_settlements (id,deal_id,settlement_order,direction,method,amount_cents,paid_cents,"
          "created_at,updated_at,created_by_id,created_by_name,updated_by_id,updated_by_name) SELECT 'ds_' || id, id, "
          "0, 'out', 'cash', 50000, 50000, created_at, created_at, '1', 'Seed', '1', 'Seed' FROM phone_deals"));
  TRY(run("INSERT INTO phone_deal_reference_sequence (id,next_value,created_at,updated_at,created_by_id,"
          "created_by_name,updated_by_id,updated_by_name) VALUES ('default',100001,'t','t','1','Seed','1','Seed')"));
  TRY(run("COMMIT"));
  TRY(run("ANALYZE"));
  return {};
}

std::string purchase_input(int n) {
  return R"({"kind":"purchase","currency":"DZD","party":{"kind":"customer","name":"Bench Seller","cin":"BENCH"},)"
         R"("lines":[{"side":"in","kind":"phone","label":"Phone )" +
         std::to_string(n) +
         R"(","value_cents":50000,"qty":1}],"settlements":[{"direction":"out","method":"account",)"
         R"("amount_cents":50000}]})";
}

}  // namespace

int main() {
  spdlog::set_level(spdlog::level::off);
  const bench::TempStore store("pos-phone-deals-bench");
  db::Database database = store.open();
  const auto seeding = Clock::now();
  {
    auto guard = must(database.conn(), "lock");
    if (auto seeded = seed(*guard); !seeded) die("seed: " + seeded.error().message);
  }
  std::printf("seeded %lld deals in %.1f s\n", static_cast<long long>(kDeals),
              std::chrono::duration<double>(Clock::now() - seeding).count());

  const phone::DealClock clock;  // the system clock
  const phone::DealActorIds actor{1, "Bench"};
  std::vector<json::Value> inputs;
  for (int i = 0; i < kCreates * 7; ++i) inputs.push_back(must(json::parse_json_value_text(purchase_input(i)), "input"));
  int next_input = 0;
  const auto create = [&] {
    for (int i = 0; i < kCreates; ++i) {
      const auto& input = inputs[static_cast<std::size_t>(next_input)];
      must(phone::db_phone_deal_create(database, clock, input, "bench-" + std::to_string(next_input), actor),
           "create");
      ++next_input;
    }
  };

  // The same rows by hand: party, reference, deal, line, settlement, the
  // account's id, the deal's credit id, ledger row, balance, link, operation
  // row and audit row, in one immediate transaction per deal.
  sqlite3* raw = nullptr;
  {
    auto guard = must(database.conn(), "lock");
    raw = guard->handle();
  }
  RawStatement begin(raw, "BEGIN IMMEDIATE");
  RawStatement commit(raw, "COMMIT");
  RawStatement find_key(raw, "SELECT command,request_hash,result_json FROM phone_deal_operations WHERE idempotency_key=?1");
  RawStatement party(raw,
                     "INSERT INTO phone_deal_parties (id,party_key,kind,name,phone,cin,created_at,updated_at,"
                     "created_by_id,created_by_name,updated_by_id,updated_by_name) VALUES "
                     "(?1,'phone-customer:cin:RAW','customer','Raw','','RAW',?2,?2,'1','Bench','1','Bench')");
  RawStatement sequence(raw,
                        "UPDATE phone_deal_reference_sequence SET next_value=next_value+1,version=version+1,"
                        "updated_at=?1 WHERE id='default' RETURNING next_value-1");
  RawStatement ref_taken(raw, "SELECT 1 FROM phone_deals WHERE ref=?1");
  RawStatement deal(raw,
                    "INSERT INTO phone_deals (id,ref,kind,status,party_id,currency,notes,operator,"
                    "create_idempotency_key,created_at,updated_at,created_by_id,created_by_name,updated_by_id,"
                    "updated_by_name) VALUES (?1,?2,'purchase','open',?3,'DZD','','Bench',?4,?5,?5,'1','Bench','1',"
                    "'Bench')");
  RawStatement line(raw,
                    "INSERT INTO phone_deal_lines (id,deal_id,line_order,side,kind,label,value_cents,qty,destination,"
                    "ownership_state,created_at,updated_at,created_by_id,created_by_name,updated_by_id,"
                    "updated_by_name) VALUES (?1,?2,0,'in','phone','Phone',50000,1,'resale','received',?3,?3,'1',"
                    "'Bench','1','Bench')");
  RawStatement settlement(raw,
                          "INSERT INTO phone_deal_settlements (id,deal_id,settlement_order,direction,method,"
                          "amount_cents,paid_cents,created_at,updated_at,created_by_id,created_by_name,updated_by_id,"
                          "updated_by_name) VALUES (?1,?2,0,'out','account',50000,0,?3,?3,'1','Bench','1','Bench')");
  RawStatement account(raw, "SELECT id FROM customer_credits WHERE customer_id='phone-customer:cin:RAW' LIMIT 2");
  RawStatement set_credit(raw, "UPDATE phone_deals SET credit_id=?1 WHERE id=?2");
  RawStatement ledger(raw,
                      "INSERT INTO credit_transactions (credit_id,amount,amount_cents,type,reference,sale_id,notes,"
                      "recorded_by) VALUES (?1,-500.0,-50000,'payment',?2,NULL,'account obligation','Bench')");
  RawStatement balance(raw,
                       "UPDATE customer_credits SET current_balance_cents=current_balance_cents-50000,"
                       "current_balance=CAST(current_balance_cents-50000 AS REAL)/100.0,updated_at=?1 WHERE id=?2");
  RawStatement link(raw,
                    "INSERT INTO phone_deal_ledger_links (id,deal_id,source_type,source_id,credit_transaction_id,"
                    "signed_amount_cents,created_at,updated_at,created_by_id,created_by_name,updated_by_id,"
                    "updated_by_name) VALUES (?1,?2,'settlement',?3,?4,-50000,?5,?5,'1','Bench','1','Bench')");
  RawStatement operation(raw,
                         "INSERT INTO phone_deal_operations (id,idempotency_key,command,request_hash,result_json,"
                         "created_at,updated_at,created_by_id,created_by_name,updated_by_id,updated_by_name) VALUES "
                         "(?1,?2,'phone_deal.create',?3,?4,?5,?5,'1','Bench','1','Bench')");
  RawStatement audit(raw,
                     "INSERT INTO audit_log (entry_id,timestamp,action,user,details,entity_type,entity_id,old_value,"
                     "new_value,severity) VALUES (?1,?2,'phone_deal.create','Bench',?3,'phone_deal',NULL,NULL,?4,"
                     "'info')");
  {
    auto guard = must(database.conn(), "lock");
    must(db::conn_execute_no_params(*guard,
                                    "INSERT INTO customer_credits (customer_id,customer_name,customer_phone,"
                                    "credit_limit,credit_limit_cents,current_balance,current_balance_cents,status,"
                                    "notes) VALUES ('phone-customer:cin:RAW','Raw','',0,0,0,0,'active','x')"),
         "raw account");
  }
  int next_raw = 0;
  const auto step = [](sqlite3_stmt* s) {
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) die("raw step failed");
    return rc;
  };
  const auto plain = [&] {
    auto guard = must(database.conn(), "lock");
    for (int i = 0; i < kCreates; ++i) {
      const std::string n = std::to_string(next_raw++);
      const std::string now = "2026-03-01T10:00:00+00:00";
      step(begin.run({}));
      step(find_key.run({"raw-" + n}));
      step(party.run({"party_raw_" + n, now}));
      auto* s = sequence.run({now});
      step(s);
      const std::int64_t number = sqlite3_column_int64(s, 0);
      sqlite3_reset(s);
      const std::string ref = "D-" + std::to_string(number);
      step(ref_taken.run({ref}));
      step(deal.run({"deal_raw_" + n, ref, "party_raw_" + n, "raw-" + n, now}));
      step(line.run({"dl_raw_" + n, "deal_raw_" + n, now}));
      step(settlement.run({"ds_raw_" + n, "deal_raw_" + n, now}));
      auto* a = account.run({});
      step(a);
      const std::int64_t credit = sqlite3_column_int64(a, 0);
      sqlite3_reset(a);
      step(set_credit.run({credit, "deal_raw_" + n}));
      step(ledger.run({credit, "Deal-" + ref}));
      const std::int64_t transaction = sqlite3_last_insert_rowid(raw);
      step(balance.run({now, credit}));
      step(link.run({"pdl_raw_" + n, "deal_raw_" + n, "ds_raw_" + n, transaction, now}));
      step(operation.run({"pdo_raw_" + n, "raw-" + n, std::string(64, 'a'), "{\"id\":\"deal_raw_" + n + "\"}", now}));
      step(audit.run({"audit-raw-" + n, now, "{\"kind\":\"purchase\"}", "{\"deal_id\":null}"}));
      step(commit.run({}));
    }
  };
  const auto create_ms = medians(create, plain);
  std::printf("%-34s operation %8.1f us   plain SQL %8.1f us   ratio %.2f   (target <= 2)\n", "phone_deal_create",
              create_ms.first * 1000.0 / kCreates, create_ms.second * 1000.0 / kCreates,
              create_ms.first / create_ms.second);

  std::vector<double> replay_runs;
  for (int run = 0; run < kRuns; ++run)
    replay_runs.push_back(millis_of([&] {
      for (int i = 0; i < kReplays; ++i)
        must(phone::db_phone_deal_create(database, clock, inputs[0], "bench-0", actor), "replay");
    }));
  std::ranges::sort(replay_runs);
  std::printf("%-34s median %8.1f us per call\n", "replayed key",
              replay_runs[static_cast<std::size_t>(kRuns / 2)] * 1000.0 / kReplays);

  std::vector<double> page_runs;
  std::size_t items = 0;
  for (int run = 0; run < kRuns + 1; ++run) {
    const double ms = millis_of([&] {
      const auto page = must(phone::db_phone_deal_list_page(database, clock, {200, {}, {}, {}}), "page");
      items = page.get("items")->as_array().size();
    });
    if (run > 0) page_runs.push_back(ms);
  }
  std::ranges::sort(page_runs);
  std::printf("%-34s median %8.2f ms for %zu items (target <= 50 ms)\n", "phone_deal_list_page",
              page_runs[static_cast<std::size_t>(kRuns / 2)], items);

  auto guard = must(database.conn(), "lock");
  std::printf("  plan of the page query:\n");
  for (const auto& row : plan_of(guard->handle(),
                                 "SELECT id FROM phone_deals WHERE archived_at IS NULL AND updated_at<=?1 AND (?2 IS "
                                 "NULL OR updated_at<?2 OR (updated_at=?2 AND id<?3)) ORDER BY updated_at DESC,id "
                                 "DESC LIMIT ?4"))
    std::printf("    %s\n", row.c_str());
  return 0;
}
