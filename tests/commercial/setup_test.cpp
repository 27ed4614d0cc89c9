// Partners, the company profile, print templates, recurring schedules and
// reminders through the command handler.
#include <regex>

#include "commercial/commercial_test_support.hpp"

namespace pos::test {
namespace {

json::Value partner(const std::string& legal_name, const std::string& extra_json = "{}") {
  auto value = CommercialTest::parsed(extra_json);
  if (!value.get("legal_name")) CommercialTest::set(value, "legal_name", json::Value(legal_name));
  if (!value.get("public_id")) CommercialTest::set(value, "public_id", json::Value(""));
  if (!value.get("role")) CommercialTest::set(value, "role", json::Value("customer"));
  return value;
}

TEST_F(CommercialTest, PartnersAreCheckedTrimmedListedAndTrashed) {
  const struct {
    const char* extra;
    const char* refusal;
  } refusals[] = {
      {R"({"legal_name":" "})", "Legal name is required."},
      {R"({"role":"Customer"})", "Partner role must be customer, supplier, or both."},
      {R"({"role":"customer "})", "Partner role must be customer, supplier, or both."},
      {R"({"ice":"12345678901234"})", "ICE must be exactly 15 digits."},
      {R"({"ice":"12345678901234A"})", "ICE must be exactly 15 digits."},
      {R"({"if_number":"1234567890123"})", "IF must be up to 12 digits."},
      {R"({"email":"nobody.example"})", "Email is not valid."},
      {R"({"payment_terms_days":366})", "Payment terms must be between 0 and 365 days."},
      {R"({"payment_terms_days":-1})", "Payment terms must be between 0 and 365 days."},
      {R"({"credit_limit":-0.01})", "Credit limit cannot be negative."},
      {R"({"discount_percent":100.5})", "Discount percent must be between 0 and 100."},
  };
  for (const auto& r : refusals) {
    EXPECT_EQ(call_text("save_commercial_partner", body("partner", partner("Atlas", r.extra))),
              std::string("ERR: ") + r.refusal)
        << r.extra;
  }
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM commercial_partners"), 0);

  const auto saved = parsed(call_text(
      "save_commercial_partner",
      body("partner", partner("  zeta Souk  ", R"({"ice":" 001234567000089 ","if_number":"123456789012",
           "email":" shop@ ","payment_terms_days":365,"credit_limit":12.34,"discount_percent":100})"))));
  const auto zeta = str(saved, "public_id");
  EXPECT_TRUE(std::regex_match(zeta, std::regex("ptn_1772359200250_[0-9]+"))) << zeta;
  EXPECT_EQ(str(saved, "legal_name"), "  zeta Souk  ") << "the answer is the record as sent";
  EXPECT_EQ(str(saved, "id"), "<null>");
  EXPECT_EQ(str(saved, "billing_country"), "Morocco");
  EXPECT_EQ(str(saved, "tags"), "[]");

  const auto read = parsed(by_id("get_commercial_partner", zeta));
  EXPECT_EQ(str(read, "legal_name"), "zeta Souk");
  EXPECT_EQ(str(read, "ice"), "001234567000089");
  EXPECT_EQ(str(read, "email"), "shop@");
  EXPECT_EQ(str(read, "credit_limit"), "12.34");
  EXPECT_EQ(str(read, "is_active"), "true");
  EXPECT_NE(str(read, "id"), "<null>");
  EXPECT_EQ(by_id("get_commercial_partner", zeta + " "), "null");

  // A blank-padded id updates the same row.
  call_text("save_commercial_partner", body("partner", partner("Zeta Souk", R"({"public_id":" )" + zeta + R"( "})")));
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM commercial_partners"), 1);
  call_text("save_commercial_partner", body("partner", partner("Atlas", R"({"public_id":"ptn_atlas"})")));
  call_text("save_commercial_partner", body("partner", partner("Aaron", R"({"public_id":"ptn_idle","is_active":false})")));
  std::string names;
  const auto partners = parsed(call_text("list_commercial_partners"));
  for (const auto& p : partners.as_array()) names += str(p, "legal_name") + ", ";
  EXPECT_EQ(names, "Atlas, Zeta Souk, Aaron, ") << "active first, then by name";

  // Balances sum the live documents of each party.
  auto invoice = document("invoice");
  set(invoice, "party_id", json::Value("ptn_atlas"));
  const auto billed = save(invoice);
  ASSERT_EQ(pay(str(billed, "public_id"), 40).rfind("ERR", 0), std::string::npos);
  auto credit = document("credit_note");
  set(credit, "party_id", json::Value("ptn_atlas"));
  set(credit, "lines", json::Value::array({line("Return", 1, 20, 0)}));
  save(credit);
  auto trashed = document("quote");
  set(trashed, "party_id", json::Value("ptn_atlas"));
  by_id("delete_commercial_document", str(save(trashed), "public_id"));
  save(document("quote"));  // no party id: not counted
  const auto stats = call_text("list_commercial_partner_stats");
  EXPECT_EQ(stats.substr(0, stats.find(",\"last_activity_at\"")),
            R"([{"partner_public_id":"ptn_atlas","document_count":2,"total_billed":140.0,"total_paid":40.0,)"
            R"("outstanding_balance":100.0)");
  EXPECT_EQ(parsed(stats).as_array().size(), 1u);

  EXPECT_EQ(by_id("delete_commercial_partner", "ptn_atlas"), "null");
  EXPECT_EQ(by_id("get_commercial_partner", "ptn_atlas"), "null");
  call_text("save_commercial_partner", body("partner", partner("Atlas", R"({"public_id":"ptn_atlas"})")));
  EXPECT_EQ(by_id("get_commercial_partner", "ptn_atlas"), "null") << "saving again does not bring it back";
  EXPECT_EQ(by_id("delete_commercial_partner", "ptn_nobody"), "ERR: Partner not found.");

  // Bank details are behind the read key.
  sign_in("Walid", "waiter");
  EXPECT_EQ(by_id("get_commercial_partner", zeta), "ERR: Permission denied: commercial_documents");
}

TEST_F(CommercialTest, CompanyProfileIsStoredAsGivenAndFeedsNumbersAndSnapshots) {
  auto profile = parsed(call_text("get_company_profile"));
  EXPECT_EQ(str(profile, "invoice_prefix"), "FAC");
  EXPECT_EQ(str(profile, "ras_rate_percent"), "10.0");
  set(profile, "ice", json::Value("abc"));
  set(profile, "invoice_prefix", json::Value(""));
  set(profile, "ras_enabled", json::Value(true));
  EXPECT_EQ(call_text("save_company_profile", body("profile", profile)), "null");
  const auto stored = parsed(call_text("get_company_profile"));
  EXPECT_EQ(str(stored, "ice"), "abc");
  EXPECT_EQ(str(stored, "ras_enabled"), "true");
  EXPECT_NE(str(stored, "updated_at"), "<null>");
  EXPECT_EQ(str(save(document("invoice")), "document_number"), "-2026-00001") << "an empty prefix is used as stored";

  exec("UPDATE moroccan_company_profile SET auto_entrepreneur_mode = 2");
  EXPECT_EQ(str(parsed(call_text("get_company_profile")), "auto_entrepreneur_mode"), "false");
  exec("DELETE FROM moroccan_company_profile");
  const auto built_in_text = call_text("get_company_profile");
  const auto built_in = parsed(built_in_text);
  EXPECT_EQ(str(built_in, "updated_at"), "<null>");
  EXPECT_EQ(str(built_in, "vat_deduct_account_code"), "3455");
  const auto snapshot = str(save(document("quote")), "company_snapshot_json");
  EXPECT_EQ(snapshot, built_in_text) << "the snapshot is the profile's own text";
  EXPECT_EQ(snapshot.rfind("{\"business_name\":\"\",\"legal_form\":\"SARL\",", 0), 0u) << "keys in declared order";

  auto missing = built_in;
  missing.as_object().erase("legal_form");
  EXPECT_NE(call_text("save_company_profile", body("profile", missing)).find("missing field `legal_form`"),
            std::string::npos);

  const struct {
    const char* ice;
    const char* if_number;
    const char* answer;
  } checks[] = {
      {" 001234567000089 ", "1", R"({"ice_hint":null,"ice_valid":true,"if_hint":null,"if_valid":true})"},
      {"12345678901234", "123456789012",
       R"({"ice_hint":"ICE must be exactly 15 digits.","ice_valid":false,"if_hint":null,"if_valid":true})"},
      {"٠٠١٢٣٤٥٦٧٠٠٠٠٨٩", "",
       R"({"ice_hint":"ICE must be exactly 15 digits.","ice_valid":false,)"
       R"("if_hint":"Identifiant Fiscal must be numeric (max 12 digits).","if_valid":false})"},
      {"", "1234567890123",
       R"({"ice_hint":"ICE must be exactly 15 digits.","ice_valid":false,)"
       R"("if_hint":"Identifiant Fiscal must be numeric (max 12 digits).","if_valid":false})"},
  };
  session_.clear();  // the check needs no session
  for (const auto& c : checks)
    EXPECT_EQ(call_text("validate_company_identity",
                        json::json_value_to_text(json::Value::object(
                            {{"ice", json::Value(c.ice)}, {"ifNumber", json::Value(c.if_number)}}))),
              c.answer)
        << c.ice;
}

json::Value template_of(const std::string& name, const std::string& applies_to, bool is_default,
                        const std::string& header = "", const std::string& public_id = "") {
  return json::Value::object({{"public_id", json::Value(public_id)},
                              {"name", json::Value(name)},
                              {"applies_to", json::Value(applies_to)},
                              {"accent_color", json::Value("#1eaaff")},
                              {"logo_data_url", json::Value("")},
                              {"header_html", json::Value(header)},
                              {"footer_html", json::Value("")},
                              {"show_legal_block", json::Value(true)},
                              {"is_default", json::Value(is_default)}});
}

TEST_F(CommercialTest, TemplatesKeepOneDefaultPerKindAndOnlySafeHtml) {
  const auto first = parsed(call_text("save_commercial_template", body("template", template_of("B plain", "invoice", true))));
  EXPECT_TRUE(std::regex_match(str(first, "public_id"), std::regex("tpl_1772359200250_[0-9]+")));
  call_text("save_commercial_template", body("template", template_of("Z second", "invoice", true)));
  call_text("save_commercial_template", body("template", template_of("A other", "Invoice", true)));
  call_text("save_commercial_template", body("template", template_of("C none", "quote", false)));
  std::string order;
  const auto templates = parsed(call_text("list_commercial_templates"));
  for (const auto& t : templates.as_array())
    order += str(t, "name") + (str(t, "is_default") == "true" ? "*" : "") + ", ";
  EXPECT_EQ(order, "A other*, Z second*, B plain, C none, ");

  EXPECT_EQ(call_text("save_commercial_template", body("template", template_of("  ", "invoice", false))),
            "ERR: Template name is required.");
  auto logo = template_of("Logo", "invoice", false);
  for (const auto& [url, ok] : std::vector<std::pair<std::string, bool>>{
           {"data:image/png;base64,iVBORw0KGgo=", true},
           {"data:image/webp;base64,UklGR", true},
           {"data:image/svg+xml;base64,PHN2Zz4=", false},
           {"javascript:alert(1)", false},
           {"https://example.test/logo.png", false},
           {"data:image/png;base64,\"><script>", false}}) {
    set(logo, "logo_data_url", json::Value(url));
    const auto answer = call_text("save_commercial_template", body("template", logo));
    const auto expected = ok ? "" : "ERR: Template logo must be a PNG, JPEG, GIF or WebP data URL.";
    EXPECT_EQ(answer.rfind("ERR", 0) == 0 ? answer : "", expected) << url;
  }

  const struct {
    std::string sent, kept;
  } html[] = {
      {"<h1 class=\"t\" onclick=\"x()\">Facture</h1>", "<h1 class=\"t\">Facture</h1>"},
      {"<script>alert(1)</script><p>Hi</p>", "<p>Hi</p>"},
      {"<style>body{}</style><b>Bold</b>", "<b>Bold</b>"},
      {"<a href=\"javascript:x\">link</a>", "link"},
      {"<iframe src=\"https://x\"></iframe>After", "After"},
      {"<img src=\"https://tracker.test/p.gif\" width=\"10\">", "<img width=\"10\">"},
      {"<img src=\"data:image/png;base64,AAAA\" onerror=\"x()\">", "<img src=\"data:image/png;base64,AAAA\">"},
      {"<p style=\"color: red\">a</p><p style=\"background:URL(x)\">b</p><p style=\"width:expression(1)\">c</p>",
       "<p style=\"color: red\">a</p><p>b</p><p>c</p>"},
      {"<p style=\"b\\61 ckground: u\\72l(x)\">d</p>", "<p>d</p>"},
      {"<table><tr><td colspan=\"2\" rowspan=\"1\" align=\"left\">x</td></tr></table>",
       "<table><tbody><tr><td colspan=\"2\" rowspan=\"1\" align=\"left\">x</td></tr></tbody></table>"},
      {"<ul><li>one<li>two</ul>", "<ul><li>one</li><li>two</li></ul>"},
      {"1 < 2 & <unknown>kept</unknown>", "1 &lt; 2 &amp; kept"},
      {"<svg><script>x</script><text>t</text></svg>", "t"},
      {"<!-- note --><form><input value=\"v\">Sign</form>", "Sign"},
  };
  for (const auto& h : html) {
    const auto saved = parsed(call_text("save_commercial_template",
                                        body("template", template_of("Html", "delivery_note", false, h.sent, "tpl_html"))));
    EXPECT_EQ(str(saved, "header_html"), h.kept) << h.sent;
    const auto again = parsed(call_text("save_commercial_template",
                                        body("template", template_of("Html", "delivery_note", false, h.kept, "tpl_html"))));
    EXPECT_EQ(str(again, "header_html"), h.kept) << "cleaning is stable: " << h.sent;
  }
  // A row written around the save is cleaned when listed.
  exec("UPDATE commercial_document_templates SET footer_html = '<p onmouseover=\"x\">f</p><script>y</script>' "
       "WHERE public_id = 'tpl_html'");
  const auto listed = parsed(call_text("list_commercial_templates"));
  for (const auto& t : listed.as_array()) {
    if (str(t, "public_id") == "tpl_html") {
      EXPECT_EQ(str(t, "footer_html"), "<p>f</p>");
    }
  }

  EXPECT_EQ(by_id("delete_commercial_template", "tpl_html"), "null");
  EXPECT_EQ(by_id("delete_commercial_template", "tpl_html"), "ERR: Template not found.");
  sign_in("Chakib", "cashier");
  EXPECT_EQ(call_text("save_commercial_template", body("template", template_of("X", "invoice", false))),
            "ERR: Permission denied: commercial_documents.compliance");
}

json::Value schedule(const std::string& public_id, const std::string& status, const std::string& next_run) {
  return json::Value::object({{"public_id", json::Value(public_id)},
                              {"template_kind", json::Value("invoice")},
                              {"party_role", json::Value("customer")},
                              {"cadence", json::Value("monthly")},
                              {"interval_count", json::Value(std::int64_t{1})},
                              {"next_run_date", json::Value(next_run)},
                              {"end_date", json::Value("2026-12-31")},
                              {"status", json::Value(status)},
                              {"payload_json", json::Value("{\"lines\":[]}")},
                              {"created_by", json::Value("Mallory")}});
}

TEST_F(CommercialTest, SchedulesAndReminderRulesAreCheckedStoredAndListed) {
  const struct {
    const char* key;
    json::Value value;
    const char* refusal;
  } refusals[] = {
      {"template_kind", json::Value(" "), "Recurring template kind is required."},
      {"next_run_date", json::Value(""), "Next run date is required."},
      {"interval_count", json::Value(std::int64_t{0}), "Interval must be at least 1."},
      {"cadence", json::Value(" "), "Recurring cadence is required."},
      {"status", json::Value(""), "Recurring status is required."},
  };
  for (const auto& r : refusals) {
    auto value = schedule("", "active", "2026-04-01");
    set(value, r.key, r.value);
    EXPECT_EQ(call_text("save_commercial_recurring", body("recurring", value)), std::string("ERR: ") + r.refusal) << r.key;
  }

  const auto created = parsed(call_text("save_commercial_recurring", body("recurring", schedule(" ", "active", "2026-05-01"))));
  const auto id = str(created, "public_id");
  EXPECT_TRUE(std::regex_match(id, std::regex("crec_1772359200250_[0-9]+"))) << id;
  EXPECT_EQ(str(created, "created_by"), "Amina");
  call_text("save_commercial_recurring", body("recurring", schedule("crec_b", "active", "2026-04-01")));
  call_text("save_commercial_recurring", body("recurring", schedule("crec_a", "paused", "2026-01-01")));

  // An update keeps the run trace and the creator; a null end date clears it.
  sign_in("Brahim", "manager");
  auto update = schedule(id, "active", "2026-06-01");
  set(update, "end_date", json::Value());
  set(update, "last_run_at", json::Value("2026-05-01T08:00:00+00:00"));
  set(update, "last_document_public_id", json::Value("cdoc_x"));
  call_text("save_commercial_recurring", body("recurring", update));
  const auto list = parsed(call_text("list_commercial_recurring"));
  std::string order;
  for (const auto& s : list.as_array()) order += str(s, "public_id") + " ";
  EXPECT_EQ(order, "crec_b " + id + " crec_a ");
  const auto& stored = list.as_array()[1];
  EXPECT_EQ(str(stored, "created_by"), "Amina");
  EXPECT_EQ(str(stored, "end_date"), "<null>");
  EXPECT_EQ(str(stored, "last_run_at"), "<null>");
  EXPECT_EQ(str(stored, "payload_json"), "{\"lines\":[]}");
  EXPECT_EQ(by_id("delete_commercial_recurring", "crec_a"), "null");
  EXPECT_EQ(by_id("delete_commercial_recurring", "crec_a"), "ERR: Recurring schedule not found.");

  // Reminder rules, by offset then creation.
  const auto rule = [](const std::string& name, std::int64_t offset, bool active) {
    return json::Value::object({{"public_id", json::Value("")},      {"name", json::Value(name)},
                                {"trigger", json::Value("whenever")}, {"offset_days", json::Value(offset)},
                                {"channel", json::Value("email")},   {"tone", json::Value("neutral")},
                                {"subject", json::Value("S")},       {"body", json::Value("B")},
                                {"active", json::Value(active)}});
  };
  EXPECT_EQ(call_text("save_commercial_reminder_rule", body("rule", rule("  ", 0, true))), "ERR: Reminder name is required.");
  const auto late = parsed(call_text("save_commercial_reminder_rule", body("rule", rule("Late", 7, false))));
  EXPECT_TRUE(std::regex_match(str(late, "public_id"), std::regex("rrule_1772359200250_[0-9]+")));
  call_text("save_commercial_reminder_rule", body("rule", rule("Due", 0, true)));
  call_text("save_commercial_reminder_rule", body("rule", rule("Early", -3, true)));
  call_text("save_commercial_reminder_rule", body("rule", rule("Due again", 0, true)));
  std::string rules;
  const auto listed_rules = parsed(call_text("list_commercial_reminder_rules"));
  for (const auto& r : listed_rules.as_array())
    rules += str(r, "name") + (str(r, "active") == "true" ? "" : "(off)") + ", ";
  EXPECT_EQ(rules, "Early, Due, Due again, Late(off), ");
  EXPECT_EQ(by_id("delete_commercial_reminder_rule", str(late, "public_id")), "null");
  EXPECT_EQ(by_id("delete_commercial_reminder_rule", str(late, "public_id")), "ERR: Reminder rule not found.");

  // A sent reminder is logged and noted on the document, also in the trash.
  const auto doc = str(save(document("invoice")), "public_id");
  by_id("delete_commercial_document", doc);
  const auto entry = [&](const std::string& document_id) {
    return body("entry", json::Value::object({{"document_public_id", json::Value(document_id)},
                                               {"channel", json::Value("sms")},
                                               {"tone", json::Value("firm")},
                                               {"subject", json::Value("Rappel")},
                                               {"body", json::Value("Merci")},
                                               {"sent_at", json::Value("2020-01-01")}}));
  };
  EXPECT_EQ(call_text("record_commercial_reminder_sent", entry(doc)), "null");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM commercial_reminder_log WHERE rule_public_id IS NULL AND sent_at > '2026'"), 1);
  const auto events = parsed(by_id("list_commercial_document_activity", doc));
  EXPECT_EQ(str(events.as_array()[0], "summary"), "Reminder via sms");
  EXPECT_EQ(str(events.as_array()[0], "metadata_json"), R"({"channel":"sms","tone":"firm"})");
  EXPECT_EQ(call_text("record_commercial_reminder_sent", entry("cdoc_none")), "ERR: FOREIGN KEY constraint failed");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM commercial_document_activity WHERE document_public_id = 'cdoc_none'"), 0);
}

}  // namespace
}  // namespace pos::test
