// The stored tax records and the rules over them, without a database: which
// rules apply to a line, what a snapshot's lines and bases must be, and the
// payment-specific fiscal charge.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "checkout/tax_rules.hpp"

namespace pos::checkout {
namespace {

constexpr const char* kToday = "2026-03-01";

StoredCheckoutTaxRate rule(std::string id, std::string type, double rate, std::string applies_to, bool inclusive,
                           std::int64_t priority = 0) {
  StoredCheckoutTaxRate r;
  r.id = std::move(id);
  r.name = "R" + r.id;
  r.type = std::move(type);
  r.rate = rate;
  r.applies_to = std::move(applies_to);
  r.inclusive = inclusive;
  r.active = true;
  r.priority = priority;
  return r;
}

TEST(TaxRecords, ReadStoredConfigurationAndRatesWithTheirDefaults) {
  auto minimal = parse_checkout_tax_config(R"({"enabled":true})");
  ASSERT_TRUE(minimal);
  EXPECT_EQ(*parse_checkout_tax_config("[true]"), *minimal);
  EXPECT_TRUE(minimal->round_tax);
  EXPECT_EQ(minimal->rounding_precision, 2);
  EXPECT_FALSE(tax_config_is_complete(*minimal));  // no jurisdiction, no label
  minimal->jurisdiction_code = "MA";
  minimal->tax_id_label = "ICE";
  EXPECT_TRUE(tax_config_is_complete(*minimal));

  struct Case {
    const char* text;
    const char* failure;
  };
  for (const Case& c : {
           Case{"{}", "missing field `enabled`"},
           Case{"[]", "invalid length 0, expected struct StoredCheckoutTaxConfig with 15 elements"},
           Case{R"({"enabled":true,"rounding_precision":300})", "invalid value"},
           Case{R"({"enabled":true,"rounding_precision":2.0})", "invalid type"},
       }) {
    auto read = parse_checkout_tax_config(c.text);
    ASSERT_FALSE(read) << c.text;
    EXPECT_TRUE(read.error().message.starts_with(c.failure)) << c.text << ": " << read.error().message;
  }

  auto rates = parse_tax_rate_schedule(
      R"([{"id":"1","name":"a","rate":20,"type":"percentage","applies_to":"all","inclusive":false,"active":true,"effective_to":null}])");
  ASSERT_TRUE(rates);
  EXPECT_EQ((*rates)[0].rate, 20.0);
  EXPECT_EQ((*rates)[0].priority, 0);
  EXPECT_EQ((*rates)[0].effective_to, std::nullopt);
  auto short_array = parse_tax_rate_schedule(R"([["1","a",20,"fixed","all"]])");
  ASSERT_FALSE(short_array);
  EXPECT_TRUE(short_array.error().message.starts_with(
      "invalid length 7, expected struct StoredCheckoutTaxRate with 12 elements"))
      << short_array.error().message;
  auto camel = parse_tax_rate_schedule(
      R"([{"id":"1","name":"a","rate":1,"type":"fixed","appliesTo":"all","inclusive":false,"active":true}])");
  ASSERT_FALSE(camel);
  EXPECT_TRUE(camel.error().message.starts_with("missing field `applies_to`")) << camel.error().message;
}

TEST(TaxRecords, SnapshotReadsKindsNotValuesAndWritesEveryKey) {
  struct Case {
    const char* text;
    const char* failure;  // null: reads
  };
  for (const Case& c : {
           Case{"{}", "missing field `enabled`"},
           Case{R"({"enabled":true,"subtotal_before_tax_cents":1,"included_tax_cents":0,"added_tax_cents":0,)"
                R"("total_tax_cents":0})",
                "missing field `jurisdiction_code`"},
           Case{R"({"enabled":true,"jurisdiction_code":"MA","subtotal_before_tax_cents":1,"included_tax_cents":0,)"
                R"("added_tax_cents":0,"total_tax_cents":-5,"lines":[]})",
                nullptr},
           Case{R"({"enabled":true,"jurisdiction_code":"MA","tax_id_number":null,"subtotal_before_tax_cents":1,)"
                R"("included_tax_cents":0,"added_tax_cents":0,"total_tax_cents":0,"lines":[]})",
                "invalid type: null, expected a string"},
           Case{R"({"enabled":true,"jurisdiction_code":"MA","subtotal_before_tax_cents":1,"included_tax_cents":0,)"
                R"("added_tax_cents":0,"total_tax_cents":150.0,"lines":[]})",
                "invalid type: floating point `150.0`, expected i64"},
           Case{R"({"enabled":true,"jurisdiction_code":"MA","subtotal_before_tax_cents":1,"included_tax_cents":0,)"
                R"("added_tax_cents":0,"total_tax_cents":0,"lines":[{}]})",
                "missing field `tax_rate_id`"},
           Case{R"({"enabled":true,"jurisdiction_code":"MA","subtotal_before_tax_cents":1,"included_tax_cents":0,)"
                R"("added_tax_cents":0,"total_tax_cents":0,"lines":[{"tax_rate_id":"1","name":"n","rate":20,)"
                R"("taxable_amount_cents":1,"tax_amount_cents":0,"inclusive":false,"kind":null}]})",
                "invalid type: null, expected a string"},
       }) {
    auto read = json::from_value<SaleTaxSnapshot>(*json::parse_json_value_text(c.text));
    if (c.failure == nullptr) {
      EXPECT_TRUE(read) << c.text << ": " << read.error().message;
    } else {
      ASSERT_FALSE(read) << c.text;
      EXPECT_EQ(read.error().message, c.failure) << c.text;
    }
  }

  SaleTaxSnapshot snapshot;
  snapshot.jurisdiction_code = "MA";
  snapshot.lines = {{"1", "TVA", std::numeric_limits<double>::quiet_NaN(), 10, 2, false, "tax"}};
  EXPECT_EQ(json::to_text(snapshot),
            R"({"enabled":false,"jurisdiction_code":"MA","tax_id_number":"","tax_id_label":"",)"
            R"("subtotal_before_tax_cents":0,"included_tax_cents":0,"added_tax_cents":0,"fiscal_charge_cents":0,)"
            R"("total_tax_cents":0,"lines":[{"tax_rate_id":"1","name":"TVA","rate":null,"taxable_amount_cents":10,)"
            R"("tax_amount_cents":2,"inclusive":false,"kind":"tax"}]})");
  auto line = json::from_value<SaleTaxLineSnapshot>(*json::parse_json_value_text(
      R"({"tax_rate_id":"1","name":"n","rate":20,"taxable_amount_cents":1,"tax_amount_cents":0,"inclusive":true})"));
  ASSERT_TRUE(line);
  EXPECT_EQ(line->kind, "tax");
  EXPECT_EQ(line->rate, 20.0);
}

TEST(TaxRecords, ValidityOfConfigurationsAndRates) {
  StoredCheckoutTaxConfig config;
  config.enabled = true;
  config.jurisdiction_code = "MA";
  config.tax_id_label = "ICE";
  config.fiscal_charge_enabled = true;
  config.fiscal_charge_name = "Timbre";
  config.fiscal_charge_type = "percentage";
  EXPECT_TRUE(tax_config_is_complete(config));  // an empty method list charges every method
  config.fiscal_charge_payment_methods = {"cash", "cash"};
  EXPECT_FALSE(tax_config_is_complete(config));
  config.fiscal_charge_payment_methods = {"cheque"};
  EXPECT_FALSE(tax_config_is_complete(config));
  config.fiscal_charge_payment_methods = {"cash"};
  config.fiscal_charge_minimum = 2.0;
  config.fiscal_charge_maximum = 1.0;
  EXPECT_FALSE(tax_config_is_complete(config));

  struct DateCase {
    std::optional<std::string> from, to;
    bool valid;
  };
  for (const auto& c : std::vector<DateCase>{
           {"2024-02-29", std::nullopt, true}, {"2000-02-29", std::nullopt, true},
           {"2023-02-29", std::nullopt, false}, {"1900-02-29", std::nullopt, false},
           {"2024-04-31", std::nullopt, false}, {"2024-13-01", std::nullopt, false},
           {"2024-00-10", std::nullopt, false}, {"2024-1-05", std::nullopt, false},
           {"2024/02/01", std::nullopt, false}, {"2024-05-01", "2024-05-01", true},
           {"2024-05-01", "2024-04-30", false}, {std::nullopt, std::nullopt, true},
       }) {
    auto r = rule("1", "fixed", 1, "all", false);
    r.effective_from = c.from;
    r.effective_to = c.to;
    EXPECT_EQ(tax_rate_is_valid(r), c.valid) << c.from.value_or("-") << " " << c.to.value_or("-");
  }
  auto r = rule("  ", "fixed", 0, "all", false);
  EXPECT_FALSE(tax_rate_is_valid(r));
  r.id = " x ";
  r.rate = -0.0;
  r.active = false;
  EXPECT_TRUE(tax_rate_is_valid(r));
  for (const auto& [type, scope] : std::vector<std::pair<std::string, std::string>>{
           {"Percentage", "all"}, {"percent", "all"}, {"fixed", "products"}, {"fixed", "Product"}}) {
    EXPECT_FALSE(tax_rate_is_valid(rule("1", type, 1, scope, false))) << type << " " << scope;
  }
}

TEST(TaxRules, ApplicabilityFollowsTheProductsNamedRule) {
  TaxSchedule schedule{rule("7", "percentage", 10, "category", false), rule("9", "percentage", 20, "all", false)};
  schedule[0].categories = {"Food"};
  TaxItemContext named{7, "A", "Toys", 1, 1000};
  TaxItemContext food{std::nullopt, "B", "Food", 1, 1000};
  EXPECT_EQ(applicable_tax_rule_ids(schedule, {named}, true, kToday), std::set<std::string>{"7"});
  EXPECT_EQ(applicable_tax_rule_ids(schedule, {food}, true, kToday), (std::set<std::string>{"7", "9"}));
  EXPECT_EQ(applicable_tax_rule_ids(schedule, {food}, false, kToday), std::set<std::string>{"7"});

  // A named rule that is out of date: the product is a dangling reference,
  // and the other rules judge it as if it named none.
  schedule[0].effective_to = "2026-02-28";
  EXPECT_FALSE(explicit_references_hold(schedule, {named}, kToday));
  EXPECT_TRUE(every_item_covered(schedule, {named}, true, kToday));
  EXPECT_FALSE(every_item_covered(schedule, {named}, false, kToday));
  schedule[0].effective_to = kToday;  // the last day still counts
  EXPECT_TRUE(explicit_references_hold(schedule, {named}, kToday));
}

TEST(TaxRules, LineSetAndBasesOfASnapshot) {
  // 0.50 per unit, added, on 3 units: exactly 150 cents.
  TaxSchedule fixed{rule("d", "fixed", 0.5, "all", false)};
  std::vector<TaxItemContext> three{{std::nullopt, "A", "", 3, 3000}};
  SaleTaxSnapshot snapshot;
  snapshot.subtotal_before_tax_cents = 3000;
  snapshot.lines = {{"d", "Rd", 0.5, 3000, 150, false, "tax"}};
  std::set<std::string> ids{"d"};
  EXPECT_TRUE(tax_line_set_holds(fixed, three, ids, true, kToday, snapshot));
  snapshot.lines[0].tax_amount_cents = 100;
  EXPECT_FALSE(tax_line_set_holds(fixed, three, ids, true, kToday, snapshot));
  snapshot.lines = {{"d", "Rd", 0.5, 1500, 100, false, "tax"}, {"d", "Rd", 0.5, 1500, 50, false, "tax"}};
  EXPECT_FALSE(tax_line_set_holds(fixed, three, ids, true, kToday, snapshot));  // split lines need inclusive

  // Compounding: priority 1 at 10 % on 10000, then priority 2 at 5 % on 11000.
  TaxSchedule compound{rule("b", "percentage", 5, "all", false, 2), rule("a", "percentage", 10, "all", false, 1)};
  std::vector<TaxItemContext> goods{{std::nullopt, "A", "", 1, 10000}};
  SaleTaxSnapshot taxed;
  taxed.subtotal_before_tax_cents = 10000;
  taxed.added_tax_cents = 1550;
  taxed.lines = {{"a", "Ra", 10, 10000, 1000, false, "tax"}, {"b", "Rb", 5, 11000, 550, false, "tax"}};
  std::set<std::string> both{"a", "b"};
  EXPECT_EQ(check_percentage_tax_bases(compound, goods, both, true, kToday, 0, true, taxed, "Checkout"), std::nullopt);
  EXPECT_EQ(check_percentage_tax_bases(compound, goods, both, true, kToday, 0, false, taxed, "Restaurant"),
            "Restaurant exclusive tax base does not match the authoritative invoice for 'Rb'");

  // Prices holding 20 %: 12000 gross is taxed on 10000.
  TaxSchedule included{rule("v", "percentage", 20, "all", true)};
  SaleTaxSnapshot gross;
  gross.subtotal_before_tax_cents = 10000;
  gross.included_tax_cents = 2000;
  gross.lines = {{"v", "Rv", 20, 10000, 2000, true, "tax"}};
  EXPECT_EQ(check_percentage_tax_bases(included, goods, {"v"}, true, kToday, 0, false, gross, "Checkout"), std::nullopt);
  gross.lines[0].taxable_amount_cents = 12000;
  EXPECT_EQ(check_percentage_tax_bases(included, goods, {"v"}, true, kToday, 0, false, gross, "Checkout"),
            "Checkout inclusive tax base does not match the authoritative invoice for 'Rv'");

  // A category rule: its base lies within the sold lines it covers.
  TaxSchedule scoped{rule("c", "percentage", 10, "category", false)};
  scoped[0].categories = {"Food"};
  std::vector<TaxItemContext> food{{std::nullopt, "A", "Food", 1, 5000}, {std::nullopt, "B", "Toys", 1, 9000}};
  SaleTaxSnapshot part;
  part.lines = {{"c", "Rc", 10, 4500, 450, false, "tax"}};
  EXPECT_EQ(check_percentage_tax_bases(scoped, food, {"c"}, false, kToday, 500, false, part, "Checkout"), std::nullopt);
  EXPECT_EQ(check_percentage_tax_bases(scoped, food, {"c"}, false, kToday, 0, false, part, "Checkout"),
            "Checkout tax base is outside the authoritative sold-line bounds for 'Rc'");
}

TEST(TaxRules, FiscalChargeFollowsThePaymentMethodsAsSent) {
  StoredCheckoutTaxConfig config;
  config.fiscal_charge_enabled = true;
  config.fiscal_charge_type = "percentage";
  config.fiscal_charge_rate = 0.25;
  config.fiscal_charge_minimum = 1.0;
  config.fiscal_charge_payment_methods = {"cash"};
  using Pair = std::pair<std::int64_t, std::int64_t>;
  EXPECT_EQ(compute_fiscal_charge(config, "cash", std::nullopt, 5000), (Pair{5000, 100}));
  EXPECT_EQ(compute_fiscal_charge(config, "card", std::nullopt, 5000), (Pair{0, 0}));
  EXPECT_EQ(compute_fiscal_charge(config, "Cash", std::nullopt, 5000), (Pair{0, 0}));
  EXPECT_EQ(compute_fiscal_charge(config, std::nullopt, std::nullopt, 5000), (Pair{0, 0}));
  std::vector<FiscalChargeTender> split{{"cash", 3000}, {"card", 2000}};
  EXPECT_EQ(compute_fiscal_charge(config, "split", split, 5000), (Pair{3000, 100}));
  EXPECT_EQ(compute_fiscal_charge(config, "cash", std::vector<FiscalChargeTender>{}, 5000), (Pair{0, 0}));
  config.fiscal_charge_minimum.reset();
  config.fiscal_charge_maximum = 0.10;
  config.fiscal_charge_payment_methods.clear();  // every method
  EXPECT_EQ(compute_fiscal_charge(config, "card", std::nullopt, 100000), (Pair{100000, 10}));
  config.fiscal_charge_type = "fixed";
  config.fiscal_charge_maximum.reset();
  EXPECT_EQ(compute_fiscal_charge(config, "card", std::nullopt, 0), (Pair{0, 0}));
  EXPECT_EQ(compute_fiscal_charge(config, "card", std::nullopt, 1), (Pair{1, 25}));
}

}  // namespace
}  // namespace pos::checkout
