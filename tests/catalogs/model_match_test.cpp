// The reduction of typed queries to search keys and the scorers' levels, as
// pure functions.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "catalogs/compatibility_search_key.hpp"
#include "catalogs/model_keys.hpp"
#include "catalogs/model_match.hpp"
#include "catalogs/stop_words.hpp"

namespace pos::catalogs {
namespace {

using C = CompatibilityCatalog;
constexpr C kAll[] = {C::Case, C::Battery, C::Display, C::Charging, C::ScreenProtector};

const char* name_of(C c) {
  switch (c) {
    case C::Case: return "case";
    case C::Battery: return "battery";
    case C::Display: return "display";
    case C::Charging: return "charging";
    case C::ScreenProtector: return "screen protector";
  }
  return "?";
}

// The search key, or "ERR: " and the refusal.
std::string key_of(C catalog, std::string_view query, std::optional<std::string> brand = std::nullopt) {
  auto key = compatibility_search_key(query, brand, catalog);
  return key ? key->search_key : "ERR: " + key.error().message;
}

TEST(CompatibilitySearchKey, ReducesQueriesLikeEveryCatalogue) {
  struct Case {
    std::string query;
    std::optional<std::string> brand;
    std::string expected;  // the same in every catalogue
  };
  const Case cases[] = {
      {"iPhone 13 Pro", {}, "13pro"},
      {"Samsung Galaxy A52", {}, "a52"},
      {"mi 11", {}, "11"},
      {"sam", {}, "sam"},  // only a beginning of Samsung's aliases: kept to name the brand
      {"x", {}, "x"},
      {"s", {}, "s"},      // Samsung and Sony: no brand
      {"1+ 9", {}, "19"},  // the plus sign is dropped, "1plus" does not begin it
      {"samsung galaxy", {}, "ERR: Invalid parameter name: Enter a specific phone model"},
      {"samsung galaxy", "Samsung", "galaxy"},  // one prefix only, from the whole key
      {"Samsung", "Samsung", ""},
      {"   ", {}, "ERR: Invalid parameter name: Enter a model name between 1 and 80 characters"},
      {std::string(81, 'a'), {}, "ERR: Invalid parameter name: Enter a model name between 1 and 80 characters"},
      {"ÄB-Ωx", {}, "äbωx"},
  };
  for (C catalog : kAll) {
    for (const Case& c : cases) {
      EXPECT_EQ(key_of(catalog, c.query, c.brand), c.expected) << name_of(catalog) << " '" << c.query << "'";
    }
  }
}

TEST(CompatibilitySearchKey, CountsCharactersNotBytesAndTrimsUnicodeSpace) {
  std::string eighty;
  for (int i = 0; i < 80; ++i) eighty += "é";
  auto key = compatibility_search_key(eighty, std::nullopt, C::Battery);
  ASSERT_TRUE(key) << key.error().message;
  EXPECT_EQ(key->search_key.size(), 160u);

  auto spaced = compatibility_search_key("\u3000 Galaxy A52 \u00a0", std::nullopt, C::Battery);
  ASSERT_TRUE(spaced) << spaced.error().message;
  EXPECT_EQ(spaced->query, "Galaxy A52");
  EXPECT_EQ(spaced->search_key, "a52");
}

TEST(CompatibilitySearchKey, DiffersPerCatalogue) {
  struct Case {
    C catalog;
    std::string_view query;
    std::optional<std::string> brand;
    std::string expected;
  };
  const Case cases[] = {
      {C::Case, "nk g20", {}, "g20"},
      {C::Battery, "nk g20", {}, "nkg20"},
      {C::Display, "nk g20", {}, "nkg20"},
      {C::Case, "iPhone 13 case", {}, "13"},  // "phone" stays inside "iphone"
      {C::Case, "phone case A12", {}, "a12"},
      {C::Case, "clear case", {}, "ERR: Invalid parameter name: Enter a specific phone model"},
      {C::Case, "clear case", "Samsung", ""},
      {C::Case, "cacasese", {}, "case"},  // one pass per word
      {C::ScreenProtector, "normale", {}, "ERR: Invalid parameter name: Enter a specific phone model"},
      {C::ScreenProtector, "iPhone 12 normale", {}, "12"},
      {C::ScreenProtector, "Tempered Glass A12", {}, "a12"},
      {C::Display, "LCD iPhone X", {}, "x"},
      {C::Display, "touchscreen A12", {}, "a12"},
      {C::Battery, "Battery 5000mAh A12", {}, "5000a12"},
      {C::Charging, "Sub board flex A12", {}, "a12"},
      // Xiaomi's prefixes: redmi is cut only in the battery and charging tables.
      {C::Battery, "redmi note 8", "Xiaomi", "note8"},
      {C::Display, "redmi note 8", "Xiaomi", "redminote8"},
      {C::Case, "redmi note 8", "Xiaomi", "redminote8"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(key_of(c.catalog, c.query, c.brand), c.expected) << name_of(c.catalog) << " '" << c.query << "'";
  }
}

TEST(ModelEntries, SplitTrimAndDropTheBrandWord) {
  auto entries = model_entries("GALAXY A12 / GALAXY M12", "Samsung", C::Battery);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].display_text, "GALAXY A12");
  EXPECT_EQ(entries[0].model_key, "a12");
  EXPECT_EQ(entries[1].model_key, "m12");

  auto pieces = model_entries("A12; ;M12=-,SAMSUNG", "Samsung", C::Case);
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_EQ(pieces[2].model_key, "");  // '-' has no letters
  EXPECT_EQ(pieces[3].model_key, "");  // only the brand word
  EXPECT_EQ(letter_digit_key("HLK-L41 (2019)"), "hlkl412019");
  EXPECT_EQ(model_entries("HUAWEI NOVA 5I", "Honor", C::Battery)[0].model_key, "huaweinova5i");
  EXPECT_EQ(model_entries("REDMI NOTE 8", "Xiaomi", C::Charging)[0].model_key, "note8");
  EXPECT_EQ(model_entries("REDMI NOTE 8", "Xiaomi", C::ScreenProtector)[0].model_key, "redminote8");
}

// "rank model" or "none"; the model is "-" when none is named.
std::string score_text(C catalog, std::string_view key, std::string_view brand, std::string_view models,
                       std::string_view code = {}) {
  auto score = score_group(catalog, key, code_key(key), brand, models, code);
  if (!score) return "none";
  return std::to_string(score->match_rank) + " " + score->matched_model.value_or("-");
}

TEST(ScoreGroup, ModelLevelsPerCatalogue) {
  constexpr std::string_view samsung = "GALAXY A12 / GALAXY M12";
  constexpr std::string_view honor = "HONOR 10 LITE/HONOR 10I/HONOR 20 LITE/HONOR 20I";
  struct Case {
    std::string_view key;
    std::string_view brand;
    std::string_view models;
    std::string item_level;   // battery, charging, case
    std::string whole_level;  // display, screen protector
  };
  const Case cases[] = {
      {"a12", "Samsung", samsung, "0 GALAXY A12", "0 GALAXY A12"},
      {"a1", "Samsung", samsung, "1 GALAXY A12", "1 GALAXY A12"},
      {"m12", "Samsung", samsung, "0 GALAXY M12", "0 GALAXY M12"},
      {"a125g", "Samsung", samsung, "2 GALAXY A12", "none"},
      {"12", "Samsung", samsung, "2 GALAXY A12", "2 -"},
      {"lite", "Honor", honor, "2 HONOR 10 LITE", "2 -"},
      {"sam", "Samsung", samsung, "3 -", "3 -"},
      {"gal", "Samsung", samsung, "3 -", "3 -"},
      {"sa", "Samsung", samsung, "none", "none"},  // two bytes must equal an alias
      {"", "Samsung", samsung, "3 -", "3 -"},
      {"mi", "Xiaomi", "MI 11", "3 -", "3 -"},
      {"z9", "Samsung", "-", "none", "none"},
      {"acme", "ACME", "X1", "3 -", "3 -"},  // a brand outside the tables names itself
      {"z", "Samsung", "", "none", "none"},
  };
  for (const Case& c : cases) {
    for (C catalog : {C::Battery, C::Charging, C::Case}) {
      EXPECT_EQ(score_text(catalog, c.key, c.brand, c.models), c.item_level) << name_of(catalog) << " " << c.key;
    }
    for (C catalog : {C::Display, C::ScreenProtector}) {
      EXPECT_EQ(score_text(catalog, c.key, c.brand, c.models), c.whole_level) << name_of(catalog) << " " << c.key;
    }
  }
  // The alias lists differ: iPhone is no brand of the charging list.
  EXPECT_EQ(score_text(C::Charging, "ip", "iPhone", "IPHONE 11"), "none");
  EXPECT_EQ(score_text(C::Battery, "ip", "iPhone", "IPHONE 11"), "3 -");
  EXPECT_EQ(score_text(C::Case, "nk", "Nokia", "G20"), "3 -");
  EXPECT_EQ(score_text(C::Display, "nk", "Nokia", "G20"), "none");
  EXPECT_EQ(score_text(C::Display, "xm", "Xiaomi", "MI 11"), "3 -");
  EXPECT_EQ(score_text(C::Battery, "xm", "Xiaomi", "MI 11"), "none");
}

TEST(ScoreGroup, BatteryCodeMatchesEitherWay) {
  constexpr std::string_view code = "HB446486ECW";
  for (std::string_view key : {"hb446486ecw", "446486", "hb446486ecwpro"}) {
    EXPECT_EQ(score_text(C::Battery, key, "Huawei", "P SMART Z", code), "0 -") << key;
  }
  EXPECT_EQ(score_text(C::Battery, "hb", "Huawei", "P SMART Z", code), "none");       // too short for a code
  EXPECT_EQ(score_text(C::Charging, "446486", "Huawei", "P SMART Z", code), "none");  // no code level
  EXPECT_EQ(score_text(C::Battery, "446486", "Huawei", "P SMART Z", "--"), "none");   // empty code key
  // A code match names no model even when a model would match as well.
  EXPECT_EQ(score_text(C::Battery, "a505", "Samsung", "A505", "EB-BA505ABU"), "0 -");
}

TEST(ScoreGroup, RecordsCarryTheTypeNameOrTheTypeKey) {
  CompatibilitySearchInputs inputs;
  inputs.search_key = "a12";
  inputs.type_names = {{"battery", "Replacement battery"}};
  BatteryCompatibilityMatch row;
  row.part_type = "battery";
  row.brand = "Samsung";
  row.battery_code = "EB-X";
  row.models_text = "A12";
  auto match = score_battery_group(inputs, row);
  ASSERT_TRUE(match);
  EXPECT_EQ(match->part_type_name, "Replacement battery");
  EXPECT_TRUE(match->exact_model_match);
  EXPECT_EQ(match->matched_model, "A12");

  ScreenProtectorCompatibilityMatch line;
  line.line_id = "unknown_line";
  line.brand = "Samsung";
  line.models_text = "GALAXY A12";
  auto protector = score_screen_protector_group(inputs, line);
  ASSERT_TRUE(protector);
  EXPECT_EQ(protector->line_name, "unknown_line");
  line.models_text = "A13";
  EXPECT_FALSE(score_screen_protector_group(inputs, line));
}

}  // namespace
}  // namespace pos::catalogs
