// The command-argument reader: every refusal is wrapped in the bridge's text.
#include <gtest/gtest.h>

#include "json/args.hpp"

namespace {

struct Range {
  std::string start_date;
  std::optional<std::int64_t> limit;
};
POS_RECORD(Range, "Range", field("start_date", &Range::start_date, required),
           field("limit", &Range::limit, optional));

using pos::json::CommandArgs;
using pos::json::read_arg;
using pos::json::Value;

TEST(CommandArgs, RefusalsNameTheKeyAndTheCommand) {
  auto body = pos::json::parse_json_value_text(R"({"config":null,"range":{"start_date":1},"pageSize":5,"flag":true})");
  ASSERT_TRUE(body);
  CommandArgs args{&*body};

  EXPECT_EQ(read_arg<bool>("wc_list_orders", args, "params").error().message,
            "invalid args `params` for command `wc_list_orders`: command wc_list_orders missing required key params");
  EXPECT_EQ(read_arg<bool>("save_backup_config", args, "config").error().message,
            "invalid args `config` for command `save_backup_config`: invalid type: null, expected a boolean");
  EXPECT_EQ(read_arg<Range>("report", args, "range").error().message,
            "invalid args `range` for command `report`: invalid type: integer `1`, expected a string");
  EXPECT_EQ(read_arg<bool>("x", args, "").error().message,
            "invalid args `` for command `x`: command x has an argument with no name with a non-optional value");
  EXPECT_EQ(read_arg<std::int64_t>("get_products_page", args, "pageSize").value(), 5);
  EXPECT_EQ(read_arg<std::string>("get_products_page", args, "pageSize").error().message,
            "invalid args `pageSize` for command `get_products_page`: invalid type: integer `5`, expected a string");

  CommandArgs bytes{nullptr, true};
  EXPECT_EQ(read_arg<bool>("upload", bytes, "file").error().message,
            "invalid args `file` for command `upload`: command upload expected a value for key file but the IPC "
            "call used a bytes payload");
}

TEST(CommandArgs, OptionalArgumentsReadAbsentAndNullAsNone) {
  auto body = pos::json::parse_json_value_text(R"({"config":null,"flag":true})");
  ASSERT_TRUE(body);
  CommandArgs args{&*body};
  EXPECT_EQ(read_arg<std::optional<bool>>("c", args, "missing").value(), std::nullopt);
  EXPECT_EQ(read_arg<std::optional<bool>>("c", args, "config").value(), std::nullopt);
  EXPECT_EQ(read_arg<std::optional<bool>>("c", args, "flag").value(), true);
}

}  // namespace
