// The answer of an update check: the offered package's text, its date form,
// and the three other answers.
#include <gtest/gtest.h>

#include <chrono>

#include "app/update_info.hpp"
#include "json/json.hpp"

namespace pos::app {
namespace {

using namespace std::chrono;

TEST(UpdateInfo, TextKeepsKeyOrderAndWritesAbsentAsNull) {
  EXPECT_EQ(serialize_update_info(UpdateInfo{"1.4.0", "1.5.0", std::nullopt, std::nullopt}),
            R"({"currentVersion":"1.4.0","version":"1.5.0","date":null,"notes":null})");

  const UpdateInfo noted{"1.4.0", "1.5.0", "2026-03-05 7:04:09.5 +01:00:00",
                         "Fixes \"receipts\"\n\\ path C:\\x\n\tطباعة أسرع"};
  const std::string text = serialize_update_info(noted);
  EXPECT_EQ(text, R"({"currentVersion":"1.4.0","version":"1.5.0","date":"2026-03-05 7:04:09.5 +01:00:00",)"
                  R"("notes":"Fixes \"receipts\"\n\\ path C:\\x\n\tطباعة أسرع"})");
  // One valid JSON text that reads back to the same notes.
  auto back = json::from_text<UpdateInfo>(text);
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(*back, noted);
}

TEST(UpdateInfo, AnswerIsBareNullWithoutAPackage) {
  EXPECT_EQ(update_check_answer_text(std::nullopt), "null");
  EXPECT_EQ(update_check_answer_text(UpdateInfo{"1", "2", std::nullopt, std::nullopt}),
            R"({"currentVersion":"1","version":"2","date":null,"notes":null})");
  EXPECT_EQ(updater_setup_failure("bad public key").message, "Could not initialize the secure updater: bad public key");
  EXPECT_EQ(update_service_failure("timed out").message, "Could not reach the update service: timed out");
}

TEST(UpdateInfo, DateText) {
  const auto at = sys_days{year{2026} / 3 / 5} + hours{6} + minutes{4} + seconds{9};
  struct Case {
    sys_time<nanoseconds> published;
    seconds offset;
    const char* text;
  };
  const Case cases[] = {
      {at, hours{1}, "2026-03-05 7:04:09.0 +01:00:00"},
      {at + milliseconds{500}, hours{1}, "2026-03-05 7:04:09.5 +01:00:00"},
      {at + nanoseconds{123456789}, seconds{0}, "2026-03-05 6:04:09.123456789 +00:00:00"},
      {at + microseconds{120}, -(hours{7} + minutes{30}), "2026-03-04 22:34:09.00012 -07:30:00"},
      {at, hours{5} + minutes{45} + seconds{30}, "2026-03-05 11:49:39.0 +05:45:30"},
      {sys_days{year{2026} / 12 / 31} + hours{23}, hours{2}, "2027-01-01 1:00:00.0 +02:00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(update_date_text(c.published, c.offset), c.text);
}

}  // namespace
}  // namespace pos::app
