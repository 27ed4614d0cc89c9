// The compact writer: real-number forms, string escaping, key order.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "json/json.hpp"

using pos::json::json_value_to_text;
using pos::json::Value;

namespace {

TEST(JsonWriter, RealsUseTheShortestDigitsInTheSystemForm) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.0, "1.0"},
      {100.0, "100.0"},
      {12.34, "12.34"},
      {0.5, "0.5"},
      {-2.75, "-2.75"},
      {0.1 + 0.2, "0.30000000000000004"},
      {0.00001, "0.00001"},
      {0.000001, "1e-6"},
      {1.5e-7, "1.5e-7"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e+16"},
      {2.5e20, "2.5e+20"},
      {123456.789, "123456.789"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(json_value_to_text(Value(c.value)), c.text) << c.text;
  EXPECT_EQ(pos::json::to_text(0.1f), "0.1");
  EXPECT_EQ(pos::json::to_text(16777216.0f), "16777216.0");
}

TEST(JsonWriter, StringsEscapeOnlyWhatJsonRequires) {
  std::string text = "\"\\\t\xC3\xA9/\x7F\x01\x1F\b\f\n\r";
  EXPECT_EQ(json_value_to_text(Value(text)), "\"\\\"\\\\\\t\xC3\xA9/\x7F\\u0001\\u001f\\b\\f\\n\\r\"");
}

TEST(JsonWriter, ObjectsComeOutInKeyByteOrder) {
  Value v = Value::object({{"b", 1}, {"a", Value::array({true, nullptr, "x"})}, {"Z", -3}, {"a_b", 2.5}});
  EXPECT_EQ(json_value_to_text(v), R"({"Z":-3,"a":[true,null,"x"],"a_b":2.5,"b":1})");
}

TEST(JsonWriter, OptionalResultsAndBuilders) {
  using namespace pos::json;
  EXPECT_EQ(json_text_from_opt_value(std::nullopt), "null");
  EXPECT_EQ(json_text_from_opt_string(std::nullopt), "null");
  EXPECT_EQ(json_text_from_opt_string(std::string("a\"")), R"("a\"")");
  EXPECT_TRUE(json_value_from_opt_str(std::nullopt).is_null());
  EXPECT_EQ(json_value_from_opt_str(std::string()), Value(""));
  EXPECT_EQ(json_value_to_text(json_value_from_map({{"b", Value(1)}, {"a", Value(2)}})), R"({"a":2,"b":1})");
}

TEST(JsonWriter, ParsedTextRoundTripsByteForByte) {
  const char* texts[] = {
      R"({"a":[1,-2,3.25,1e+16,1.5e-7,0.00001],"b":{"c":null,"d":true},"e":"\u0001\"\\"})",
      R"([[],{},"",0,-0.0,18446744073709551615,-9223372036854775808])",
  };
  for (const char* text : texts) {
    auto v = pos::json::parse_json_value_text(text);
    ASSERT_TRUE(v) << v.error().message;
    EXPECT_EQ(json_value_to_text(*v), text);
  }
}

}  // namespace
