// A store database with the pharmacist and insurer commands registered, and
// small seeders for staff accounts, profiles and sales.
#pragma once

#include <optional>
#include <string>

#include "commands/commands_test_support.hpp"
#include "pharmacy/pharmacy_commands.hpp"

namespace pos::pharmacy::test {

class PharmacyCommandsTest : public pos::test::CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    commands::CommandTable table;
    register_pharmacist_commands(table);
    register_mutuelle_commands(table);
    start(std::move(table));
  }

  // A profile row written straight to the table (the save hashes PINs;
  // seeded rows hold whatever stored form a test needs).
  std::int64_t seed_pharmacist(const std::string& licence, const std::string& pin_hash,
                               std::optional<std::int64_t> user_id, int is_active = 1, int require_code = 1) {
    auto g = guard();
    auto done = db::conn_execute(
        *g,
        "INSERT INTO pharmacists (full_name, license_number, pin_hash, is_active, user_id, require_code_each_time) "
        "VALUES ('Seeded ' || ?1, ?1, ?2, ?3, ?4, ?5)",
        {licence, pin_hash, is_active, user_id, require_code});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
  }

  std::string text(const std::string& sql) {
    auto g = guard();
    auto value = db::query_row(*g, sql, {}, db::read_optional_text);
    EXPECT_TRUE(value) << sql << ": " << value.error().message;
    return value ? value->value_or("<null>") : "<error>";
  }
};

}  // namespace pos::pharmacy::test
