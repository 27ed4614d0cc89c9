// Possession events keep a handset's cycles, sold flag and product count in
// step; the stock paths of the catalogue and of counts go through the
// handset guards and the count reconciler.
#include <gtest/gtest.h>

#include "db/transaction.hpp"
#include "phone/handset_possession.hpp"
#include "phone/handset_sale.hpp"
#include "phone/handset_stock_count.hpp"
#include "registration_test_support.hpp"

namespace pos::test {
namespace {

using phone::PossessionEvent;

// The state a handset starts a case in.
enum class Start { NoCycle, Held, Sold, WrittenOff };

class Possession : public RegistrationTest {
 protected:
  // A registration in `start`, its product "PH" at the matching count.
  std::int64_t handset(Start start, const std::string& barcode = "PH") {
    const bool held = start == Start::Held || start == Start::NoCycle;
    seed_product(barcode, held ? 1 : 0);
    const auto id = seed_registration("35" + barcode, barcode, ", is_sold, sold_at",
                                      start == Start::Sold ? ", 1, '2026-01-05 10:00:00'" : ", 0, NULL");
    if (start == Start::Held) seed_cycle(id, 1, "in_stock");
    if (start == Start::Sold) seed_cycle(id, 1, "sold", "2026-01-05 10:00:00");
    if (start == Start::WrittenOff) seed_cycle(id, 1, "written_off", "2026-01-06 10:00:00");
    return id;
  }

  Result<void> apply(std::int64_t id, PossessionEvent event, std::optional<std::string_view> reason = {}) {
    auto g = guard();
    auto tx = db::Transaction::immediate(*g);
    if (!tx) return std::unexpected(tx.error());
    TRY(phone::apply_phone_possession_event(*g, id, event, reason, "Samia"));
    return tx->commit();
  }

  // cycle statuses by number | is_sold | sold_at set | product count
  std::string state(std::int64_t id, const std::string& barcode = "PH") {
    auto g = guard();
    std::string cycles;
    auto walked = db::for_each_row(
        *g, "SELECT status FROM phone_acquisition_cycles WHERE phone_registration_id = ?1 ORDER BY cycle_number",
        std::vector<db::Param>{id}, [&](const db::Row& row) -> Result<void> {
          cycles += (cycles.empty() ? "" : ",") + TRY(row.get_text(0));
          return {};
        });
    EXPECT_TRUE(walked);
    auto flags = db::query_row(*g,
                               "SELECT is_sold || '|' || (sold_at IS NOT NULL) || '|' || (SELECT stock_quantity FROM "
                               "products WHERE barcode = ?2) FROM phone_registrations WHERE id = ?1",
                               {id, barcode}, db::read_text);
    return cycles + "|" + flags.value_or("?");
  }
};

TEST_F(Possession, EveryEventFromEveryState) {
  struct Case {
    PossessionEvent event;
    Start start;
    const char* expected;
  };
  using E = PossessionEvent;
  const Case cases[] = {
      {E::Created, Start::NoCycle, "in_stock|0|0|1"},
      {E::Created, Start::Sold, "sold,in_stock|0|0|1"},
      {E::Reacquired, Start::WrittenOff, "written_off,in_stock|0|0|1"},
      {E::Sold, Start::Held, "sold|1|1|0"},
      {E::Sold, Start::NoCycle, "|1|1|0"},  // no open cycle: flags and count still follow
      {E::Returned, Start::Sold, "in_stock|0|0|1"},
      {E::Returned, Start::Held, "in_stock|0|0|1"},
      {E::Returned, Start::NoCycle, "in_stock|0|0|1"},
      {E::ReaddedAfterDrift, Start::WrittenOff, "in_stock|0|0|1"},
      {E::TeardownReversed, Start::WrittenOff, "in_stock|0|0|1"},
      {E::WrittenOff, Start::Held, "written_off|0|0|0"},
      {E::Dismantled, Start::Held, "written_off|0|0|0"},
      // Nothing open: a sold handset stays sold; one without cycles gets a
      // closed cycle so that its records agree.
      {E::WrittenOff, Start::Sold, "sold|1|1|0"},
      {E::WrittenOff, Start::NoCycle, "written_off|0|0|0"},
      {E::Listed, Start::Sold, "sold|1|1|0"},
      {E::Flagged, Start::Held, "in_stock|0|0|1"},
      {E::FlagCleared, Start::WrittenOff, "written_off|0|0|0"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const auto barcode = "PH" + std::to_string(n++);
    const auto id = handset(c.start, barcode);
    auto applied = apply(id, c.event);
    ASSERT_TRUE(applied) << phone::possession_event_name(c.event) << ": " << applied.error().message;
    EXPECT_EQ(state(id, barcode), c.expected) << phone::possession_event_name(c.event) << " from case " << n;
  }

  // A reopened cycle loses its sale; an opened one keeps the reason, trimmed,
  // or the event's name when the reason is blank.
  const auto sold = handset(Start::Sold, "S1");
  const auto of = [](std::int64_t id) { return " AND phone_registration_id = " + std::to_string(id); };
  exec("UPDATE phone_acquisition_cycles SET sold_sale_item_id = 7, sale_price_cents = 500 WHERE 1" + of(sold));
  ASSERT_TRUE(apply(sold, E::Returned, "  "));
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_acquisition_cycles WHERE status = 'in_stock' AND sold_at IS NULL "
                       "AND sold_sale_item_id IS NULL AND sale_price_cents IS NULL" + of(sold)),
            1);
  const auto bare = handset(Start::NoCycle, "N1");
  ASSERT_TRUE(apply(bare, E::Returned, "  Return #12 "));
  const auto fresh = handset(Start::NoCycle, "N2");
  ASSERT_TRUE(apply(fresh, E::Created, "\t"));
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_acquisition_cycles WHERE acquire_reason = 'Return #12'" + of(bare)),
            1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_acquisition_cycles WHERE acquire_reason = 'created'" + of(fresh)),
            1);

  // One open cycle per handset: opening a second fails and writes nothing.
  const auto open = handset(Start::Held, "O1");
  const auto refused = apply(open, E::Reacquired);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().message.find("UNIQUE constraint failed"), std::string::npos) << refused.error().message;
  EXPECT_EQ(state(open, "O1"), "in_stock|0|0|1");
}

TEST_F(Possession, ATillSaleClosesTheCycleAsTheSoldEventDoes) {
  const auto by_event = handset(Start::Held, "EV");
  const auto at_till = handset(Start::Held, "TILL");
  ASSERT_TRUE(apply(by_event, PossessionEvent::Sold));
  {
    auto g = guard();
    auto tx = db::Transaction::immediate(*g);
    ASSERT_TRUE(tx);
    auto closed = phone::close_cycle_for_sale(*g, at_till, 77, 45000);
    ASSERT_TRUE(closed && *closed);
    ASSERT_TRUE(phone::mark_registration_sold(*g, at_till));
    ASSERT_TRUE(db::conn_execute(*g, "UPDATE products SET stock_quantity = 0 WHERE barcode = 'TILL'", {}));
    ASSERT_TRUE(tx->commit());
  }
  EXPECT_EQ(state(at_till, "TILL"), state(by_event, "EV"));
  EXPECT_EQ(scalar_int("SELECT sale_price_cents FROM phone_acquisition_cycles WHERE sold_sale_item_id = 77"), 45000);
  // Sold twice is refused, so one handset never leaves in two sales.
  auto g = guard();
  auto again = phone::mark_registration_sold(*g, at_till);
  ASSERT_FALSE(again);
  EXPECT_NE(again.error().message.find("already sold"), std::string::npos);
}

TEST_F(Possession, WriteOffsLeaveTheirReasonInTheAuditLog) {
  const auto id = handset(Start::Held);
  ASSERT_TRUE(apply(id, PossessionEvent::Dismantled, " Screen shattered "));
  {
    auto g = guard();
    auto row = db::query_row(*g, "SELECT action || '|' || user || '|' || details || '|' || entity_id FROM audit_log",
                             {}, db::read_text);
    ASSERT_TRUE(row) << row.error().message;
    EXPECT_EQ(*row, "phone_register.dismantled|Samia|Screen shattered|" + std::to_string(id));
  }
  ASSERT_TRUE(apply(id, PossessionEvent::Sold));  // other events leave no audit row
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log"), 1);
}

TEST_F(Possession, CatalogueStockCommandsPassTheHandsetGuards) {
  sign_in("Samia", "admin");
  handset(Start::Held, "HELD");
  handset(Start::Sold, "SOLD");
  const std::string too_many =
      "ERR: 'HELD' is a registered handset: one IMEI identifies exactly one physical device, so its on-hand quantity "
      "can only be 0 or 1 (asked for 2). Register the other units as their own handsets in the phone register.";
  const std::string still_held =
      "ERR: 'HELD' is a registered handset the phone register still holds. Taking it off the shelf is a lifecycle "
      "event, not a count change: sell it in checkout, or write it off / flag it in the phone register so custody "
      "history and stock stay in agreement.";
  struct Case {
    const char* command;
    const char* body;
    std::string expected;
  };
  const Case cases[] = {
      {"update_product_stock", R"({"barcode":" HELD ","newStock":2})", "ERR: ' HELD ' is a registered handset"},
      {"update_product_stock", R"({"barcode":"HELD","newStock":2})", too_many},
      {"increment_product_stock", R"({"barcode":"HELD","delta":1})", too_many},
      {"update_product_stock", R"({"barcode":"HELD","newStock":0})", still_held},
      {"update_product_stock", R"({"barcode":"SOLD","newStock":0})", "null"},  // not held: passes
      {"update_product_stock", R"({"barcode":"HELD","newStock":1})", "null"},
  };
  for (const auto& c : cases) {
    const auto answer = call_text(c.command, c.body);
    if (c.expected.starts_with("ERR: ' HELD '")) {
      EXPECT_EQ(answer.substr(0, 12), "ERR: 'HELD' ") << answer;  // the barcode named trimmed
    } else {
      EXPECT_EQ(answer, c.expected) << c.command << " " << c.body;
    }
  }
  EXPECT_EQ(scalar_int("SELECT stock_quantity FROM products WHERE barcode = 'HELD'"), 1);
  // A deleted registration no longer guards its product.
  exec("UPDATE phone_registrations SET deleted_at = '2026-01-01T00:00:00+00:00' WHERE product_barcode = 'HELD'");
  EXPECT_EQ(call_text("update_product_stock", R"({"barcode":"HELD","newStock":5})"), "null");
}

TEST_F(Possession, CountsReconcileWithTheRegister) {
  const auto held = handset(Start::Held, "HELD");
  const auto sold = handset(Start::Sold, "SOLD");
  const auto gone = handset(Start::WrittenOff, "GONE");
  seed_product("PLAIN", 4);
  const auto count = [&](const std::string& barcode, std::int32_t counted) -> std::string {
    auto g = guard();
    auto tx = db::Transaction::immediate(*g);
    auto done = phone::reconcile_handset_stock_count(*g, barcode, counted, "Stock take ST-9");
    if (!done) return done.error().message;
    return tx->commit() ? "ok" : "commit failed";
  };
  EXPECT_EQ(count("PLAIN", 40), "ok");
  EXPECT_EQ(count("HELD", 1), "ok");
  EXPECT_EQ(state(held, "HELD"), "in_stock|0|0|1");
  EXPECT_EQ(count("SOLD", 1),
            "'SOLD' is a registered handset the phone register recorded as sold. Counting it back onto the shelf "
            "would detach it from that sale: record a return, or re-acquire it in the phone register, so the chain "
            "of custody explains why it is here again.");
  EXPECT_EQ(count("GONE", 1), "ok");
  EXPECT_EQ(state(gone, "GONE"), "in_stock|0|0|1");
  EXPECT_NE(count("GONE", 3).find("(asked for 3)"), std::string::npos);
  // A zero count writes the handset off whatever its state, with the reason.
  EXPECT_EQ(count("HELD", 0), "ok");
  EXPECT_EQ(state(held, "HELD"), "written_off|0|0|0");
  EXPECT_EQ(count("SOLD", 0), "ok");
  EXPECT_EQ(state(sold, "SOLD"), "sold|1|1|0");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE details = 'Stock take ST-9' AND user = 'system'"), 1);
}

}  // namespace
}  // namespace pos::test
