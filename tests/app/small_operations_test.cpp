// The small list, map and text operations that features call mid-work, and
// the readers of two command arguments and of the bot's phone search rows.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/assistant_and_bot_arguments.hpp"
#include "app/small_operations.hpp"
#include "db/database.hpp"
#include "db/statement.hpp"
#include "json/json.hpp"
#include "support/temp_dir.hpp"

namespace pos::app {
namespace {

using StringMap = std::map<std::string, std::string>;

TEST(SmallOperations, UserNamesByIdSkipsAccountsWithoutId) {
  std::vector<accounts::User> users(3);
  users[0].id = 4;
  users[0].name = "Amal";
  users[1].name = "not saved yet";
  users[2].id = 9;
  users[2].name = "Yacine";
  EXPECT_EQ(user_names_by_id(users), (std::map<std::int64_t, std::string>{{4, "Amal"}, {9, "Yacine"}}));
}

TEST(SmallOperations, ComponentSerialsKeepOnlyKnownKeysWithText) {
  const StringMap answer = {
      {"RearCameraSerialNumber", " ABC "},        // kept unchanged, blanks included
      {"FrontCameraSerialNumber", "   "},         // blank: dropped
      {"LCDSerialNumber", "\u00a0\u2003"},        // Unicode blanks only: dropped
      {"rearcameraserialnumber", "DEF"},          // wrong case: dropped
      {"SerialNumber", "F2LXXXX"},                // not a component: dropped
      {"RearFacingSuperWideCameraModuleSerialNumber", "W1"},
  };
  EXPECT_EQ(keep_component_serials(answer),
            (StringMap{{"RearCameraSerialNumber", " ABC "}, {"RearFacingSuperWideCameraModuleSerialNumber", "W1"}}));
  EXPECT_EQ(component_serial_keys().size(), 12u);
}

TEST(SmallOperations, RequestedKeysKeepOnlyAskedKeysWithText) {
  const StringMap answer = {{"BatteryCycleCount", "312"}, {"ModelNumber", " "}, {"Other", "x"}};
  const std::vector<std::string> requested = {"BatteryCycleCount", "ModelNumber", "Missing"};
  EXPECT_EQ(keep_requested_keys(answer, requested), (StringMap{{"BatteryCycleCount", "312"}}));
  EXPECT_TRUE(keep_requested_keys(answer, {}).empty());
}

TEST(SmallOperations, NonblankLines) {
  struct Case {
    const char* name;
    std::string output;
    std::size_t skip;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"heading skipped, crlf", "SerialNumber\r\n\r\n  ABC123  \r\n", 1, {"ABC123"}},
      {"only a heading", "SerialNumber\r\n", 1, {}},
      {"blank line still counts as skipped", "\nheading\nX1\n", 1, {"heading", "X1"}},
      {"no skip, order kept", "b\n\n a\t\nc", 0, {"b", "a", "c"}},
      {"skip past the end", "a\nb\n", 5, {}},
      {"empty output", "", 0, {}},
      {"lone carriage returns trimmed", "u1\r\n\r\n\r", 0, {"u1"}},
  };
  for (const auto& c : cases) EXPECT_EQ(nonblank_lines(c.output, c.skip), c.lines) << c.name;
}

TEST(SmallOperations, CaptureLabelsClippedByCountAndCharacters) {
  std::vector<std::string> eight;
  for (int i = 1; i <= 8; ++i) eight.push_back("label " + std::to_string(i));
  const auto clipped = clip_capture_labels(eight);
  ASSERT_EQ(clipped.size(), 6u);
  EXPECT_EQ(clipped.back(), "label 6");

  std::string accented;
  for (int i = 0; i < 100; ++i) accented += "é";  // two bytes each
  const std::vector<std::string> one = {accented, "short"};
  const auto cut = clip_capture_labels(one);
  ASSERT_EQ(cut.size(), 2u);
  EXPECT_EQ(cut[0].size(), 160u);  // 80 whole characters, none split
  EXPECT_EQ(cut[0], accented.substr(0, 160));
  EXPECT_EQ(cut[1], "short");
}

TEST(SmallOperations, ConnectedTerminalListFollowsRegistryOrder) {
  const std::vector<std::pair<std::string, ConnectedTerminal>> registry = {
      {"t-2", {"Till 2", "192.0.2.7", "2026-01-02T08:00:00Z", "2026-01-02T09:00:00Z"}},
      {"t-1", {"Till 1", "192.0.2.5", "2026-01-02T07:00:00Z", "2026-01-02T09:01:00Z"}},
  };
  const auto list = connected_terminal_list(registry);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "Till 2");
  EXPECT_EQ(json::to_text(list),
            R"([{"name":"Till 2","ip":"192.0.2.7","connected_at":"2026-01-02T08:00:00Z","last_seen":"2026-01-02T09:00:00Z"},)"
            R"({"name":"Till 1","ip":"192.0.2.5","connected_at":"2026-01-02T07:00:00Z","last_seen":"2026-01-02T09:01:00Z"}])");
}

// --- command arguments -------------------------------------------------------

Result<SkillsDocument> document_from(const std::string& body) {
  auto value = json::parse_json_value_text(body);
  EXPECT_TRUE(value) << body;
  return read_skills_document_argument("save_ai_skills_document", json::CommandArgs{&*value});
}

TEST(CommandArguments, SkillsDocumentFromObjectOrArray) {
  const auto from_object = document_from(
      R"({"document":{"version":2,"disabledBuiltinIds":["stock"],"custom":[)"
      R"({"id":"s1","name":"N","description":"D","instructions":"I","enabled":true,"builtin":false}]}})");
  ASSERT_TRUE(from_object) << from_object.error().message;
  EXPECT_EQ(from_object->version, 2u);
  EXPECT_EQ(from_object->disabled_builtin_ids, std::vector<std::string>{"stock"});
  ASSERT_EQ(from_object->custom.size(), 1u);
  EXPECT_TRUE(from_object->custom[0].capabilities.empty());

  const auto from_array = document_from(R"({"document":[2,["stock"],[["s1","N","D","I",true,false]]]})");
  ASSERT_TRUE(from_array) << from_array.error().message;
  EXPECT_EQ(*from_array, *from_object);

  const auto empty = document_from(R"({"document":{}})");
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, SkillsDocument{});
}

TEST(CommandArguments, SkillsDocumentRefusals) {
  struct Case {
    const char* body;
    const char* reason;
  };
  const Case cases[] = {
      {R"({"document":"x"})", "invalid type: string \"x\", expected struct SkillsDocument"},
      {R"({"document":{"version":-1}})", "invalid value: integer `-1`, expected u32"},
      {R"({"document":{"custom":null}})", "invalid type: null, expected a sequence"},
      {R"({"document":{"custom":[{"id":"s"}]}})", "missing field `name`"},
      {R"({"other":1})", "command save_ai_skills_document missing required key document"},
  };
  for (const auto& c : cases) {
    auto document = document_from(c.body);
    ASSERT_FALSE(document) << c.body;
    EXPECT_EQ(document.error().message,
              std::string("invalid args `document` for command `save_ai_skills_document`: ") + c.reason);
  }
}

}  // namespace
}  // namespace pos::app
