#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "phone/security/report_validation.hpp"
#include "phone_security/security_scan_fixture.hpp"

namespace pos::phone {
namespace {

using test::kSessionToken;

const std::string kSerial = "R58M12ABC";

struct Outcome {
  std::string code;  // "" when accepted
  int status = 0;
  std::string document;
};

Outcome check(const std::string& body, std::optional<std::string> header = kSessionToken, bool used = false,
              bool loopback = true) {
  std::optional<std::string_view> header_view;
  if (header) header_view = *header;
  ReportCheckInput input{std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()),
                         kSessionToken,
                         kSerial,
                         header_view,
                         used,
                         loopback};
  auto verdict = validate_report_request(input);
  if (auto* rejected = std::get_if<ReportRejection>(&verdict)) {
    return {report_rejection_code(*rejected), report_rejection_status(*rejected), ""};
  }
  return {"", 200, json::json_value_to_text(std::get<json::Value>(verdict))};
}

// A valid report with one top-level or report member replaced (or removed
// when `value` is empty).
std::string with(const std::string& key, const std::string& value, bool inside_report = false) {
  auto doc = json::parse_json_value_text(test::valid_report(kSerial)).value();
  json::Object& target = inside_report ? doc.as_object().find("report")->as_object() : doc.as_object();
  if (value.empty()) {
    target.erase(key);
  } else {
    target.set(key, json::parse_json_value_text(value).value());
  }
  return json::json_value_to_text(doc);
}

TEST(ReportValidation, ChecksRunInTheirFixedOrderWithCodesAndStatuses) {
  const std::string good = test::valid_report(kSerial);
  struct Case {
    const char* what;
    std::string body;
    std::optional<std::string> header;
    bool used;
    bool loopback;
    std::string code;
    int status;
  };
  const Case cases[] = {
      {"foreign peer before anything else", "not json", std::nullopt, true, false, "non_loopback", 403},
      {"too large before the token", std::string(kReportBodyLimit + 1, ' '), std::nullopt, true, true, "oversized", 413},
      {"spent token before the header", good, std::nullopt, true, true, "token_already_used", 401},
      {"no header", good, std::nullopt, false, true, "missing_token", 401},
      {"blank header", good, std::string("   "), false, true, "missing_token", 401},
      {"wrong header before a bad body", "{", std::string("x") + kSessionToken.substr(1), false, true, "invalid_token", 401},
      {"body token differing in case", test::valid_report(kSerial, "0123456789ABCDEF0123456789abcdef"), kSessionToken,
       false, true, "invalid_token", 401},
      {"array body has no token", "[1,2]", kSessionToken, false, true, "invalid_token", 401},
      {"serial differing in case", test::valid_report("r58m12abc"), kSessionToken, false, true, "serial_mismatch", 401},
      {"schema version 1.0", with("schema_version", "1.0"), kSessionToken, false, true,
       "schema_failure:schema_version missing or < 1", 401},
      {"schema version 0", with("schema_version", "0"), kSessionToken, false, true,
       "schema_failure:schema_version missing or < 1", 401},
      {"schema version -2", with("schema_version", "-2"), kSessionToken, false, true,
       "schema_failure:schema_version missing or < 1", 401},
      {"schema version beyond 64 bits", with("schema_version", "18446744073709551615"), kSessionToken, false, true,
       "schema_failure:schema_version missing or < 1", 401},
      {"no report", with("report", ""), kSessionToken, false, true, "schema_failure:missing report", 401},
      {"report as a string", with("report", "\"x\""), kSessionToken, false, true,
       "schema_failure:report.report_id missing", 401},
      {"first missing report member", with("consent", "", true), kSessionToken, false, true,
       "schema_failure:report.consent missing", 401},
      {"findings as an object", with("findings", "{}", true), kSessionToken, false, true,
       "schema_failure:report.findings must be array", 401},
  };
  for (const auto& c : cases) {
    const Outcome out = check(c.body, c.header, c.used, c.loopback);
    EXPECT_EQ(out.code, c.code) << c.what;
    EXPECT_EQ(out.status, c.status) << c.what;
  }
}

TEST(ReportValidation, AcceptsWithinLimitsAndHandsOnTheDocumentSortedAndCompact) {
  // Surrounding blanks on the header, a null summary, version 7, a repeated
  // member (the last one counts) and unknown members are all fine.
  auto doc = json::parse_json_value_text(with("summary", "null", true)).value();
  doc.as_object().set("schema_version", json::Value(7));
  std::string body = json::json_value_to_text(doc);
  body.insert(1, R"("zeta":1,"zeta":2, )");
  const Outcome out = check(body, "  " + kSessionToken + "\t");
  ASSERT_EQ(out.code, "");
  EXPECT_EQ(out.document.find(' '), std::string::npos);
  EXPECT_NE(out.document.find(R"("summary":null)"), std::string::npos);
  EXPECT_TRUE(out.document.ends_with(R"("zeta":2})")) << out.document;
  EXPECT_TRUE(out.document.starts_with(R"({"device_serial":"R58M12ABC","extra":[1,2],"report":{"app_version")"))
      << out.document;

  // Exactly the limit passes the size check (and then fails as JSON, being
  // blanks only); an empty body is the reader's end-of-input failure.
  EXPECT_TRUE(check(std::string(kReportBodyLimit, ' ')).code.starts_with("schema_failure:"));
  EXPECT_TRUE(check("").code.starts_with("schema_failure:EOF")) << check("").code;
}

}  // namespace
}  // namespace pos::phone
