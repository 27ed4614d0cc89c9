// The pharmacist gate the checkout runs on every sale that names a
// pharmacist, and the PIN check at the till. 200 pharmacist profiles with
// staff accounts and 20,000 sales naming them.
// - `check_pharmacist_authorization` for a verified profile beside the
//   prepared SELECT of the profile row (the twelve columns, each copied out)
//   on the same connection: median of 5 runs of 2,000 calls; target <= 3x.
// - `check_pharmacist_pin` (Argon2id, 19 MiB, two passes) in ms, median of 5,
//   and how long it holds the database lock: the two locked sections it runs
//   (lock-out test, profile read, legacy context, counted attempt; then the
//   clearing of the count), timed as it runs them, median of 200. Target
//   <= 2 ms.
#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "accounts/pin_check.hpp"
#include "db/statement.hpp"
#include "pharmacy/pharmacist_gate.hpp"
#include "pharmacy/pharmacist_pin.hpp"
#include "pharmacy/pharmacist_pin_check.hpp"
#include "pharmacy/pharmacist_store.hpp"
#include "pharmacy/pin_attempts.hpp"
#include "plain_sql.hpp"

namespace {

using namespace pos;
using namespace pos::bench;

constexpr int kProfiles = 200;
constexpr int kCallsPerRun = 2'000;
constexpr std::int64_t kProfile = 137;

Result<void> seed(db::Connection& c, const std::string& phc) {
  const auto run = [&](const char* sql) { return db::conn_execute_no_params(c, sql); };
  TRY(run("BEGIN IMMEDIATE"));
  TRY(run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 201) "
          "INSERT INTO users (id, name, role) SELECT i, 'Pharmacist ' || i, 'pharmacist' FROM n"));
  TRY(db::conn_execute(c,
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                       "INSERT INTO pharmacists (id, full_name, license_number, pin_hash, is_active, user_id, "
                       "require_code_each_time) SELECT i, 'Pharmacist ' || i, 'LIC-' || i, ?1, 1, i, 1 FROM n",
                       {phc}));
  TRY(run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
          "INSERT INTO sales (device_id, total_amount, total_amount_cents, items_count, pharmacist_id, "
          "pharmacist_license_number) SELECT 'D', 10, 1000, 1, i % 200 + 1, 'LIC-' || (i % 200 + 1) FROM n"));
  TRY(run("COMMIT"));
  return {};
}

double median(std::vector<double> values) {
  std::ranges::sort(values);
  return values[values.size() / 2];
}

}  // namespace

int main() {
  spdlog::set_level(spdlog::level::off);
  TempStore store("pharmacy-bench");
  auto database = store.open();
  const std::string pin = "482913";
  const std::string phc = must(pharmacy::hash_pharmacist_pin(pin), "hash");
  {
    auto guard = must(database.conn(), "lock");
    must(seed(*guard, phc), "seed");
  }
  static_assert(kProfiles == 200);

  // The gate: a profile verified by this till's user a moment ago.
  pharmacy::PharmacistVerifications verifications;
  const auto verifier = pharmacy::PinVerifier::window(1);
  verifications.note_verified(kProfile, verifier);
  std::size_t answered = 0;
  auto gate = [&] {
    for (int i = 0; i < kCallsPerRun; ++i)
      answered += must(pharmacy::check_pharmacist_authorization(database, 1, kProfile, verifier, verifications),
                       "gate")
                      ->size();
  };
  const std::string profile_sql =
      "SELECT p.id, p.full_name, p.license_number, p.pin_hash, p.is_active, p.created_at, p.updated_at, p.user_id, "
      "COALESCE(p.require_code_each_time, 1), u.name, u.active, p.authorization_code FROM pharmacists p "
      "LEFT JOIN users u ON u.id = p.user_id WHERE p.id = ?1";
  std::unique_ptr<RawStatement> plain_profile;
  {
    auto guard = must(database.conn(), "lock");
    plain_profile = std::make_unique<RawStatement>(guard->handle(), profile_sql);
  }
  std::size_t cells = 0;
  auto plain = [&] {
    for (int i = 0; i < kCallsPerRun; ++i) {
      auto guard = must(database.conn(), "lock");
      auto* s = plain_profile->run({kProfile});
      while (sqlite3_step(s) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(s); ++c) {
          if (sqlite3_column_type(s, c) == SQLITE_TEXT) cells += text_or_none(s, c)->size();
          else cells += sqlite3_column_int64(s, c) != 0;
        }
      }
    }
  };
  report("check_pharmacist_authorization x2000", medians(gate, plain),
         "verified profile vs prepared profile SELECT under the lock");

  // The PIN check end to end.
  std::vector<double> verify_ms;
  for (int i = 0; i < kRuns; ++i) {
    verify_ms.push_back(millis_of([&] {
      must(pharmacy::check_pharmacist_pin(database, "lic-137", pin, verifier, std::chrono::system_clock::now(),
                                          verifications),
           "verify");
    }));
  }
  // Its locked sections, as it runs them.
  std::vector<double> hold_ms;
  for (int i = 0; i < 200; ++i) {
    const auto now = std::chrono::system_clock::now();
    hold_ms.push_back(millis_of([&] {
      auto guard = must(database.conn(), "lock");
      must(pharmacy::pin_attempts_locked(*guard, "LIC-137", now), "locked");
      must(pharmacy::pharmacists_with_licence_on(*guard, "LIC-137"), "read");
      (void)accounts::legacy_pin_context(*guard);
      must(pharmacy::count_pin_failure(*guard, "LIC-137", now), "count");
    }) + millis_of([&] {
      auto guard = must(database.conn(), "lock");
      must(pharmacy::clear_pin_failures(*guard, "LIC-137"), "clear");
    }));
  }
  std::printf("%-44s %9.3f ms per check (Argon2id m=19456 t=2 p=1)\n", "check_pharmacist_pin", median(verify_ms));
  std::printf("%-44s %9.3f ms median, %.3f ms worst of 200 (target <= 2 ms)\n", "  database lock held",
              median(hold_ms), *std::ranges::max_element(hold_ms));
  std::printf("(%zu licence bytes, %zu cells)\n", answered, cells);
  return 0;
}
