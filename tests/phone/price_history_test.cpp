// Listing prices of handsets: one entry per distinct listing, read back by
// IMEI or serial number.
#include <gtest/gtest.h>

#include <string>

#include "lookup_test_support.hpp"

namespace pos::phone {
namespace {

class PriceHistory : public test::LookupTest {
 protected:
  void SetUp() override {
    LookupTest::SetUp();
    sign_in("Tarek", "technician");
  }
  std::string insert(const std::string& identity, std::int64_t cents, const std::string& listed_at,
                     const std::string& source = "manual") {
    return call_text("phone_price_history_insert", "{" + identity + R"("listedPriceCents":)" + std::to_string(cents) +
                                                       R"(,"listedAt":")" + listed_at + R"(","source":")" + source +
                                                       R"("})");
  }
  std::int64_t rows() { return scalar_int("SELECT COUNT(*) FROM phone_price_history"); }
};

TEST_F(PriceHistory, ARepeatedListingIsStoredOnce) {
  const auto first = insert(R"("imei":"356938035643809","serial":"SN-1",)", 45000, "2026-02-01 10:00:00");
  EXPECT_EQ(first, std::to_string(scalar_int("SELECT MAX(id) FROM phone_price_history")));
  struct Case {
    std::string identity;
    std::int64_t cents;
    std::string listed_at;
    std::string source;
    bool stored;
  };
  for (const auto& c : {
           Case{R"("imei":"356938035643809","serial":"SN-1",)", 45000, "2026-02-01 10:00:00", "manual", false},
           Case{R"("imei":"356938035643809","serial":"SN-1",)", 45000, "2026-02-01 10:00:01", "manual", true},
           Case{R"("imei":"356938035643809","serial":"SN-1",)", 45000, "2026-02-01 10:00:00", "web", true},
           Case{R"("imei":"356938035643809","serial":"SN-1",)", 45001, "2026-02-01 10:00:00", "manual", true},
           // No IMEI matches no IMEI; the empty text is a text.
           Case{R"("serial":"SN-1",)", 45000, "2026-02-01 10:00:00", "manual", true},
           Case{R"("imei":null,"serial":"SN-1",)", 45000, "2026-02-01 10:00:00", "manual", false},
           Case{R"("imei":"","serial":"SN-1",)", 45000, "2026-02-01 10:00:00", "manual", true},
           // Nothing checks the values.
           Case{"", -5, "x", "", true},
       }) {
    const auto before = rows();
    const auto answer = insert(c.identity, c.cents, c.listed_at, c.source);
    EXPECT_EQ(answer == "0", !c.stored) << c.identity << c.listed_at << c.source << ": " << answer;
    EXPECT_EQ(rows(), before + (c.stored ? 1 : 0)) << c.identity << c.listed_at << c.source;
  }
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_price_history WHERE listed_by IS NOT NULL"), 0);
  EXPECT_EQ(call_text("phone_price_history_insert",
                      R"({"imei":"1","listedPriceCents":1.5,"listedAt":"t","source":"s"})")
                .rfind("ERR: invalid args `listedPriceCents` for command `phone_price_history_insert`", 0),
            0u);
}

// When the duplicate question cannot be answered the listing is refused
// rather than risking a second copy.
TEST_F(PriceHistory, AFailedDuplicateQuestionStoresNothing) {
  exec("ALTER TABLE phone_price_history RENAME TO price_rows;"
       "CREATE VIEW phone_price_history AS SELECT id, imei, serial_number, listed_price_cents, listed_at, listed_by, "
       "json_extract(source, '$') AS source FROM price_rows;"
       "CREATE TRIGGER price_rows_insert INSTEAD OF INSERT ON phone_price_history BEGIN "
       "INSERT INTO price_rows (imei, serial_number, listed_price_cents, listed_at, source) "
       "VALUES (NEW.imei, NEW.serial_number, NEW.listed_price_cents, NEW.listed_at, NEW.source); END;");
  EXPECT_NE(insert(R"("imei":"1",)", 100, "t1", "not json").rfind("ERR", 0), 0u);
  EXPECT_EQ(insert(R"("imei":"1",)", 100, "t1", "not json"), "ERR: malformed JSON");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM price_rows"), 1);
}

TEST_F(PriceHistory, ReadsBackByImeiOrSerialLatestFirst) {
  exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150) "
       "INSERT INTO phone_price_history (imei, serial_number, listed_price_cents, listed_at, source) "
       "SELECT '356938035643809', NULL, i, printf('2026-01-01 00:%02d:%02d', i / 60, i % 60), 'manual' FROM n");
  exec("INSERT INTO phone_price_history (id, imei, serial_number, listed_price_cents, listed_at, source) VALUES "
       "(1001, NULL, 'SN-1', 7, '2026-05-01 00:00:00', 'manual'), "
       "(1002, 'other', 'SN-1', 8, '2026-05-01 00:00:00', 'sale'), "
       "(1003, NULL, NULL, 9, '2026-05-01 00:00:00', 'manual')");
  exec("INSERT INTO phone_price_history (id, imei, serial_number, listed_price_cents, source) VALUES "
       "(1004, '356938035643809', NULL, 10, NULL)");
  exec("UPDATE phone_price_history SET listed_at = NULL WHERE id = 1004");

  const auto by_imei = call_text("phone_price_history_for", R"({"imei":"356938035643809"})");
  auto parsed = json::parse_json_value_text(by_imei);
  ASSERT_TRUE(parsed && parsed->is_array()) << by_imei;
  ASSERT_EQ(parsed->as_array().size(), 100u);
  EXPECT_EQ(member(by_imei, "0/listed_price_cents"), "150");
  EXPECT_EQ(member(by_imei, "99/listed_price_cents"), "51");
  EXPECT_EQ(call_text("phone_price_history_for", R"({"imei":"356938035643809","serial":"none"})")
                .rfind(R"([{"id":150,"imei":"356938035643809","serial_number":null,"listed_price_cents":150,)"
                       R"("listed_at":"2026-01-01 00:02:30","listed_by":null,"source":"manual"},)",
                       0),
            0u);

  EXPECT_EQ(call_text("phone_price_history_for", R"({"serial":"SN-1"})"),
            R"([{"id":1002,"imei":"other","serial_number":"SN-1","listed_price_cents":8,)"
            R"("listed_at":"2026-05-01 00:00:00","listed_by":null,"source":"sale"},)"
            R"({"id":1001,"imei":null,"serial_number":"SN-1","listed_price_cents":7,)"
            R"("listed_at":"2026-05-01 00:00:00","listed_by":null,"source":"manual"}])");
  EXPECT_EQ(call_text("phone_price_history_for", "{}"), "[]");
  EXPECT_EQ(call_text("phone_price_history_for", R"({"imei":" 356938035643809"})"), "[]");

  // A row written elsewhere without time or source still reads.
  exec("DELETE FROM phone_price_history WHERE id <= 150");
  EXPECT_EQ(call_text("phone_price_history_for", R"({"imei":"356938035643809"})"),
            R"([{"id":1004,"imei":"356938035643809","serial_number":null,"listed_price_cents":10,)"
            R"("listed_at":"","listed_by":null,"source":""}])");
}

}  // namespace
}  // namespace pos::phone
