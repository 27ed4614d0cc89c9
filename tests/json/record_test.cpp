// Declared records: both reading paths, the positional form, presence rules,
// every failure text, and the writer.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "json/json.hpp"
#include "json/map_cursor.hpp"

namespace fixture {

enum class Mode { Server, Terminal };
POS_ENUM(Mode, variant(Mode::Server, "server"), variant(Mode::Terminal, "terminal"));

struct TerminalSettings {
  Mode mode = Mode::Server;
  std::string terminal_name;
  std::string server_address;
  std::uint16_t server_port = 0;
  std::string api_token;
  bool has_connected_once = false;
};
POS_RECORD(TerminalSettings, "TerminalConfig",
           field("mode", &TerminalSettings::mode, required),
           field("terminal_name", &TerminalSettings::terminal_name, required),
           field("server_address", &TerminalSettings::server_address, required),
           field("server_port", &TerminalSettings::server_port, required),
           field("api_token", &TerminalSettings::api_token, required),
           field("has_connected_once", &TerminalSettings::has_connected_once, defaulted(false)));

struct Numbers {
  std::optional<std::int64_t> i64;
  std::optional<std::int32_t> i32;
  std::optional<std::uint32_t> u32;
  std::optional<std::uint64_t> u64;
  std::optional<std::uint8_t> u8;
  std::optional<double> f64;
  std::optional<std::size_t> count;
  std::optional<bool> flag;
  std::optional<std::string> text;
};
POS_RECORD(Numbers, "Numbers",
           field("i64", &Numbers::i64, optional),
           field("i32", &Numbers::i32, optional),
           field("u32", &Numbers::u32, optional),
           field("u64", &Numbers::u64, optional),
           field("u8", &Numbers::u8, optional),
           field("f64", &Numbers::f64, optional),
           field<pos::json::OptionalCodec<pos::json::UsizeCodec>>("count", &Numbers::count, optional),
           field("flag", &Numbers::flag, optional),
           field("text", &Numbers::text, optional));

struct Line {
  std::int64_t id = 0;
  std::optional<std::string> note;
};
POS_RECORD(Line, "Line", field("id", &Line::id, required), field("note", &Line::note, optional));

struct Shapes {
  std::optional<std::vector<std::string>> tags;
  std::optional<std::map<std::string, std::int64_t>> counts;
  std::optional<std::pair<std::int64_t, std::int32_t>> cancel;
  std::optional<std::pair<std::string, std::optional<std::string>>> note;
  std::optional<std::tuple<std::string, double, std::optional<std::int64_t>>> part;
  std::optional<std::vector<Line>> lines;
  std::optional<pos::json::Value> extra;
};
POS_RECORD(Shapes, "Shapes",
           field("tags", &Shapes::tags, optional),
           field("counts", &Shapes::counts, optional),
           field("cancel", &Shapes::cancel, optional),
           field("note", &Shapes::note, optional),
           field("part", &Shapes::part, optional),
           field("lines", &Shapes::lines, optional),
           field("extra", &Shapes::extra, optional));

// Positions 2 and 4 have defaults; 3 has none.
struct Slot {
  std::int64_t a = 0;
  std::int64_t b = 0;
  std::int64_t c = 0;
  std::int64_t d = 0;
  std::string e;
};
POS_RECORD(Slot, "Slot",
           field("a", &Slot::a, required),
           field("b", &Slot::b, required),
           field("c", &Slot::c, defaulted(7)),
           field("d", &Slot::d, required),
           field("e", &Slot::e, defaulted("none")));

struct Schedule {
  bool enabled = false;
  std::uint32_t interval_hours = 0;
  std::vector<std::string> destinations;
  bool run_on_startup = false;
};
POS_RECORD(Schedule, "BackupConfig",
           field("enabled", &Schedule::enabled, defaulted(false)),
           field("intervalHours", &Schedule::interval_hours, defaulted(24)),
           field("destinations", &Schedule::destinations, default_value),
           field("runOnStartupIfOverdue", &Schedule::run_on_startup, defaulted(true)));

struct DateRange {
  std::string start_date;
  std::string end_date;
};
POS_RECORD_STRICT(DateRange, "DateRangeArguments",
                  field("start_date", &DateRange::start_date, required),
                  field("end_date", &DateRange::end_date, required));

struct Paging {
  std::optional<std::int64_t> limit;
  std::optional<std::int64_t> offset;
  std::optional<std::string> search;
};
POS_RECORD_STRICT(Paging, "ListArguments",
                  field("limit", &Paging::limit, optional),
                  field("offset", &Paging::offset, optional),
                  field("search", &Paging::search, optional));

struct Nothing {};
POS_RECORD_STRICT(Nothing, "EmptyArguments");

struct Payment {
  std::int64_t amount = 0;
  std::optional<std::string> reference;
};
POS_RECORD(Payment, "Payment",
           field("amount", &Payment::amount, required).alias("amount_cents"),
           field("reference", &Payment::reference, optional).skip_if_none());

}  // namespace fixture

namespace {

using pos::json::from_text;
using pos::json::from_value;
using pos::json::parse_json_value_text;
using pos::json::to_text;
using pos::json::Value;

Value tree(std::string_view text) {
  auto v = parse_json_value_text(text);
  EXPECT_TRUE(v) << text;
  return v ? *v : Value();
}

// Reads T from the value tree of text (the argument path); "OK" or the text.
template <class T>
std::string via_value(std::string_view text) {
  auto r = from_value<T>(tree(text));
  return r ? "OK" : r.error().message;
}

template <class T>
std::string via_text(std::string_view text) {
  auto r = from_text<T>(text);
  return r ? "OK" : r.error().message;
}

struct Case {
  const char* input;
  const char* expected;
};

constexpr const char* kGoodTerminal =
    R"({"mode":"terminal","terminal_name":"Till 2","server_address":"10.0.0.2","server_port":45459,"api_token":"t"})";

TEST(JsonRecord, TerminalSettingsFollowThePresenceAndTypeRules) {
  const Case cases[] = {
      {"{}", "missing field `mode`"},
      {R"({"mode":"Server"})", "unknown variant `Server`, expected `server` or `terminal`"},
      {R"({"mode":1})", "invalid type: integer `1`, expected string or map"},
      {R"({"mode":{}})", "invalid value: map, expected map with a single key"},
      {R"({"mode":{"server":null,"terminal":null}})", "invalid value: map, expected map with a single key"},
      {R"({"mode":{"server":1}})", "invalid type: integer `1`, expected unit"},
      {R"({"mode":{"Terminal":null}})", "unknown variant `Terminal`, expected `server` or `terminal`"},
      {R"({"Mode":"server","terminal_name":"a","server_address":"b","server_port":1,"api_token":"c"})",
       "missing field `mode`"},
      {R"({"api_token":5,"mode":"server"})", "invalid type: integer `5`, expected a string"},
      {R"({"mode":"server","terminal_name":null})", "invalid type: null, expected a string"},
      {R"({"mode":"server","server_port":65536})", "invalid value: integer `65536`, expected u16"},
      {R"({"mode":"server","server_port":-1})", "invalid value: integer `-1`, expected u16"},
      {R"({"mode":"server","server_port":8080.0})", "invalid type: floating point `8080.0`, expected u16"},
      {R"({"mode":"server","server_port":"8080"})", R"(invalid type: string "8080", expected u16)"},
      {R"({"mode":"server","has_connected_once":null})", "invalid type: null, expected a boolean"},
      {"null", "invalid type: null, expected struct TerminalConfig"},
      {"\"x\"", R"(invalid type: string "x", expected struct TerminalConfig)"},
      {R"(["server","a","b"])", "invalid length 3, expected struct TerminalConfig with 6 elements"},
      {R"(["server","a","b",1,"c"])", "OK"},
      {R"(["server","a","b",1,"c",true,7])", "invalid length 7, expected fewer elements in array"},
      {kGoodTerminal, "OK"},
  };
  for (const auto& c : cases) EXPECT_EQ(via_value<fixture::TerminalSettings>(c.input), c.expected) << c.input;

  auto settings = from_value<fixture::TerminalSettings>(tree(R"({"mode":{"terminal":null},"terminal_name":"a",
      "server_address":"b","server_port":65535,"api_token":"c"})"));
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->mode, fixture::Mode::Terminal);
  EXPECT_EQ(settings->server_port, 65535);
  EXPECT_FALSE(settings->has_connected_once);
}

TEST(JsonRecord, NumberFieldsCheckKindAndRange) {
  const Case cases[] = {
      {R"({"i64":9223372036854775807})", "OK"},
      {R"({"i64":-9223372036854775808})", "OK"},
      {R"({"i64":9223372036854775808})", "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"i64":1e20})", "invalid type: floating point `1e+20`, expected i64"},
      {R"({"i64":100000000000000000000})", "invalid type: floating point `1e+20`, expected i64"},
      {R"({"i64":12.0})", "invalid type: floating point `12.0`, expected i64"},
      {R"({"i64":1e1})", "invalid type: floating point `10.0`, expected i64"},
      {R"({"i64":-0})", "invalid type: floating point `-0.0`, expected i64"},
      {R"({"i64":"12"})", R"(invalid type: string "12", expected i64)"},
      {R"({"i64":true})", "invalid type: boolean `true`, expected i64"},
      {R"({"i64":[]})", "invalid type: sequence, expected i64"},
      {R"({"i32":2147483647})", "OK"},
      {R"({"i32":2147483648})", "invalid value: integer `2147483648`, expected i32"},
      {R"({"i32":-2147483649})", "invalid value: integer `-2147483649`, expected i32"},
      {R"({"u32":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"u32":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"u32":1.0})", "invalid type: floating point `1.0`, expected u32"},
      {R"({"u64":-1})", "invalid value: integer `-1`, expected u64"},
      {R"({"u8":256})", "invalid value: integer `256`, expected u8"},
      {R"({"f64":3})", "OK"},
      {R"({"f64":"1.5"})", R"(invalid type: string "1.5", expected f64)"},
      {R"({"f64":{}})", "invalid type: map, expected f64"},
      {R"({"count":-1})", "invalid value: integer `-1`, expected usize"},
      {R"({"flag":1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"flag":"true"})", R"(invalid type: string "true", expected a boolean)"},
      {R"({"text":5})", "invalid type: integer `5`, expected a string"},
      {R"({"text":"tab\there \"q\" back\\slash"})",
       "OK"},
  };
  for (const auto& c : cases) EXPECT_EQ(via_value<fixture::Numbers>(c.input), c.expected) << c.input;
  auto n = from_value<fixture::Numbers>(tree(R"({"f64":3,"i64":null})"));
  ASSERT_TRUE(n);
  EXPECT_EQ(n->f64, 3.0);
  EXPECT_FALSE(n->i64.has_value());
  EXPECT_FALSE(n->text.has_value());
  // A text in a failure is quoted with its special characters escaped.
  EXPECT_EQ(via_value<fixture::Numbers>(R"({"i64":"a\"b\\c\td\ne"})"),
            R"(invalid type: string "a\"b\\c\td\ne", expected i64)");
}

TEST(JsonRecord, ListsMapsAndTuples) {
  const Case cases[] = {
      {R"({"tags":[]})", "OK"},
      {R"({"tags":{}})", "invalid type: map, expected a sequence"},
      {R"({"tags":["a",2]})", "invalid type: integer `2`, expected a string"},
      {R"({"counts":[]})", "invalid type: sequence, expected a map"},
      {R"({"counts":{"a":1,"b":"x"}})", R"(invalid type: string "x", expected i64)"},
      {R"({"cancel":[1]})", "invalid length 1, expected a tuple of size 2"},
      {R"({"cancel":[]})", "invalid length 0, expected a tuple of size 2"},
      {R"({"cancel":[1,2147483648]})", "invalid value: integer `2147483648`, expected i32"},
      {R"({"cancel":[1,2,3]})", "invalid length 3, expected fewer elements in array"},
      {R"({"cancel":"x"})", R"(invalid type: string "x", expected a tuple of size 2)"},
      {R"({"note":["a",null]})", "OK"},
      {R"({"part":["screw",2.5,null]})", "OK"},
      {R"({"part":["screw",2.5]})", "invalid length 2, expected a tuple of size 3"},
      {R"({"lines":[{"id":1},[2,null]]})", "OK"},
      {R"({"lines":[{"id":1},[2,null],5]})", "invalid type: integer `5`, expected struct Line"},
      {R"({"lines":[{"id":1},[2]]})", "invalid length 1, expected struct Line with 2 elements"},
      {R"({"lines":[{"id":1},{"note":"x"}]})", "missing field `id`"},
      {R"({"extra":{"deep":[1,{"x":null}]}})", "OK"},
  };
  for (const auto& c : cases) EXPECT_EQ(via_value<fixture::Shapes>(c.input), c.expected) << c.input;
}

TEST(JsonRecord, PositionalFormTakesDefaultsOnlyAtTheEnd) {
  const Case cases[] = {
      {"[]", "invalid length 0, expected struct Slot with 5 elements"},
      {"[1,2]", "invalid length 3, expected struct Slot with 5 elements"},
      {"[1,2,3,4]", "OK"},
      {"[1,2,3,4,\"e\"]", "OK"},
      {"[1,2,3,4,\"e\",6]", "invalid length 6, expected fewer elements in array"},
      {"[1,\"x\",3,4,\"e\",6]", R"(invalid type: string "x", expected i64)"},
  };
  for (const auto& c : cases) EXPECT_EQ(via_value<fixture::Slot>(c.input), c.expected) << c.input;

  auto slot = from_value<fixture::Slot>(tree("[1,2,3,4]"));
  ASSERT_TRUE(slot);
  EXPECT_EQ(slot->e, "none");
  auto object = from_value<fixture::Slot>(tree(R"({"a":1,"b":2,"d":4})"));
  ASSERT_TRUE(object);
  EXPECT_EQ(object->c, 7);

  auto schedule = from_value<fixture::Schedule>(tree("[]"));
  ASSERT_TRUE(schedule);
  EXPECT_FALSE(schedule->enabled);
  EXPECT_EQ(schedule->interval_hours, 24u);
  EXPECT_TRUE(schedule->run_on_startup);
  auto enabled = from_value<fixture::Schedule>(tree("[true]"));
  ASSERT_TRUE(enabled);
  EXPECT_TRUE(enabled->enabled);
  EXPECT_EQ(via_value<fixture::Schedule>(R"({"enabled":null})"), "invalid type: null, expected a boolean");
}

TEST(JsonRecord, StrictRecordsRefuseUnknownKeysFirst) {
  const Case cases[] = {
      {R"({"aaa":1,"start_date":"2026-01-01"})", "unknown field `aaa`, expected `start_date` or `end_date`"},
      {R"({"start_date":5})", "invalid type: integer `5`, expected a string"},
      {R"({"start_date":"x"})", "missing field `end_date`"},
      {"null", "invalid type: null, expected struct DateRangeArguments"},
  };
  for (const auto& c : cases) EXPECT_EQ(via_value<fixture::DateRange>(c.input), c.expected) << c.input;
  EXPECT_EQ(via_value<fixture::Paging>(R"({"Limit":5})"),
            "unknown field `Limit`, expected one of `limit`, `offset`, `search`");
  EXPECT_EQ(via_value<fixture::Nothing>(R"({"x":1})"), "unknown field `x`, there are no fields");
  EXPECT_EQ(via_value<fixture::Nothing>("{}"), "OK");
}

TEST(JsonRecord, AliasesFillTheSameFieldOnce) {
  auto p = from_value<fixture::Payment>(tree(R"({"amount_cents":150})"));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->amount, 150);
  EXPECT_EQ(via_value<fixture::Payment>(R"({"amount":1,"amount_cents":2})"), "duplicate field `amount`");
}

TEST(JsonRecord, TextPathKeepsTextOrderDuplicatesAndPositions) {
  const Case cases[] = {
      {"{}", "missing field `id` at line 1 column 2"},
      {R"({"id":1,"note":"a","note":"b"})", "duplicate field `note` at line 1 column 25"},
      {R"({"note":5,"id":"x"})", "invalid type: integer `5`, expected a string at line 1 column 9"},
      {R"({"id":1} x)", "trailing characters at line 1 column 10"},
      {"[1]", "invalid length 1, expected struct Line with 2 elements at line 1 column 3"},
      {"[1,null,3]", "trailing characters at line 1 column 9"},
      {"[1,null,]", "trailing comma at line 1 column 9"},
      {"null", "invalid type: null, expected struct Line at line 1 column 4"},
      {"5", "invalid type: integer `5`, expected struct Line at line 1 column 1"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {R"({"id":1,"note":"x")", "EOF while parsing an object at line 1 column 18"},
  };
  for (const auto& c : cases) EXPECT_EQ(via_text<fixture::Line>(c.input), c.expected) << c.input;
  // The value path sorts keys, so the failing entry is another one.
  EXPECT_EQ(via_value<fixture::Line>(R"({"note":5,"id":"x"})"), R"(invalid type: string "x", expected i64)");
  EXPECT_EQ(via_text<fixture::DateRange>(R"({"start_date":"a", "zz":1})"),
            "unknown field `zz`, expected `start_date` or `end_date` at line 1 column 23");
  EXPECT_EQ(via_text<fixture::TerminalSettings>(R"({"mode":"Server"})"),
            "unknown variant `Server`, expected `server` or `terminal` at line 1 column 16");
  EXPECT_EQ(via_text<fixture::Slot>("[1,2]"), "invalid length 3, expected struct Slot with 5 elements at line 1 column 5");
  EXPECT_EQ(via_text<fixture::Slot>("[1,2,3,4,\"e\",6]"), "trailing characters at line 1 column 14");
}

TEST(JsonRecord, SkippedValuesMayNestBeyondTheLimit) {
  std::string deep = std::string(500, '[') + std::string(500, ']');
  EXPECT_EQ(via_text<fixture::Line>(R"({"zz":)" + deep + R"(,"id":1})"), "OK");
  // A kept value counts its nesting.
  std::string kept = R"({"extra":)" + deep + "}";
  EXPECT_EQ(via_text<fixture::Shapes>(kept), "recursion limit exceeded at line 1 column 136");
  // Skipping still checks syntax.
  EXPECT_EQ(via_text<fixture::Line>(R"({"zz":[1,,2],"id":1})"), "expected value at line 1 column 10");
}

TEST(JsonRecord, WriterUsesDeclarationOrderAndWritesEveryKey) {
  fixture::Slot slot{1, 2, 3, 4, "e\""};
  EXPECT_EQ(to_text(slot), R"({"a":1,"b":2,"c":3,"d":4,"e":"e\""})");
  fixture::Line line{5, std::nullopt};
  EXPECT_EQ(to_text(line), R"({"id":5,"note":null})");
  EXPECT_EQ(to_text(fixture::Payment{7, std::nullopt}), R"({"amount":7})");
  EXPECT_EQ(to_text(fixture::Payment{7, "r"}), R"({"amount":7,"reference":"r"})");
  EXPECT_EQ(to_text(std::optional<fixture::Line>()), "null");
  EXPECT_EQ(to_text(fixture::Mode::Terminal), R"("terminal")");

  fixture::Shapes shapes;
  shapes.tags = std::vector<std::string>{"b", "a"};
  shapes.cancel = std::pair<std::int64_t, std::int32_t>{9, -1};
  shapes.lines = std::vector<fixture::Line>{{1, "x"}};
  shapes.extra = Value::object({{"z", 1}, {"a", 2}});
  std::string text = to_text(shapes);
  EXPECT_EQ(text,
            R"({"tags":["b","a"],"counts":null,"cancel":[9,-1],"note":null,"part":null,)"
            R"("lines":[{"id":1,"note":"x"}],"extra":{"a":2,"z":1}})");
  // Reading back and writing again gives the same bytes.
  auto again = from_text<fixture::Shapes>(text);
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(to_text(*again), text);

  // As a value tree the keys come out sorted.
  EXPECT_EQ(pos::json::json_value_to_text(pos::json::to_value(slot)), R"({"a":1,"b":2,"c":3,"d":4,"e":"e\""})");
  EXPECT_EQ(pos::json::json_value_to_text(pos::json::to_value(line)), R"({"id":5,"note":null})");
  fixture::Numbers nan;
  nan.f64 = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(pos::json::json_value_to_text(pos::json::to_value(nan)).find(R"("f64":null)") != std::string::npos, true);
}

TEST(JsonRecord, EntryCursorForHandWrittenReaders) {
  using namespace pos::json;
  Value v = tree(R"({"b":"x","a":7})");
  MapCursor cursor(v.as_object());
  EXPECT_EQ(json_map_next_i64(cursor).error().message, "value is missing");
  EXPECT_EQ(*cursor.next_key(), "a");
  EXPECT_EQ(*json_map_next_i64(cursor), 7);
  EXPECT_EQ(cursor.end().error().message, "invalid length 2, expected fewer elements in map");
  EXPECT_EQ(*cursor.next_key(), "b");
  EXPECT_EQ(json_map_next_i64(cursor).error().message, R"(invalid type: string "x", expected i64)");
  EXPECT_FALSE(cursor.next_key().has_value());
  EXPECT_TRUE(cursor.end());
}

}  // namespace
