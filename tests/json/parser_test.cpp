// The text parser: every accepted form round-trips through the writer, every
// refused form gives its exact text and position.
#include <gtest/gtest.h>

#include <string>

#include "json/json.hpp"

using pos::json::parse_json_value_text;
using pos::json::Value;

namespace {

// Parses text; answers the compact form of the value or the failure text.
std::string outcome(std::string_view text) {
  auto parsed = parse_json_value_text(text);
  if (!parsed) return "ERR " + parsed.error().message;
  return pos::json::json_value_to_text(*parsed);
}

struct Case {
  std::string input;
  std::string expected;
};

TEST(JsonParser, AcceptsStrictJsonAndNormalisesIt) {
  const Case cases[] = {
      {"null", "null"},
      {" \t\r\n true \n", "true"},
      {"false", "false"},
      {"0", "0"},
      {"-0", "-0.0"},
      {"-0.0", "-0.0"},
      {"1E2", "100.0"},
      {"1.5e-7", "1.5e-7"},
      {"18446744073709551615", "18446744073709551615"},
      {"18446744073709551616", "1.8446744073709552e+19"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"-9223372036854775809", "-9.223372036854776e+18"},
      {"1e-400", "0.0"},
      {"100000000000000000000", "1e+20"},
      {R"("a\"b\\c\/d\b\f\n\r\t")", R"("a\"b\\c/d\b\f\n\r\t")"},
      {R"("\u00e9\u0041")", "\"\xC3\xA9" "A\""},
      {R"("\uD83D\uDE00")", "\"\xF0\x9F\x98\x80\""},
      {R"("\u0000")", R"("\u0000")"},
      {"\"\xC3\xA9\xE2\x82\xAC\"", "\"\xC3\xA9\xE2\x82\xAC\""},
      {R"({"b":1,"a":2,"b":3})", R"({"a":2,"b":3})"},
      {R"({"b":{"z":[],"y":{}},"A":[1,-2,3.5]})", R"({"A":[1,-2,3.5],"b":{"y":{},"z":[]}})"},
      {"[ 1 , [ ] , { } ]", "[1,[],{}]"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(c.input), c.expected) << c.input;
}

TEST(JsonParser, RefusesWithExactTextAndPosition) {
  const Case cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   ", "EOF while parsing a value at line 1 column 3"},
      {"{} x", "trailing characters at line 1 column 4"},
      {"[1,2,]", "trailing comma at line 1 column 6"},
      {R"({"a":1,})", "trailing comma at line 1 column 8"},
      {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {R"({"a" 1})", "expected `:` at line 1 column 6"},
      {R"({"a":1 "b":2})", "expected `,` or `}` at line 1 column 8"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {R"({"a":1,2:3})", "key must be a string at line 1 column 8"},
      {"[", "EOF while parsing a list at line 1 column 1"},
      {"[1,", "EOF while parsing a value at line 1 column 3"},
      {"{", "EOF while parsing an object at line 1 column 1"},
      {R"({"a")", "EOF while parsing an object at line 1 column 4"},
      {"\"abc", "EOF while parsing a string at line 1 column 4"},
      {"tru", "EOF while parsing a value at line 1 column 3"},
      {"trux", "expected ident at line 1 column 4"},
      {"True", "expected value at line 1 column 1"},
      {"NaN", "expected value at line 1 column 1"},
      {"'a'", "expected value at line 1 column 1"},
      {"01", "invalid number at line 1 column 2"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"-a", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1.e5", "invalid number at line 1 column 3"},
      {"1e", "EOF while parsing a value at line 1 column 2"},
      {"1e+x", "invalid number at line 1 column 4"},
      {"1e400", "number out of range at line 1 column 5"},
      {"-1.5e309", "number out of range at line 1 column 8"},
      {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {R"("\x")", "invalid escape at line 1 column 3"},
      {R"("\u12G4")", "invalid escape at line 1 column 7"},
      {R"("\u12)", "EOF while parsing a string at line 1 column 5"},
      {R"("\uDC00")", "lone leading surrogate in hex escape at line 1 column 7"},
      {R"("\uD800")", "unexpected end of hex escape at line 1 column 8"},
      {R"("\uD800\n")", "unexpected end of hex escape at line 1 column 9"},
      {R"("\uD800\u0041")", "lone leading surrogate in hex escape at line 1 column 13"},
      {"\"\xFF\"", "invalid unicode code point at line 1 column 3"},
      {"\"\xED\xA0\x80\"", "invalid unicode code point at line 1 column 5"},
      {"[\n1,\n  x]", "expected value at line 3 column 3"},
      {"{\"a\":1}\n\n  }", "trailing characters at line 3 column 3"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(c.input), "ERR " + c.expected) << c.input;
}

TEST(JsonParser, NestingStopsAtTheLimit) {
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_EQ(outcome(nested(127)), nested(127));
  EXPECT_EQ(outcome(nested(128)), "ERR recursion limit exceeded at line 1 column 128");
  std::string objects;
  for (int i = 0; i < 128; ++i) objects += "{\"a\":";
  EXPECT_EQ(outcome(objects), "ERR recursion limit exceeded at line 1 column 636");
}

TEST(JsonParser, NumbersKeepTheirKind) {
  struct KindCase {
    const char* text;
    Value::Kind kind;
  };
  const KindCase cases[] = {
      {"5", Value::Kind::UInt},       {"-5", Value::Kind::Int},  {"5.0", Value::Kind::Real},
      {"-0", Value::Kind::Real},      {"1e2", Value::Kind::Real}, {"18446744073709551616", Value::Kind::Real},
      {"-9223372036854775808", Value::Kind::Int},
  };
  for (const auto& c : cases) {
    auto v = parse_json_value_text(c.text);
    ASSERT_TRUE(v) << c.text;
    EXPECT_EQ(v->kind(), c.kind) << c.text;
  }
}

TEST(JsonParser, WholeTextHelpers) {
  using namespace pos::json;
  EXPECT_EQ(*parse_json_bool("true"), true);
  EXPECT_EQ(*parse_json_bool("  false  "), false);
  EXPECT_EQ(parse_json_bool("True").error().message, "expected value at line 1 column 1");
  EXPECT_EQ(parse_json_bool("1").error().message, "invalid type: integer `1`, expected a boolean at line 1 column 1");
  EXPECT_EQ(parse_json_bool("true x").error().message, "trailing characters at line 1 column 6");
  EXPECT_EQ(parse_json_value_list("{}").error().message, "invalid type: map, expected a sequence at line 1 column 1");
  EXPECT_EQ(parse_json_string_list("[1]").error().message,
            "invalid type: integer `1`, expected a string at line 1 column 2");
  EXPECT_EQ(parse_json_string_list(R"(["a", "b"])")->size(), 2u);
  EXPECT_EQ(*parse_json_int_list("[1,-2]"), (std::vector<std::int64_t>{1, -2}));
  EXPECT_EQ(parse_json_int_list("[1,2.0]").error().message,
            "invalid type: floating point `2.0`, expected i64 at line 1 column 6");
  auto maps = parse_json_map_list(R"([{"a":1},{}])");
  ASSERT_TRUE(maps);
  EXPECT_EQ(maps->size(), 2u);
  const std::uint8_t bytes[] = {'"', 0xC3, 0x28, '"'};
  EXPECT_EQ(parse_json_value_bytes(bytes).error().message, "invalid unicode code point at line 1 column 4");
}

}  // namespace
