// X and Z reports of a shift's day and the list of stored Z reports. The
// clock reads 10:00:00 UTC, 11:00:00 local.
#include <gtest/gtest.h>

#include "register/register_test_support.hpp"

namespace pos::test {
namespace {

using json::json_value_to_text;

class ReportCommands : public RegisterTest {
 protected:
  // A shift opened at 09:00 local (08:00 UTC) that took 250 in cash, 80 by
  // card and refunded 30.
  void seed_day() {
    open_shift("S-1", 100);
    ok("record_sale_in_shift", R"({"amount":250,"method":"cash"})");
    ok("record_sale_in_shift", R"({"amount":80,"method":"card"})");
    ok("record_refund_in_shift", R"({"amount":30})");
    // Sale times are UTC: 07:59:59 is before the opening, 10:00:01 after now.
    exec(R"(INSERT INTO sales (id, timestamp, device_id, total_amount, items_count, payment_status, tax_amount,
                               tax_amount_cents, discount_amount, discount_amount_cents) VALUES
        (1, '2026-03-01 07:59:59', 'till', 10, 1, 'paid', 9, 900, 0, 0),
        (2, '2026-03-01 08:00:00', 'till', 10, 1, 'paid', 0, 999, 0, 0),
        (3, '2026-03-01T09:30:00Z', 'till', 10, 1, 'paid', 1.5, 0, 2, 200),
        (4, '2026-03-01 09:45:00', 'till', 10, 1, 'unpaid', 0, 5000, 0, 0),
        (5, '2026-03-01 10:00:00', 'till', 10, 1, 'paid', NULL, 0, 0.5, 0),
        (6, '2026-03-01 10:00:01', 'till', 10, 1, 'paid', 0, 700, 0, 0);
      INSERT INTO sale_tax_summaries (sale_id, enabled, jurisdiction_code, subtotal_before_tax_cents,
                                      included_tax_cents, added_tax_cents, fiscal_charge_cents, total_tax_cents)
        VALUES (2, 1, 'MA', 1000, 150, 0, 50, 150);
      INSERT INTO sale_tax_lines (sale_id, tax_rate_id, name, rate, taxable_amount_cents, tax_amount_cents,
                                  inclusive, kind) VALUES
        (1, 'v', 'VAT', 20, 99999, 9999, 0, 'tax'),
        (2, 'v', 'VAT', 20, 1000, 100, 1, 'tax'),
        (2, 's', 'Stamp', 0.25, 1000, 50, 0, 'fiscal_charge'),
        (3, 'v', 'VAT', 20, 500, 30, 0, 'tax'),
        (3, 'r', 'VAT', 10, 500, 20, 0, 'tax'),
        (5, 'v', 'VAT', 20, 200, 40, 1, 'tax'),
        (4, 'v', 'VAT', 20, 5000, 500, 1, 'tax');
      INSERT INTO products (id, barcode, name, price) VALUES (1, 'P1', 'Tea', 1);
      INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, unit_price, subtotal, item_status)
        VALUES (2, 1, 'P1', 'Tea', 1, 1, 1, 'voided'), (3, 1, 'P1', 'Tea', 1, 1, 1, 'voided'),
               (3, 1, 'P1', 'Tea', 1, 1, 1, 'served'), (1, 1, 'P1', 'Tea', 1, 1, 1, 'voided'),
               (4, 1, 'P1', 'Tea', 1, 1, 1, 'voided'))");
  }
};

// The breakdown of sales 2, 3 and 5: fiscal charges first, then by rate and name.
constexpr const char* kBreakdown =
    R"([{"inclusive":false,"kind":"fiscal_charge","name":"Stamp","rate":0.25,"tax_amount":0.5,"taxable_amount":10.0},)"
    R"({"inclusive":false,"kind":"tax","name":"VAT","rate":10.0,"tax_amount":0.2,"taxable_amount":5.0},)"
    R"({"inclusive":false,"kind":"tax","name":"VAT","rate":20.0,"tax_amount":0.3,"taxable_amount":5.0},)"
    R"({"inclusive":true,"kind":"tax","name":"VAT","rate":20.0,"tax_amount":1.4,"taxable_amount":12.0}])";

TEST_F(ReportCommands, XReportShowsTheShiftTotalsAndThePaidSalesSinceItOpened) {
  sign_in("Amina", "admin");
  seed_day();
  const auto first = ok("generate_x_report", R"({"shiftId":"S-1"})");
  // Tax: 150 + 50 from sale 2's summary, 150 from sale 3's REAL column, 0 for
  // sale 5; discount: 2.00 and 0.50.
  EXPECT_EQ(json_value_to_text(first),
            canon(std::string(R"({"shift_id":"S-1","opened_at":"2026-03-01 09:00:00","opening_float":100.0,)"
                        R"("total_sales_cash":250.0,"total_sales_card":80.0,"total_refunds":30.0,"opened_by":"Amina",)"
                        R"("report_type":"x_report","generated_at":"2026-03-01 11:00:00","total_tax":3.5,)"
                        R"("total_discount":2.5,"tax_breakdown":)") +
                kBreakdown +
                R"(,"sale_count":3,"id":null,"report_number":"S-1","business_date":"2026-03-01",)"
                R"("shift_start":"2026-03-01 09:00:00","shift_end":null,"cashier_id":null,"cashier_name":"Amina",)"
                R"("total_sales":300.0,"total_cash":250.0,"total_card":80.0,"total_other":0.0,)"
                R"("transaction_count":3,"created_at":"2026-03-01 11:00:00"})"));
  // An X report writes nothing: a second one answers the same.
  EXPECT_EQ(json_value_to_text(ok("generate_x_report", R"({"shiftId":"S-1"})")), json_value_to_text(first));
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM z_reports"), 0);
  EXPECT_EQ(text("SELECT status FROM register_shifts"), "open");
  EXPECT_EQ(failure("generate_x_report", R"({"shiftId":"S-9"})"), "Query returned no rows");
}

TEST_F(ReportCommands, AnOpeningTimeWithAnOffsetOrUnreadableTextBoundsTheWindowAsWritten) {
  sign_in("Amina", "admin");
  seed_day();
  struct Case {
    const char* opened_at;
    std::int64_t sale_count;
  };
  const Case cases[] = {
      {"2026-03-01T07:59:59Z", 4},           // UTC: sale 1 on the boundary counts
      {"2026-03-01T09:00:00+01:00", 3},      // 08:00 UTC
      {"2026-03-01T09:00:00.500", 3},        // local, with a fraction
      {"2026-03-01", 4},                     // local midnight
      {"not a time", 0},
  };
  for (const auto& c : cases) {
    exec(std::string("UPDATE register_shifts SET opened_at = '") + c.opened_at + "'");
    EXPECT_EQ(ok("generate_x_report", R"({"shiftId":"S-1"})").get("sale_count")->get_i64(), c.sale_count)
        << c.opened_at;
  }
}

TEST_F(ReportCommands, ZReportFinalisesTheShiftAndNumbersRunAcrossShifts) {
  const auto user = sign_in("Amina", "admin");
  seed_day();
  EXPECT_NE(failure("generate_z_report", R"({"shiftId":"S-1"})").find("generatedBy"), std::string::npos);
  ok("close_register_shift", R"({"shiftId":"S-1","closedAt":"2026-03-01 10:30:00","closingBalance":318.5,)"
                             R"("closedBy":"x","notes":""})");
  const auto z = ok("generate_z_report", R"({"shiftId":"S-1","generatedBy":"Someone Else"})");
  EXPECT_EQ(json_value_to_text(z),
            canon(std::string(R"({"z_number":1,"shift_id":"S-1","generated_at":"2026-03-01 11:00:00","total_net":300.0,)"
                        R"("total_tax":3.5,"total_discount":2.5,"tax_breakdown":)") +
                kBreakdown +
                R"(,"sale_count":3,"payment_breakdown":{"card":80.0,"cash":250.0,"refunds":30.0},"id":1,)"
                R"("report_number":"1","business_date":"2026-03-01","day_start":"2026-03-01 09:00:00",)"
                R"("day_end":"2026-03-01 11:00:00","total_sales":300.0,"total_cash":250.0,"total_card":80.0,)"
                R"("total_other":0.0,"total_refunds":30.0,"transaction_count":3,"void_count":2,)"
                R"("created_at":"2026-03-01 11:00:00","finalized_by":"Amina"})"));
  // Expected 100 + 250 - 30 = 320; counted 318.50.
  EXPECT_EQ(text("SELECT total_gross || '/' || total_net || '/' || total_voids || '/' || opening_float || '/' || "
                 "closing_float || '/' || cash_variance || '/' || finalized || '/' || generated_by FROM z_reports"),
            "300.0/300.0/2.0/100.0/318.5/-1.5/1/Amina");
  EXPECT_EQ(text("SELECT payment_breakdown_json FROM z_reports"), R"({"card":80.0,"cash":250.0,"refunds":30.0})");
  EXPECT_EQ(text("SELECT tax_breakdown_json FROM z_reports"), kBreakdown);
  EXPECT_EQ(text("SELECT status || '/' || closed_at || '/' || closed_by FROM register_shifts"),
            "closed_final/2026-03-01 11:00:00/Amina");

  // One Z report per shift; the refusal uses up no number.
  EXPECT_EQ(failure("generate_z_report", R"({"shiftId":"S-1","generatedBy":"x"})"),
            "Invalid parameter name: This shift already has a Z report");
  EXPECT_EQ(failure("generate_z_report", R"({"shiftId":"S-9","generatedBy":"x"})"), "Query returned no rows");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM z_reports"), 1);
  // A finalised shift can still be looked at.
  EXPECT_EQ(*ok("generate_x_report", R"({"shiftId":"S-1"})").get("report_type")->get_string(), "x_report");

  // The next shift is finalised straight from open, without a count.
  open_shift("S-2", 50, "2026-03-01 10:45:00");
  const auto second = ok("generate_z_report", R"({"shiftId":"S-2","generatedBy":"x"})");
  EXPECT_EQ(second.get("z_number")->get_i64(), 2);
  EXPECT_EQ(second.get("sale_count")->get_i64(), 1);  // sale 5 at 10:00:00 UTC
  EXPECT_EQ(text("SELECT status || '/' || COALESCE(closing_balance_cents, 'NULL') FROM register_shifts "
                 "WHERE shift_id = 'S-2'"),
            "closed_final/NULL");
  EXPECT_EQ(text("SELECT closing_float || '/' || cash_variance FROM z_reports WHERE z_number = 2"), "0.0/0.0");

  const auto list = ok("list_z_reports");
  ASSERT_EQ(list.as_array().size(), 2u);
  EXPECT_EQ(json_value_to_text(list.as_array()[1]),
            canon(std::string(R"({"z_number":1,"shift_id":"S-1","generated_at":"2026-03-01 11:00:00","generated_by":"Amina",)"
                        R"("total_gross":300.0,"total_net":300.0,"total_tax":3.5,"total_discount":2.5,)"
                        R"("total_refunds":30.0,"payment_breakdown_json":"{\"card\":80.0,\"cash\":250.0,\"refunds\":30.0}",)"
                        R"("opening_float":100.0,"cash_variance":-1.5,"tax_breakdown":)") +
                kBreakdown +
                R"(,"sale_count":3,"id":1,"report_number":"1","business_date":"2026-03-01",)"
                R"("day_start":"2026-03-01 09:00:00","day_end":"2026-03-01 11:00:00","total_sales":300.0,)"
                R"("total_cash":250.0,"total_card":80.0,"total_other":0.0,"transaction_count":3,"void_count":2,)"
                R"("created_at":"2026-03-01 11:00:00","finalized_by":"Amina"})"));
  EXPECT_EQ(list.as_array()[0].get("z_number")->get_i64(), 2);
  (void)user;
}

TEST_F(ReportCommands, TheListHoldsTheHundredNewestAndSurvivesOlderRows) {
  sign_in("Amina", "admin");
  EXPECT_EQ(json_value_to_text(ok("list_z_reports")), "[]");
  exec(R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150)
          INSERT INTO z_reports (z_number, shift_id, generated_at, generated_by, payment_breakdown_json,
                                 tax_breakdown_json, total_voids)
          SELECT i, 'gone-' || i, '2025-12-31 23:00:00', 'Omar', '{"cash":1.5}', 'not json', 0 FROM n)");
  // Columns an older version left NULL read as null instead of failing the list.
  exec("UPDATE z_reports SET generated_by = NULL, payment_breakdown_json = NULL, shift_id = NULL "
       "WHERE z_number = 149");
  const auto list = ok("list_z_reports");
  ASSERT_EQ(list.as_array().size(), 100u);
  EXPECT_EQ(list.as_array().front().get("z_number")->get_i64(), 150);
  EXPECT_EQ(list.as_array().back().get("z_number")->get_i64(), 51);
  const auto& newest = list.as_array()[0];
  EXPECT_EQ(*newest.get("day_start")->get_string(), "2025-12-31 23:00:00");
  EXPECT_EQ(*newest.get("day_end")->get_string(), "2025-12-31 23:00:00");
  EXPECT_EQ(newest.get("total_cash")->get_f64(), 1.5);
  EXPECT_EQ(json_value_to_text(*newest.get("tax_breakdown")), "[]");
  EXPECT_TRUE(list.as_array()[1].get("finalized_by")->is_null());
  EXPECT_EQ(list.as_array()[1].get("total_cash")->get_f64(), 0.0);
}

TEST_F(ReportCommands, ViewingReportsDoesNotAllowFinalisingThem) {
  const auto user = sign_in("Amina", "cashier");
  open_shift("S-1");
  set_override(user.id, "cash_drawer.view", true);
  EXPECT_EQ(*ok("generate_x_report", R"({"shiftId":"S-1"})").get("report_number")->get_string(), "S-1");
  ok("list_z_reports");
  EXPECT_EQ(failure("generate_z_report", R"({"shiftId":"S-1","generatedBy":"x"})"),
            "Permission denied: cash_drawer.close");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM z_reports"), 0);
  EXPECT_EQ(text("SELECT status FROM register_shifts"), "open");
}

}  // namespace
}  // namespace pos::test
