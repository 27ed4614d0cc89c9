#include <gtest/gtest.h>

#include <string>

#include "app/keyboard_config.hpp"
#include "phone/security/companion_manifest.hpp"
#include "servers/request_records.hpp"
#include "terminal/request_records.hpp"

namespace pos {
namespace {

template <class T>
std::string refusal(const Result<T>& read) {
  return read ? std::string("read") : read.error().message;
}

TEST(RequestRecords, RefusalsNameTheFirstFaultInTableOrder) {
  // Each row: what the reader says to a text, and how that must begin.
  const std::pair<std::string, std::string> cases[] = {
      {refusal(servers::read_advance_item_request("{}")), "missing field `item_id`"},
      {refusal(servers::read_advance_item_request(R"({"new_status":"ready"})")), "missing field `item_id`"},
      {refusal(servers::read_advance_item_request(R"({"item_id":"12","new_status":"ready"})")),
       "invalid type: string \"12\", expected i64"},
      {refusal(servers::read_advance_item_request(R"([7])")),
       "invalid length 1, expected struct AdvanceItemRequest with 2 elements"},
      {refusal(terminal::read_connect_request(R"({"terminal_name":"Till 2"})")), "missing field `version`"},
      {refusal(terminal::read_connect_request(R"({"terminal_name":null,"version":"2.0.0"})")),
       "invalid type: null, expected a string"},
      {refusal(servers::read_submit_signature_request(R"({"signature":null})")), "invalid type: null, expected a string"},
      {refusal(servers::read_submit_signature_request(R"({"captures":"x"})")),
       "invalid type: string \"x\", expected a sequence"},
      {refusal(servers::read_submit_signature_request(R"({} x)")), "trailing characters"},
      {refusal(phone::read_apk_manifest(R"({"apk_sha256":"a","cert_sha256":"b","package_id":"c","version_name":"d"})")),
       "missing field `apk_file`"},
      {refusal(phone::read_apk_manifest(R"(["a","b","c","d"])")),
       "invalid length 4, expected struct ApkManifest with 5 elements"},
  };
  for (const auto& [got, expected] : cases) EXPECT_TRUE(got.starts_with(expected)) << got << " / " << expected;
}

TEST(RequestRecords, ReadsWhatTheClientsSend) {
  EXPECT_EQ(servers::read_advance_item_request(R"({"new_status":"ready","item_id":42,"extra":1} )").value(),
            (servers::AdvanceItemRequest{42, "ready"}));
  EXPECT_EQ(servers::read_advance_item_request(R"([42,"pending"])").value(),
            (servers::AdvanceItemRequest{42, "pending"}));
  EXPECT_EQ(terminal::read_connect_request(R"x({"terminal_name":"Web Scanner (Firefox)","version":"2.0.0"})x").value(),
            (terminal::ConnectRequest{"Web Scanner (Firefox)", "2.0.0"}));
  // Neither signing key is required, in either form.
  EXPECT_EQ(servers::read_submit_signature_request("{}").value(), servers::SubmitSignatureRequest{});
  EXPECT_EQ(servers::read_submit_signature_request(R"({"captures":[]})").value(), servers::SubmitSignatureRequest{});
  EXPECT_EQ(servers::read_submit_signature_request("[]").value(), servers::SubmitSignatureRequest{});
  EXPECT_EQ(servers::read_submit_signature_request(R"(["data:image/png;base64,AA"])").value().signature,
            "data:image/png;base64,AA");
  EXPECT_EQ(servers::read_submit_signature_request(R"(["", ["a","b"]])").value().captures,
            (std::vector<std::string>{"a", "b"}));
  // A blank APK file name reads; the install refuses it later.
  EXPECT_EQ(phone::read_apk_manifest(R"(["a","b","com.brantel.security","1.4.0","  "])").value().apk_file, "  ");
}

TEST(RequestRecords, TheWorkstationConfigurationKeepsItsFormAndDefaults) {
  const app::Config defaults;
  EXPECT_EQ(json::to_text(defaults),
            R"({"suffix":"ENTER","prefix":"","typing_delay":10,"sound_enabled":true,"start_minimized":false,"auto_start":false})");
  EXPECT_TRUE(refusal(json::from_text<app::Config>(
                          R"({"suffix":"ENTER","prefix":"","typing_delay":10,"sound_enabled":true,"start_minimized":false})"))
                  .starts_with("missing field `auto_start`"));
  for (const char* delay : {"-1", "10.5"}) {
    const std::string text = std::string(R"({"suffix":"","prefix":"","typing_delay":)") + delay +
                             R"(,"sound_enabled":true,"start_minimized":false,"auto_start":false})";
    EXPECT_FALSE(json::from_text<app::Config>(text)) << delay;
  }
}

}  // namespace
}  // namespace pos
