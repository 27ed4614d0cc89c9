// Random and mutated inputs: the parser and the record readers answer a value
// or a failure text, never crash or hang (run under -DPOS_SANITIZE=ON too).
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "json/json.hpp"

namespace {

struct Item {
  std::int64_t id = 0;
  std::string name;
  std::optional<double> price;
  std::vector<std::string> tags;
  std::optional<pos::json::Value> extra;
};
POS_RECORD(Item, "Item", field("id", &Item::id, required), field("name", &Item::name, required),
           field("price", &Item::price, optional), field("tags", &Item::tags, default_value),
           field("extra", &Item::extra, optional));

const char* kSeeds[] = {
    R"({"id":1,"name":"Milk \u00e9","price":1.25,"tags":["a","b"],"extra":{"x":[1,-2,3e5,null,true]}})",
    R"([[[[{"a":"\uD83D\uDE00"}]]],-0,1e308,"\\\"\/"])",
    R"([1,"name",null,[],{"k":[{}]}])",
};

TEST(JsonFuzz, MutatedInputsNeverCrash) {
  std::mt19937 rng(12345);
  const std::string alphabet = "{}[]\",:\\/-+.eE0123456789tfnaulrsu \t\n\xC3\xA9\xFF\x01";
  for (int round = 0; round < 30000; ++round) {
    std::string text = kSeeds[round % 3];
    int edits = 1 + static_cast<int>(rng() % 8);
    for (int e = 0; e < edits && !text.empty(); ++e) {
      std::size_t at = rng() % text.size();
      switch (rng() % 3) {
        case 0: text[at] = alphabet[rng() % alphabet.size()]; break;
        case 1: text.insert(at, 1, alphabet[rng() % alphabet.size()]); break;
        default: text.erase(at, 1); break;
      }
    }
    auto value = pos::json::parse_json_value_text(text);
    if (value) {
      // Whatever parses writes back to text that parses to the same value.
      auto again = pos::json::parse_json_value_text(pos::json::json_value_to_text(*value));
      ASSERT_TRUE(again) << text;
      EXPECT_EQ(*again, *value) << text;
      (void)pos::json::from_value<Item>(*value);
    } else {
      EXPECT_NE(value.error().message.find(" at line "), std::string::npos) << text;
    }
    (void)pos::json::from_text<Item>(text);
  }
}

TEST(JsonFuzz, RandomBytesNeverCrash) {
  std::mt19937 rng(777);
  for (int round = 0; round < 20000; ++round) {
    std::string text(rng() % 64, '\0');
    for (auto& c : text) c = static_cast<char>(rng() % 256);
    (void)pos::json::parse_json_value_text(text);
    (void)pos::json::from_text<Item>(text);
  }
  // Very deep input is refused, not recursed into.
  std::string deep(1'000'000, '[');
  EXPECT_EQ(pos::json::parse_json_value_text(deep).error().message, "recursion limit exceeded at line 1 column 128");
}

}  // namespace
