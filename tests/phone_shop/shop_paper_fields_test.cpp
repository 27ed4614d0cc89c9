// The lenient readers, the column-text writers and parsers, the audit
// compaction, appointment times and the record loaders, as tables.
#include <string>

#include <gtest/gtest.h>

#include "json/json.hpp"
#include "json/writer.hpp"
#include "phone/phone_shop_schema.hpp"
#include "phone/shop/phone_shop_blob_store.hpp"
#include "phone/shop/phone_shop_command_support.hpp"
#include "phone/shop/phone_shop_contract_store.hpp"
#include "phone/shop/phone_shop_conventions.hpp"
#include "phone/shop/phone_shop_fields.hpp"
#include "phone/shop/phone_shop_lookups.hpp"
#include "phone/shop/phone_shop_records.hpp"
#include "phone_shop/shop_paper_test_support.hpp"

namespace pos::test {
namespace {

using namespace pos::phone;

json::Value parse(const std::string& text) { return *json::parse_json_value_text(text); }
std::string text_of_value(const json::Value& value) { return json::json_value_to_text(value); }

TEST(ShopPaperFields, LenientIntegerReader) {
  const struct {
    const char* member;
    std::optional<std::int64_t> expected;
  } cases[] = {
      {"12", 12},
      {"\"12\"", 12},
      {"\"+12\"", 12},
      {"\"-12\"", -12},
      {"\" 12\"", std::nullopt},
      {"\"12.5\"", std::nullopt},
      {"\"+\"", std::nullopt},
      {"\"-\"", std::nullopt},
      {"\"\"", std::nullopt},
      {"\"9223372036854775808\"", std::nullopt},
      {"12.9", 12},
      {"-12.9", -12},
      {"1e300", std::numeric_limits<std::int64_t>::max()},
      {"-1e300", std::numeric_limits<std::int64_t>::min()},
      {"18446744073709551615", std::numeric_limits<std::int64_t>::max()},
      {"true", std::nullopt},
      {"null", std::nullopt},
      {"[1]", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json_get_i64_lenient(parse(std::string("{\"k\":") + c.member + "}"), "k"), c.expected) << c.member;
  }
  EXPECT_EQ(json_get_i64_lenient(parse("{}"), "k"), std::nullopt);
  EXPECT_EQ(json_get_i64_lenient(parse("[1]"), "k"), std::nullopt);
}

TEST(ShopPaperFields, TextReadersWritersAndParsers) {
  const struct {
    const char* member;
    std::optional<std::string> optional_text;
    std::string trimmed;
    std::string array_text;
  } cases[] = {
      {"\" x \"", "x", "x", "\" x \""},
      {"\"\\u00a0\\u3000\"", std::nullopt, "", "\"\u00a0\u3000\""},
      {"5", "5", "", "5"},
      {"false", "false", "", "false"},
      {"{\"b\":1,\"a\":2}", "{\"a\":2,\"b\":1}", "", "{\"a\":2,\"b\":1}"},
      {"[1, 2]", "[1,2]", "", "[1,2]"},
      {"null", std::nullopt, "", "[]"},
  };
  for (const auto& c : cases) {
    const json::Value record = parse(std::string("{\"k\":") + c.member + "}");
    EXPECT_EQ(json_get_optional_text(record, "k"), c.optional_text) << c.member;
    EXPECT_EQ(json_get_trimmed_str(record, "k"), c.trimmed) << c.member;
    EXPECT_EQ(json_array_text_or_empty(record.get("k")), c.array_text) << c.member;
  }
  EXPECT_EQ(json_object_text_or_empty(nullptr), "{}");
  EXPECT_EQ(json_text_or_null(nullptr), "null");
  EXPECT_EQ(json_require_trimmed_str(parse(R"({"scheduled_at":5})"), "scheduled_at").error().message,
            "Invalid parameter name: scheduled_at is required");

  EXPECT_TRUE(parse_optional_json_field(std::string("null"), "c")->is_null());
  EXPECT_TRUE(parse_optional_json_field(std::string(" null"), "c")->is_null());
  EXPECT_TRUE(parse_optional_json_field(std::string(""), "c")->is_null());
  EXPECT_TRUE(parse_optional_json_field(std::nullopt, "c")->is_null());
  EXPECT_TRUE(parse_optional_json_field(std::string("nul"), "c").error().message.starts_with(
      "Invalid parameter name: c is corrupt JSON: "));
  EXPECT_EQ(parse_json_array_field("{}", "parts_json").error().message,
            "Invalid parameter name: parts_json must be a JSON array");

  EXPECT_EQ(phone_shop_legacy_id("pst", parse(R"({"name":"A","active":true})"), 0),
            "pst_legacy_b55cd51d4bf95ff0a6bf8481");
  const std::string id = new_phone_shop_id("psq");
  EXPECT_TRUE(id.starts_with("psq_"));
  EXPECT_EQ(id.size() - id.rfind('_') - 1, 16u);
  EXPECT_NE(id, new_phone_shop_id("psq"));
}

TEST(ShopPaperFields, AuditCompactionAndPages) {
  EXPECT_EQ(text_of_value(compact_audit_json(parse(
                R"({"a":[1,2,3,4,5,6,7,8,9],"b":[1,2,3,4,5,6,7,8],"Pricing":1,"nested":{"x_base64":"QQ==",
                    "list":[{"photo":1},{"ok":[[1,2,3,4,5,6,7,8,9,10]]}]},"TOKEN":"t","blobRef":"r"})"))),
            R"({"Pricing":"[redacted]","TOKEN":"[redacted]","a":{"count":9,"items":[1,2,3],"truncated":true},)"
            R"("b":[1,2,3,4,5,6,7,8],"blobRef":"[redacted]","nested":{"list":[{"photo":"[redacted]"},)"
            R"({"ok":[{"count":10,"items":[1,2,3],"truncated":true}]}],"x_base64":"[redacted]"}})");
  EXPECT_EQ(text_of_value(build_record_page({}, false)), R"({"has_more":false,"items":[],"next_cursor":null})");
  EXPECT_EQ(text_of_value(build_record_page({parse(R"({"id":"a"})")}, false)),
            R"({"has_more":false,"items":[{"id":"a"}],"next_cursor":{"before_id":"a","before_updated_at":null}})");
  EXPECT_EQ(clamp_page_limit(0), 1);
  EXPECT_EQ(clamp_page_limit(-4), 1);
  EXPECT_EQ(clamp_page_limit(1000), 200);
  EXPECT_EQ(require_trusted_actor(0, "A").error().message,
            "Invalid parameter name: a trusted actor user id and name are required");
  EXPECT_EQ(require_trusted_actor(3, " \u00a0").error().message,
            "Invalid parameter name: a trusted actor user id and name are required");
  EXPECT_EQ(require_trusted_actor(3, " Amal ")->name, "Amal");
}

TEST(ShopPaperFields, ScheduleTimes) {
  const struct {
    const char* input;
    const char* normalized;  // empty: refused with the ISO text
  } cases[] = {
      {"2026-03-01T10:00:00Z", "2026-03-01T10:00:00.000Z"},
      {"2026-03-01t10:00:00+02:00", "2026-03-01T08:00:00.000Z"},
      {"2026-03-01 11:00:00+01:00", "2026-03-01T10:00:00.000Z"},
      {"2026-03-01 10:00:00", "2026-03-01T10:00:00.000Z"},
      {"2026-03-01T10:00:00.5", "2026-03-01T10:00:00.500Z"},
      {"2026-03-01T10:00:00.123456Z", "2026-03-01T10:00:00.123Z"},
      {" 2026-03-01T10:00:00 ", "2026-03-01T10:00:00.000Z"},
      {"01/03/2026 10:00", ""},
      {"2026-03-01 10:00:00.5", ""},
      {"2026-02-30T10:00:00", ""},
  };
  for (const auto& c : cases) {
    auto normalized = normalize_scheduled_at(c.input);
    if (*c.normalized) {
      EXPECT_EQ(normalized.value_or("<refused>"), c.normalized) << c.input;
    } else {
      EXPECT_EQ(normalized.error().message,
                "Invalid parameter name: scheduled_at must be an ISO-8601 timestamp (e.g. 2026-03-01T10:00:00Z)")
          << c.input;
    }
  }
  EXPECT_EQ(normalize_scheduled_at("  ").error().message, "Invalid parameter name: scheduled_at is required");
}

TEST(ShopPaperFields, ActiveHtmlAndFileNames) {
  const struct {
    const char* html;
    bool active;
  } html_cases[] = {
      {"<p>Contrat de vente</p>", false},
      {"<p>scripted words, an iframe mention, onion=3</p>", false},
      {"<SCRIPT src=x></SCRIPT>", true},
      {"<div><object data=x></object></div>", true},
      {"<embed src=x>", true},
      {"<a href='JaVaScRiPt:alert(1)'>", true},
      {"<body onload=\"x()\">", true},
      {"<svg/onload=x()>", true},
      {"<p data-on=\"1\" title=\"online\">", false},
      {"<a href=\"java&#x73;cript&colon;go()\">", true},
      {"<a href=\"javascript&#58go()\">", true},
      {"<a href=\"&#106;avascript:go()\">", true},
      {"<p>Prix &amp; conditions&nbsp;: 100 &#8364;</p>", false},
  };
  for (const auto& c : html_cases) EXPECT_EQ(has_active_html_content(c.html), c.active) << c.html;

  const struct {
    const char* raw;
    const char* cleaned;
    bool allowed;
  } kinds[] = {
      {"contract_cin", "contract_cin", true}, {"contractsignature", "contractsignature", true},
      {"repair_before", "repair_before", true}, {"intake2", "intake2", true},
      {"pre-photo", "prephoto", true},         {"Intake", "Intake", false},
      {"pickup_signature", "pickup_signature", false}, {"photo", "photo", false},
  };
  for (const auto& k : kinds) {
    EXPECT_EQ(keep_kind_chars(k.raw), k.cleaned);
    EXPECT_EQ(is_allowed_blob_kind(keep_kind_chars(k.raw)), k.allowed) << k.raw;
  }
  EXPECT_EQ(keep_extension_chars(".J-P_G"), "JPG");
  EXPECT_EQ(keep_extension_chars("abcdefghij"), "abcdefgh");
  EXPECT_TRUE(is_allowed_blob_extension("WebP"));
  EXPECT_FALSE(is_allowed_blob_extension("gif"));
}

class ShopPaperRecordsTest : public ShopPaperTest {};

TEST_F(ShopPaperRecordsTest, LoadersConvertColumnsAndReportTheFirstBadOne) {
  exec("INSERT INTO service_orders (ticket_number, customer_name, item_name, received_at) VALUES (1,'C','p','t')");
  exec("INSERT INTO phone_shop_repair_extras (id, service_order_id, commission_pct, insurance_json, created_at, "
       "updated_at, created_by_id, created_by_name, updated_by_id, updated_by_name) VALUES ('psr_1', '1', 15, '', "
       "'t', 't', '1', 'A', '1', 'A')");
  auto g = guard();
  auto extras = load_phone_shop_repair_extras(*g, "1");
  ASSERT_TRUE(extras && *extras);
  const std::string text = text_of_value(**extras);
  EXPECT_TRUE(text.starts_with(R"({"appointment":null,"backup_checklist":null,"commission_pct":15.0,)")) << text;
  EXPECT_TRUE(text.ends_with(R"("warranty_labor_days":null,"warranty_parts_days":null})")) << text;
  EXPECT_TRUE((*extras)->get("insurance")->is_null());
  EXPECT_FALSE(*load_phone_shop_repair_extras(*g, "2"));

  const struct {
    const char* set;
    const char* message;
  } corrupt[] = {
      {"insurance_json='[1]'", ""},
      {"diagnostics_json='{}', spare_parts_json='x'", "Invalid parameter name: diagnostics_json must be a JSON array"},
      {"diagnostics_json='', spare_parts_json='x'", "Invalid parameter name: diagnostics_json is corrupt JSON: "},
      {"diagnostics_json='[]', spare_parts_json='x'", "Invalid parameter name: spare_parts_json is corrupt JSON: "},
      {"diagnostics_json='[]', spare_parts_json='[]', insurance_json='{'", "Invalid parameter name: insurance_json is corrupt JSON: "},
  };
  for (const auto& c : corrupt) {
    ASSERT_TRUE(db::conn_execute_batch(*g, std::string("UPDATE phone_shop_repair_extras SET ") + c.set));
    auto loaded = load_phone_shop_repair_extras(*g, "1");
    if (*c.message) {
      ASSERT_FALSE(loaded) << c.set;
      EXPECT_TRUE(loaded.error().message.starts_with(c.message)) << loaded.error().message;
    } else {
      ASSERT_TRUE(loaded) << loaded.error().message;
    }
  }
  // A value of the wrong kind is the database's column-type failure.
  ASSERT_TRUE(db::conn_execute_batch(
      *g, "INSERT INTO phone_shop_contracts (id, phone_register_id, language, contract_html, signed_at, created_at, "
          "updated_at, created_by_id, created_by_name, updated_by_id, updated_by_name) VALUES "
          "('c1', 1, 'en', 'x', 's', 't', 't', '1', 'A', '1', 'A')"));
  auto contract = load_phone_shop_contract(*g, "c1");
  ASSERT_TRUE(contract && *contract);
  EXPECT_TRUE(text_of_value(**contract).starts_with(R"({"archive_reason":null,)"));
  EXPECT_TRUE(text_of_value(**contract).ends_with(R"("voided_by_name":null})"));
  ASSERT_TRUE(db::conn_execute_batch(*g, "UPDATE phone_shop_contracts SET phone_register_id='seven'"));
  EXPECT_TRUE(load_phone_shop_contract(*g, "c1").error().message.starts_with("Invalid column type"));

  // Loaners of older rows answer their deposit defaults; flags and reals convert.
  ASSERT_TRUE(db::conn_execute_batch(
      *g, "INSERT INTO phone_shop_loaners (id, device_label, in_use, late_fee_per_day, created_at, updated_at, "
          "created_by_id, created_by_name, updated_by_id, updated_by_name) VALUES ('l1', 'L', 1, 5, 't', 't', '1', "
          "'A', '1', 'A')"));
  auto loaner = load_phone_shop_loaner(*g, "l1");
  ASSERT_TRUE(loaner && *loaner);
  EXPECT_EQ(text_of_value(*(*loaner)->get("in_use")), "true");
  EXPECT_EQ(text_of_value(*(*loaner)->get("deposit_status")), "\"none\"");
  EXPECT_EQ((*loaner)->get("late_fee_per_day")->get_f64(), 5.0);

  ASSERT_TRUE(db::conn_execute_batch(*g, "UPDATE phone_shop_contracts SET phone_register_id=1, contract_version=3"));
  EXPECT_EQ(*next_phone_shop_contract_version(*g, 1), 4);
  EXPECT_EQ(*next_phone_shop_contract_version(*g, 99), 1);
}

TEST_F(ShopPaperRecordsTest, OlderTablesGetTheLaterColumnsAndTheImportStateIsReported) {
  sign_in("Amal", "admin");
  auto status = call_ok("phone_shop_migration_status", "{}");
  EXPECT_EQ(text_at(status, "status"), "complete");
  EXPECT_EQ(text_at(status, "migration_id"), "phone-shop-records-normalized-v1");

  // A contract table of the first form, holding a row, before the void and archive columns existed.
  exec("DROP TABLE phone_shop_contracts; CREATE TABLE phone_shop_contracts (id TEXT PRIMARY KEY, "
       "phone_register_id INTEGER NOT NULL, language TEXT NOT NULL, contract_html TEXT NOT NULL, "
       "seller_signature_ref TEXT, shop_signature_ref TEXT, cin_front_photo_ref TEXT, cin_back_photo_ref TEXT, "
       "device_photo_ref TEXT, imei_verified_at TEXT, signed_at TEXT NOT NULL, contract_version INTEGER NOT NULL "
       "DEFAULT 1, version INTEGER NOT NULL DEFAULT 1, created_at TEXT NOT NULL, updated_at TEXT NOT NULL, "
       "created_by_id TEXT NOT NULL, created_by_name TEXT NOT NULL, updated_by_id TEXT NOT NULL, "
       "updated_by_name TEXT NOT NULL);"
       "INSERT INTO phone_shop_contracts (id, phone_register_id, language, contract_html, signed_at, created_at, "
       "updated_at, created_by_id, created_by_name, updated_by_id, updated_by_name) VALUES ('old', 3, 'en', 'x', "
       "'s', 't', 't', '1', 'A', '1', 'A')");
  for (int run = 0; run < 2; ++run) {
    auto g = guard();
    auto migrated = phone::migrate_phone_shop_records(*g);
    ASSERT_TRUE(migrated) << migrated.error().message;
  }
  auto old = call_ok("phone_shop_contracts_list_by_phone", R"({"phoneRegisterId":3})");
  ASSERT_EQ(old.as_array().size(), 1u);
  EXPECT_TRUE(old.as_array()[0].get("archived_by_name")->is_null());
  EXPECT_EQ(int_at(call_ok("phone_shop_contract_archive", R"({"contractId":"old","reason":"r","expectedVersion":1})"),
                   "version"),
            2);
}

TEST_F(ShopPaperRecordsTest, AppointmentSlotEdges) {
  exec("INSERT INTO phone_shop_appointments (id, scheduled_at, type, status, created_at, updated_at, created_by_id, "
       "created_by_name, updated_by_id, updated_by_name) VALUES "
       "('psa_a', '2026-03-01T10:00:00.000Z', 'pickup', 'scheduled', 't', 't', '1', 'A', '1', 'A'),"
       "('psa_b', 'not a time', 'pickup', 'scheduled', 't', 't', '1', 'A', '1', 'A'),"
       "('psa_c', '2026-03-01T12:00:00.000Z', 'pickup', 'completed', 't', 't', '1', 'A', '1', 'A')");
  auto g = guard();
  const struct {
    const char* at;
    const char* status;
    std::optional<std::string> own;
    bool clashes;
  } cases[] = {
      {"2026-03-01T10:29:59Z", "scheduled", std::nullopt, true},
      {"2026-03-01T09:30:01Z", "scheduled", std::nullopt, true},
      {"2026-03-01T10:30:00Z", "scheduled", std::nullopt, false},
      {"2026-03-01T09:30:00Z", "scheduled", std::nullopt, false},
      {"2026-03-01T10:00:00Z", "completed", std::nullopt, false},
      {"2026-03-01T10:00:00Z", "scheduled", std::string("psa_a"), false},
      {"2026-03-01T12:00:00Z", "scheduled", std::nullopt, false},
  };
  for (const auto& c : cases) {
    auto checked = check_appointment_clash(*g, c.own, c.at, c.status);
    if (c.clashes) {
      ASSERT_FALSE(checked) << c.at;
      EXPECT_EQ(checked.error().message,
                "Invalid parameter name: appointment collides with scheduled slot psa_a (within 30 minutes)");
    } else {
      EXPECT_TRUE(checked) << c.at << ": " << checked.error().message;
    }
  }
}

}  // namespace
}  // namespace pos::test
