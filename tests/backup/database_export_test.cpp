// "export_database" through the command handler: an enciphered copy of the
// live database file, newest changes included, in the export folder.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sqlite3.h>

#include "backup/backup_commands.hpp"
#include "backup/export_container.hpp"
#include "backup/scoped_env.hpp"
#include "commands/commands_test_support.hpp"

namespace pos::backup {
namespace {

namespace fs = std::filesystem;

class DatabaseExport : public test::CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    home_ = dir_.path() / "home";
    fs::create_directories(home_ / "Downloads");
    env_.set("HOME", home_.string());
    env_.set("XDG_CONFIG_HOME", (dir_.path() / "config").string());
    commands::CommandTable table;
    register_backup_commands(table);
    start(std::move(table));
  }

  std::string call_text(const std::string& name, const std::string& body) {
    auto answer = call(name, body);
    if (!answer.result) return "NO ANSWER";
    if (!*answer.result) return "ERR: " + answer.result->error().message;
    return json::json_value_to_text(**answer.result);
  }

  static Bytes read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  fs::path home_;
  test::ScopedEnv env_;
};

TEST_F(DatabaseExport, IsForAdministratorsAndWritesNothingForABlankPassphrase) {
  const std::string body = R"({"filePath":"backup.enc","passphrase":"pw"})";
  EXPECT_EQ(call_text("export_database", body), "ERR: Authentication required");
  sign_in("Sara", "manager");
  EXPECT_EQ(call_text("export_database", body), "ERR: Administrator access required");
  EXPECT_EQ(denied_rows(), 1);

  sign_in("Omar", "admin");
  EXPECT_EQ(call_text("export_database", R"({"filePath":"backup.enc"})"),
            "ERR: invalid args `passphrase` for command `export_database`: command export_database missing required "
            "key passphrase");
  EXPECT_EQ(call_text("export_database", R"({"filePath":"backup.enc","passphrase":"  "})"),
            "ERR: An export passphrase is required");
  EXPECT_FALSE(fs::exists(home_ / "Downloads" / "Brantel Exports"));
  EXPECT_EQ(call_text("export_database", R"({"filePath":"sub/backup.enc","passphrase":"pw"})"),
            "ERR: Export file name must not include directory components");
  EXPECT_TRUE(fs::is_empty(home_ / "Downloads" / "Brantel Exports"));
}

TEST_F(DatabaseExport, WritesTheWholeDatabaseWithItsLatestChangesEnciphered) {
  sign_in("Omar", "admin");
  // Still in the write-ahead log when the export starts.
  exec("INSERT INTO settings (key, value) VALUES ('shop_name', 'Corner Phones')");
  const std::string answer = call_text("export_database", R"({"filePath":" backup.enc ","passphrase":"pw "})");
  const fs::path path = home_ / "Downloads" / "Brantel Exports" / "backup.enc";
  EXPECT_EQ(answer, "\"" + path.string() + "\"");

  const Bytes container = read_file(path);
  EXPECT_EQ(decrypt_export(container, "pw").error().message, "Invalid export passphrase or corrupted file");
  const auto plain = decrypt_export(container, "pw ");
  ASSERT_TRUE(plain) << plain.error().message;
  const fs::path copy = dir_.path() / "copy.db";
  std::ofstream(copy, std::ios::binary).write(reinterpret_cast<const char*>(plain->data()),
                                              static_cast<std::streamsize>(plain->size()));

  sqlite3* opened = nullptr;
  ASSERT_EQ(sqlite3_open_v2(copy.c_str(), &opened, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(opened, "SELECT value FROM settings WHERE key = 'shop_name'", -1, &statement, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(opened);
  ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))), "Corner Phones");
  sqlite3_finalize(statement);
  sqlite3_close(opened);

  // A second export of the same name replaces the first.
  ASSERT_EQ(call_text("export_database", R"({"filePath":"backup.enc","passphrase":"other"})"), answer);
  EXPECT_TRUE(decrypt_export(read_file(path), "other"));
}

}  // namespace
}  // namespace pos::backup
