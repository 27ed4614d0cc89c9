// Opening, feeding and closing register shifts through the command handler.
#include <gtest/gtest.h>

#include "register/register_test_support.hpp"

namespace pos::test {
namespace {

using json::json_value_to_text;

class ShiftCommands : public RegisterTest {};

TEST_F(ShiftCommands, OpensOneShiftAtATimeUnderTheSignedInName) {
  sign_in("Amina", "cashier");
  EXPECT_EQ(json_value_to_text(ok("get_active_register_shift")), "null");
  EXPECT_EQ(json_value_to_text(ok("get_all_register_shifts")), "[]");

  EXPECT_EQ(open_shift("S-1", 10.005), 1);
  EXPECT_EQ(text("SELECT opening_balance || '/' || opening_balance_cents || '/' || opened_by || '/' || notes "
                 "FROM register_shifts"),
            "10.005/1001/Amina/");
  // A second open shift, with the same id or another, is refused.
  EXPECT_EQ(failure("create_register_shift",
                    R"({"shiftId":"S-1","openedAt":"2026-03-01 09:05:00","openingBalance":150,"openedBy":"x"})"),
            "Invalid parameter name: A register shift is already open");
  EXPECT_EQ(failure("create_register_shift",
                    R"({"shiftId":"S-2","openedAt":"2026-03-01 09:05:00","openingBalance":150,"openedBy":"x"})"),
            "Invalid parameter name: A register shift is already open");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM register_shifts"), 1);

  const auto active = ok("get_active_register_shift");
  EXPECT_EQ(json_value_to_text(active),
            canon(R"({"id":1,"shift_id":"S-1","opened_at":"2026-03-01 09:00:00","closed_at":null,"opening_balance":10.01,)"
            R"("closing_balance":null,"expected_balance":null,"difference":null,"total_sales_cash":0.0,)"
            R"("total_sales_card":0.0,"total_refunds":0.0,"notes":"","opened_by":"Amina","closed_by":null,)"
            R"("status":"open"})"));

  ok("close_register_shift",
     R"({"shiftId":"S-1","closedAt":"2026-03-01 18:00:00","closingBalance":10,"closedBy":"x","notes":""})");
  EXPECT_EQ(json_value_to_text(ok("get_active_register_shift")), "null");
  // Once the drawer is closed the next shift opens, here with an integer float.
  EXPECT_EQ(ok("create_register_shift",
               R"({"shiftId":"S-2","openedAt":"2026-03-01 18:30:00","openingBalance":150,"openedBy":"x"})")
                .get_i64(),
            2);
  const auto all = ok("get_all_register_shifts");
  ASSERT_EQ(all.as_array().size(), 2u);
  EXPECT_EQ(*all.as_array()[0].get("shift_id")->get_string(), "S-2");
  EXPECT_EQ(all.as_array()[0].get("opening_balance")->get_f64(), 150.0);
}

TEST_F(ShiftCommands, SalesAndRefundsLandOnTheOpenShiftRoundedToCents) {
  sign_in("Amina", "cashier");
  // Without an open shift the amount has nowhere to go, and the caller hears so.
  EXPECT_EQ(failure("record_sale_in_shift", R"({"amount":5,"method":"cash"})"),
            "Invalid parameter name: No open register shift");
  EXPECT_EQ(failure("record_refund_in_shift", R"({"amount":5})"), "Invalid parameter name: No open register shift");
  open_shift("S-1");

  struct Case {
    const char* body;
    const char* cash;  // REAL column / cents column after the call
    const char* card;
    const char* refunds;
  };
  const Case cases[] = {
      {R"({"amount":19.999,"method":"cash"})", "20.0/2000", "0.0/0", "0.0/0"},
      {R"({"amount":0.125,"method":"cash"})", "20.13/2013", "0.0/0", "0.0/0"},
      {R"({"amount":33.333,"method":"card"})", "20.13/2013", "33.33/3333", "0.0/0"},
      {R"({"amount":1,"method":"Cash"})", "20.13/2013", "34.33/3433", "0.0/0"},
      {R"({"amount":2.5,"method":"mobile"})", "20.13/2013", "36.83/3683", "0.0/0"},
      {R"({"amount":1,"method":" cash "})", "20.13/2013", "37.83/3783", "0.0/0"},
  };
  for (const auto& c : cases) {
    ok("record_sale_in_shift", c.body);
    EXPECT_EQ(text("SELECT total_sales_cash || '/' || total_sales_cash_cents FROM register_shifts"), c.cash) << c.body;
    EXPECT_EQ(text("SELECT total_sales_card || '/' || total_sales_card_cents FROM register_shifts"), c.card) << c.body;
  }
  ok("record_refund_in_shift", R"({"amount":5.555})");
  ok("record_refund_in_shift", R"({"amount":-3})");
  EXPECT_EQ(text("SELECT total_refunds || '/' || total_refunds_cents FROM register_shifts"), "2.56/256");

  // An older row whose cents were never filled is read from its REAL column.
  exec("UPDATE register_shifts SET total_sales_cash = 12.5, total_sales_cash_cents = 0");
  EXPECT_EQ(ok("get_active_register_shift").get("total_sales_cash")->get_f64(), 12.5);
}

TEST_F(ShiftCommands, PostCommitRecordingAddsEachStoredPaymentEntryOnce) {
  const auto user = sign_in("Amina", "cashier");
  exec(R"(INSERT INTO sales (id, device_id, total_amount, total_amount_cents, items_count, payment_method) VALUES
      (1, 'till', 12.5, 1250, 1, ' cash '),
      (2, 'till', 12.25, 1225, 2, 'split'),
      (3, 'till', 0, 0, 1, 'cash'),
      (4, 'till', 4, 400, 1, '');
    INSERT INTO sale_payment_splits (sale_id, method, amount, amount_cents) VALUES
      (2, 'cash', 5, 500), (2, 'card', 7.25, 725))");
  // The amount and method sent along are not what is recorded.
  const auto call_for = [](int sale, int entry) {
    return R"({"jobId":7,"saleId":)" + std::to_string(sale) + R"(,"entryIndex":)" + std::to_string(entry) +
           R"(,"amount":999,"method":"card"})";
  };
  // With no open shift the job fails and leaves no effect, so it can run again.
  EXPECT_EQ(failure("record_post_commit_shift_sale_once", call_for(1, 0)),
            "Invalid parameter name: No open register shift for post-commit shift recording");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sale_post_commit_effects"), 0);
  open_shift("S-1");

  ok("record_post_commit_shift_sale_once", call_for(1, 0));
  ok("record_post_commit_shift_sale_once", call_for(1, 0));
  ok("record_post_commit_shift_sale_once", call_for(1, -2));  // shares entry 0's key
  ok("record_post_commit_shift_sale_once", call_for(2, 0));
  ok("record_post_commit_shift_sale_once", call_for(2, 1));
  ok("record_post_commit_shift_sale_once", call_for(2, 1));
  ok("record_post_commit_shift_sale_once", call_for(3, 0));  // nothing to add
  ok("record_post_commit_shift_sale_once", call_for(4, 0));  // no method: card
  EXPECT_EQ(text("SELECT total_sales_cash_cents || '/' || total_sales_card_cents FROM register_shifts"), "1750/1125");
  EXPECT_EQ(text("SELECT group_concat(effect_key || ':' || job_id || ':' || kind, ' ') FROM "
                 "(SELECT * FROM sale_post_commit_effects ORDER BY effect_key)"),
            "shift:1:0:7:shift_record shift:2:0:7:shift_record shift:2:1:7:shift_record shift:4:0:7:shift_record");

  struct Refusal {
    std::string body;
    std::string text;
  };
  const Refusal refusals[] = {
      {call_for(2, 2), "Invalid parameter name: Sale 2 has no payment entry 2"},
      {call_for(1, 1), "Invalid parameter name: Sale 1 has no payment entry 1"},
      {call_for(99, 0), "Query returned no rows"},
  };
  for (const auto& r : refusals) EXPECT_EQ(failure("record_post_commit_shift_sale_once", r.body), r.text) << r.body;
  EXPECT_NE(failure("record_post_commit_shift_sale_once",
                    R"({"jobId":7,"saleId":1,"entryIndex":1.0,"amount":1,"method":"cash"})")
                .find("entryIndex"),
            std::string::npos);

  // The job runs for a signed-in user who may take payments.
  set_override(user.id, "checkout", false);
  EXPECT_EQ(failure("record_post_commit_shift_sale_once", call_for(1, 0)), "Permission denied: checkout");
  session_.clear();
  EXPECT_EQ(failure("record_post_commit_shift_sale_once", call_for(1, 0)), "Authentication required");
  EXPECT_EQ(text("SELECT total_sales_cash_cents || '/' || total_sales_card_cents FROM register_shifts"), "1750/1125");
}

TEST_F(ShiftCommands, ClosingReconcilesTheCountedCashAgainstTheExpected) {
  sign_in("Amina", "cashier");
  open_shift("S-1", 100);
  ok("record_sale_in_shift", R"({"amount":250.5,"method":"cash"})");
  ok("record_sale_in_shift", R"({"amount":80,"method":"card"})");
  ok("record_refund_in_shift", R"({"amount":20.25})");
  ok("add_cash_movement", R"({"movementId":"m1","shiftId":"S-1","movementType":"cash_in","amount":50,)"
                          R"("reason":"float","timestamp":"2026-03-01T10:00:00"})");
  ok("add_cash_movement", R"({"movementId":"m2","shiftId":"S-1","movementType":"cash_out","amount":30,)"
                          R"("reason":"payout","timestamp":"2026-03-01T10:30:00"})");
  EXPECT_NE(failure("close_register_shift",
                    R"({"shiftId":"S-1","closedAt":"2026-03-01 18:00:00","closingBalance":349.999,"closedBy":"x"})")
                .find("notes"),
            std::string::npos);

  const auto summary = ok("close_register_shift", R"({"shiftId":"S-1","closedAt":"2026-03-01 18:00:00",)"
                                                  R"("closingBalance":349.999,"closedBy":"Someone","notes":" "})");
  EXPECT_EQ(json_value_to_text(summary),
            canon(R"({"shift_id":"S-1","opened_at":"2026-03-01 09:00:00","closed_at":"2026-03-01 18:00:00",)"
            R"("opening_balance":100.0,"closing_balance":349.999,"expected_balance":350.25,"difference":-0.25,)"
            R"("total_sales_cash":250.5,"total_sales_card":80.0,"total_refunds":20.25,"notes":" ",)"
            R"("opened_by":"Amina","closed_by":"Amina","status":"closed"})"));
  EXPECT_EQ(text("SELECT closing_balance || '/' || closing_balance_cents || '/' || expected_balance_cents || '/' || "
                 "difference_cents || '/' || status FROM register_shifts"),
            "349.999/35000/35025/-25/closed");
  const auto listed = ok("get_all_register_shifts").as_array().at(0);
  EXPECT_EQ(listed.get("closing_balance")->get_f64(), 350.0);

  // A closed shift takes no further sale and cannot close twice.
  EXPECT_EQ(failure("record_sale_in_shift", R"({"amount":5,"method":"cash"})"),
            "Invalid parameter name: No open register shift");
  EXPECT_EQ(failure("close_register_shift", R"({"shiftId":"S-1","closedAt":"2026-03-01 19:00:00",)"
                                            R"("closingBalance":1,"closedBy":"x","notes":"again"})"),
            "Query returned no rows");
  EXPECT_EQ(text("SELECT closed_at || '/' || notes FROM register_shifts"), "2026-03-01 18:00:00/ ");
}

TEST_F(ShiftCommands, EmptyNotesKeepTheStoredNotesAndCardSalesStayOutOfTheDrawer) {
  sign_in("Amina", "cashier");
  open_shift("S-1", 20);
  exec("UPDATE register_shifts SET notes = 'till 2'");
  ok("record_sale_in_shift", R"({"amount":1000,"method":"card"})");
  const auto summary = ok("close_register_shift", R"({"shiftId":"S-1","closedAt":"2026-03-01 18:00:00",)"
                                                  R"("closingBalance":20,"closedBy":"x","notes":""})");
  EXPECT_EQ(summary.get("expected_balance")->get_f64(), 20.0);
  EXPECT_EQ(summary.get("difference")->get_f64(), 0.0);
  EXPECT_EQ(*summary.get("notes")->get_string(), "till 2");
}

TEST_F(ShiftCommands, EachCommandAsksForItsOwnKey) {
  const auto user = sign_in("Amina", "cashier");
  set_override(user.id, "cash_drawer.open_close", false);
  ok("get_all_register_shifts");
  EXPECT_EQ(failure("create_register_shift",
                    R"({"shiftId":"S-1","openedAt":"2026-03-01 09:00:00","openingBalance":1,"openedBy":"x"})"),
            "Permission denied: cash_drawer.open_close");
  EXPECT_EQ(failure("record_sale_in_shift", R"({"amount":5,"method":"cash"})"),
            "Permission denied: cash_drawer.open_close");
  EXPECT_EQ(failure("generate_x_report", R"({"shiftId":"S-1"})"), "Permission denied: cash_drawer.view");
  EXPECT_EQ(failure("list_z_reports"), "Permission denied: cash_drawer.view");
  EXPECT_EQ(failure("generate_z_report", R"({"shiftId":"S-1","generatedBy":"x"})"),
            "Permission denied: cash_drawer.close");
  EXPECT_EQ(denied_rows(), 5);
  // A refused argument ends the call before the guard.
  EXPECT_NE(failure("create_register_shift", R"({"shiftId":"S-1","openedAt":"x","openingBalance":"1","openedBy":"x"})"),
            "Permission denied: cash_drawer.open_close");
  EXPECT_EQ(denied_rows(), 5);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM register_shifts"), 0);
}

}  // namespace
}  // namespace pos::test
