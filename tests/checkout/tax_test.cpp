// The tax snapshot of a sale against the stored configuration and rates, the
// rules that decide which rates apply, and the rows written with the sale.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "checkout/sale_tax_line_store.hpp"
#include "checkout/tax_rules.hpp"
#include "checkout/tax_stages.hpp"
#include "commands/commands_test_support.hpp"

namespace pos::checkout {
namespace {

constexpr const char* kToday = "2026-03-01";
constexpr const char* kPrefix = "Invalid parameter name: ";

SaleTaxLineSnapshot tax_line(std::string id, std::string name, double rate, std::int64_t taxable, std::int64_t tax,
                             bool inclusive = false, std::string kind = "tax") {
  return {std::move(id), std::move(name), rate, taxable, tax, inclusive, std::move(kind)};
}

// A shop with tax on: one exclusive 20 % rule for every product, one sale
// line of 100.00 and the snapshot the screen would send for it.
struct TaxSetup {
  std::string feature = "1";
  std::optional<std::string> config =
      R"({"enabled":true,"default_tax_enabled":true,"jurisdiction_code":"MA","tax_id_number":"ICE1","tax_id_label":"ICE"})";
  std::optional<std::string> rates =
      R"([{"id":"1","name":"TVA 20","rate":20,"type":"percentage","applies_to":"all","inclusive":false,"active":true}])";
  std::optional<std::int64_t> product_rate_id;
  SaleRequest request;
  std::optional<std::vector<FiscalChargeTender>> splits;

  TaxSetup() {
    SaleItem line;
    line.product_id = 1;
    line.barcode = "A";
    line.product_name = "Olive oil";
    line.quantity = 2;
    line.unit_price = 50.0;
    line.subtotal = 100.0;
    request.items = {line};
    request.payment_method = "cash";
    request.tax_amount = 20.0;
    SaleTaxSnapshot snapshot;
    snapshot.enabled = true;
    snapshot.jurisdiction_code = "MA";
    snapshot.tax_id_number = "ICE1";
    snapshot.tax_id_label = "ICE";
    snapshot.subtotal_before_tax_cents = 10000;
    snapshot.added_tax_cents = 2000;
    snapshot.total_tax_cents = 2000;
    snapshot.lines = {tax_line("1", "TVA 20", 20, 10000, 2000)};
    request.tax_snapshot = snapshot;
  }
  SaleTaxSnapshot& snapshot() { return *request.tax_snapshot; }
  // A cash levy of 0.25 %, at least 1.00: 100 cents on this sale's 120.00.
  void with_fiscal_charge(bool add_line) {
    config = R"({"enabled":true,"default_tax_enabled":true,"jurisdiction_code":"MA","tax_id_number":"ICE1",)"
             R"("tax_id_label":"ICE","fiscal_charge_enabled":true,"fiscal_charge_name":"Timbre",)"
             R"("fiscal_charge_rate":0.25,"fiscal_charge_type":"percentage","fiscal_charge_minimum":1.0,)"
             R"("fiscal_charge_payment_methods":["cash"]})";
    if (!add_line) return;
    snapshot().fiscal_charge_cents = 100;
    snapshot().lines.push_back(tax_line("fiscal", "Timbre", 0.25, 12000, 100, false, "fiscal_charge"));
    request.tax_amount = 21.0;
  }
};

class TaxSnapshotTest : public test::CommandsTest {
 protected:
  void put_setting(const std::string& key, const std::optional<std::string>& value) {
    auto g = guard();
    auto done = value ? db::conn_execute(*g, "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)", {key, *value})
                      : db::conn_execute(*g, "DELETE FROM settings WHERE key = ?1", {key});
    ASSERT_TRUE(done) << done.error().message;
  }

  void insert_product(std::int64_t id, const std::string& barcode, const std::string& category,
                      std::optional<std::int64_t> rate_id) {
    auto g = guard();
    auto done = db::conn_execute(
        *g, "INSERT OR REPLACE INTO products (id, barcode, name, price, category, tax_rate_id) VALUES (?1, ?2, 'P', 1, ?3, ?4)",
        {id, barcode, category, rate_id ? db::Param(*rate_id) : db::Param(nullptr)});
    ASSERT_TRUE(done) << done.error().message;
  }

  // The check's verdict: "on", "off" or the refusal without its prefix.
  std::string verdict(const TaxSetup& setup) {
    put_setting("feature_tax_enabled", setup.feature);
    put_setting("pos_tax_config", setup.config);
    put_setting("pos_tax_rates", setup.rates);
    insert_product(1, "A", "Food", setup.product_rate_id);
    auto g = guard();
    auto result = check_sale_tax(*g, setup.request, kToday, setup.splits);
    if (result) return *result ? "on" : "off";
    const std::string& text = result.error().message;
    return text.starts_with(kPrefix) ? text.substr(std::string(kPrefix).size()) : "<bare> " + text;
  }
};

TEST_F(TaxSnapshotTest, ChecksTheSnapshotAgainstTheStoredConfigurationInOrder) {
  struct Case {
    const char* what;
    std::function<void(TaxSetup&)> change;
    std::string expected;
  };
  auto no_snapshot = [](TaxSetup& s) {
    s.request.tax_snapshot.reset();
    s.request.tax_amount.reset();
  };
  const std::vector<Case> cases{
      {"the screen's snapshot", [](TaxSetup&) {}, "on"},
      {"feature TRUE in capitals", [](TaxSetup& s) { s.feature = "TRUE"; }, "on"},
      {"feature with a leading space is off", [](TaxSetup& s) { s.feature = " true"; },
       "Tax cannot be applied while the tax feature or tax engine is disabled"},
      {"feature off, no snapshot, malformed configuration ignored",
       [&](TaxSetup& s) { s.feature = "0"; s.config = "{"; no_snapshot(s); }, "off"},
      {"no configuration: tax 0 passes",
       [&](TaxSetup& s) { s.config.reset(); no_snapshot(s); s.request.tax_amount = 0.0; }, "off"},
      {"no configuration: one cent of tax",
       [&](TaxSetup& s) { s.config.reset(); no_snapshot(s); s.request.tax_amount = 0.01; },
       "Tax cannot be applied while the tax feature or tax engine is disabled"},
      {"malformed configuration", [](TaxSetup& s) { s.config = R"({"enabled":true)"; },
       "Stored tax configuration is malformed"},
      {"configuration engine switched off", [](TaxSetup& s) { s.config = R"({"enabled":false})"; },
       "Tax cannot be applied while the tax feature or tax engine is disabled"},
      {"configuration without rounding",
       [](TaxSetup& s) { s.config = R"({"enabled":true,"round_tax":false,"jurisdiction_code":"MA","tax_id_label":"ICE"})"; },
       "Enabled tax configuration is incomplete or invalid"},
      {"no rates", [](TaxSetup& s) { s.rates.reset(); }, "Tax is enabled but no tax-rate configuration exists"},
      {"rates unreadable", [](TaxSetup& s) { s.rates = R"([{"id":"1"}])"; }, "Stored tax rates are invalid"},
      {"empty schedule", [](TaxSetup& s) { s.rates = "[]"; },
       "Tax is enabled but its tax-rate schedule is missing or invalid"},
      {"duplicate rule ids",
       [](TaxSetup& s) {
         s.rates = R"([{"id":"1","name":"a","rate":1,"type":"fixed","applies_to":"all","inclusive":false,"active":true},)"
                   R"({"id":"1","name":"b","rate":1,"type":"fixed","applies_to":"all","inclusive":false,"active":true}])";
       },
       "Tax is enabled but its tax-rate schedule is missing or invalid"},
      {"only rule expired yesterday",
       [](TaxSetup& s) {
         s.rates = R"([{"id":"1","name":"TVA 20","rate":20,"type":"percentage","applies_to":"all","inclusive":false,)"
                   R"("active":true,"effective_to":"2026-02-28"}])";
       },
       "Tax is enabled but its tax-rate schedule is missing or invalid"},
      {"product names a missing rule", [](TaxSetup& s) { s.product_rate_id = 9; },
       "A sold product references a missing, inactive, or out-of-date tax rule"},
      {"rules for all products not in effect",
       [](TaxSetup& s) {
         s.config = R"({"enabled":true,"jurisdiction_code":"MA","tax_id_number":"ICE1","tax_id_label":"ICE"})";
       },
       "Every sold product requires an applicable tax rule or explicit 0% exemption"},
      {"no snapshot", [&](TaxSetup& s) { no_snapshot(s); },
       "An immutable tax snapshot is required while tax is enabled"},
      {"other jurisdiction", [](TaxSetup& s) { s.snapshot().jurisdiction_code = "FR"; },
       "Tax snapshot is disabled or has no jurisdiction"},
      {"tax id label differs", [](TaxSetup& s) { s.snapshot().tax_id_label = "ICE "; },
       "Tax snapshot is disabled or has no jurisdiction"},
      {"total is not included plus added", [](TaxSetup& s) { s.snapshot().total_tax_cents = 2100; },
       "Tax snapshot totals are invalid"},
      {"summary added tax beyond its lines",
       [](TaxSetup& s) { s.snapshot().added_tax_cents = 2100; s.snapshot().total_tax_cents = 2100; },
       "Tax snapshot lines do not reconcile with its summary"},
      {"blank line name", [](TaxSetup& s) { s.snapshot().lines[0].name = " "; },
       "Tax snapshot contains an invalid line"},
      {"line of an unknown rule", [](TaxSetup& s) { s.snapshot().lines[0].tax_rate_id = "7"; },
       "Tax rate '7' is inactive or no longer configured"},
      {"line inclusive against an exclusive rule", [](TaxSetup& s) {
         auto& snap = s.snapshot();
         snap.lines[0].inclusive = true;
         snap.included_tax_cents = 2000;
         snap.added_tax_cents = 0;
       },
       "Tax snapshot does not match configured rate 'TVA 20'"},
      {"one cent short of 20 %",
       [](TaxSetup& s) {
         s.snapshot().lines[0].tax_amount_cents = 1999;
         s.snapshot().added_tax_cents = 1999;
         s.snapshot().total_tax_cents = 1999;
       },
       "Tax amount does not match configured calculation for 'TVA 20'"},
      {"taxed on less than the invoice",
       [](TaxSetup& s) {
         s.snapshot().lines[0] = tax_line("1", "TVA 20", 20, 9000, 1800);
         s.snapshot().added_tax_cents = 1800;
         s.snapshot().total_tax_cents = 1800;
         s.request.tax_amount = 18.0;
       },
       "Checkout exclusive tax base does not match the authoritative invoice for 'TVA 20'"},
      {"a fiscal line without a fiscal charge",
       [](TaxSetup& s) { s.snapshot().lines.push_back(tax_line("f", "Timbre", 0, 0, 0, false, "fiscal_charge")); },
       "Tax snapshot does not contain exactly one line for each applicable product rule and fiscal charge"},
      {"fiscal charge left out of a cash sale", [](TaxSetup& s) { s.with_fiscal_charge(false); },
       "Required fiscal charge is missing or does not match its configured calculation"},
      {"fiscal charge on a cash sale", [](TaxSetup& s) { s.with_fiscal_charge(true); }, "on"},
      {"fiscal charge on a card sale",
       [](TaxSetup& s) { s.with_fiscal_charge(true); s.request.payment_method = "card"; },
       "Required fiscal charge is missing or does not match its configured calculation"},
      {"method written Cash attracts nothing",
       [](TaxSetup& s) { s.with_fiscal_charge(false); s.request.payment_method = "Cash"; }, "on"},
      {"fiscal line under another name",
       [](TaxSetup& s) { s.with_fiscal_charge(true); s.snapshot().lines[1].name = "Stamp"; },
       "Fiscal charge does not match the enabled payment-specific configuration"},
      {"fiscal charge on the cash part of a split",
       [](TaxSetup& s) {
         s.with_fiscal_charge(true);
         s.splits = std::vector<FiscalChargeTender>{{"cash", 3000}, {"card", 9000}};
         s.snapshot().lines[1].taxable_amount_cents = 3000;
       },
       "on"},
      {"submitted tax without the fiscal charge",
       [](TaxSetup& s) { s.with_fiscal_charge(true); s.request.tax_amount = 20.0; },
       "Submitted checkout tax does not match the immutable tax snapshot"},
  };
  for (const auto& c : cases) {
    TaxSetup setup;
    c.change(setup);
    EXPECT_EQ(verdict(setup), c.expected) << c.what;
  }
}

TEST(TaxSnapshot, MustAddUpToTheDiscountedSubtotal) {
  TaxSetup setup;  // 10000 before tax, nothing included
  EXPECT_TRUE(check_snapshot_against_subtotal(setup.request, 0, 10001));
  EXPECT_TRUE(check_snapshot_against_subtotal(setup.request, 500, 10500));
  auto off = check_snapshot_against_subtotal(setup.request, 0, 10002);
  ASSERT_FALSE(off);
  EXPECT_EQ(off.error().message,
            std::string(kPrefix) + "Tax snapshot HT plus included tax does not match the discounted sale subtotal");
  setup.request.tax_snapshot.reset();
  EXPECT_TRUE(check_snapshot_against_subtotal(setup.request, 0, 1));
}

TEST_F(TaxSnapshotTest, WritesTrimmedSummaryAndLinesOnce) {
  exec("INSERT INTO sales (id, device_id, total_amount, items_count) VALUES (42, 'pos-1', 120, 2)");
  TaxSetup setup;
  auto snapshot = setup.snapshot();
  snapshot.jurisdiction_code = "MA ";
  snapshot.lines[0].name = " TVA 20 ";
  snapshot.lines.push_back(tax_line("fiscal", "Timbre", 0.25, 12000, 100, false, "fiscal_charge"));
  {
    auto g = guard();
    auto written = write_tax_snapshot(*g, snapshot, 42);
    ASSERT_TRUE(written) << written.error().message;
  }
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sale_tax_summaries WHERE sale_id = 42 AND enabled = 1 AND "
                       "jurisdiction_code = 'MA' AND tax_id_number = 'ICE1' AND tax_id_label = 'ICE' AND "
                       "subtotal_before_tax_cents = 10000 AND added_tax_cents = 2000 AND total_tax_cents = 2000"),
            1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sale_tax_lines WHERE sale_id = 42 AND tax_rate_id = '1' AND "
                       "name = 'TVA 20' AND rate = 20.0 AND taxable_amount_cents = 10000 AND "
                       "tax_amount_cents = 2000 AND inclusive = 0 AND kind = 'tax'"),
            1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sale_tax_lines WHERE sale_id = 42 AND kind = 'fiscal_charge'"), 1);

  auto g = guard();
  auto again = write_tax_snapshot(*g, snapshot, 42);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message, std::string(kPrefix) + "A committed sale tax snapshot cannot be replaced");
  EXPECT_EQ(*db::query_row(*g, "SELECT COUNT(*) FROM sale_tax_lines", {}, db::read_int64), 2);
}

TEST_F(TaxSnapshotTest, LooksUpEachLineByIdBeforeBarcode) {
  insert_product(1, "A", "Food", 7);
  insert_product(2, "B", "Drinks", std::nullopt);
  SaleItem by_id;  // id of A, barcode of B: A wins
  by_id.product_id = 1;
  by_id.barcode = "B";
  by_id.quantity = 3;
  by_id.unit_price = 0.125;
  SaleItem unknown;
  unknown.product_id = 99;
  unknown.barcode = "ZZ";
  unknown.quantity = 1;
  unknown.unit_price = -0.125;
  SaleItem by_barcode;
  by_barcode.product_id = 98;
  by_barcode.barcode = "B";
  by_barcode.unit_price = 19.99;
  auto g = guard();
  auto lines = lookup_sale_tax_lines(*g, {by_id, unknown, by_barcode});
  ASSERT_TRUE(lines) << lines.error().message;
  ASSERT_EQ(lines->size(), 3u);
  EXPECT_EQ((*lines)[0].tax_rate_id, 7);
  EXPECT_EQ((*lines)[0].barcode, "A");
  EXPECT_EQ((*lines)[0].category, "Food");
  EXPECT_EQ((*lines)[0].quantity, 3);
  EXPECT_EQ((*lines)[0].unit_price_cents, 13);
  EXPECT_EQ((*lines)[1].tax_rate_id, std::nullopt);
  EXPECT_EQ((*lines)[1].barcode, "ZZ");
  EXPECT_EQ((*lines)[1].category, "");
  EXPECT_EQ((*lines)[1].unit_price_cents, -13);
  EXPECT_EQ((*lines)[2].tax_rate_id, std::nullopt);
  EXPECT_EQ((*lines)[2].category, "Drinks");
  EXPECT_EQ((*lines)[2].unit_price_cents, 1999);
}

}  // namespace
}  // namespace pos::checkout
