// "export_sales" through the command handler: the paid sales of a range of
// days as an enciphered workbook in the export folder, read back through a
// real spreadsheet program.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <vector>

#include "backup/export_container.hpp"
#include "backup/scoped_env.hpp"
#include "commands/commands_test_support.hpp"
#include "sales/sales_commands.hpp"
#include "sales/sales_export.hpp"

extern char** environ;

namespace pos::sales {
namespace {

namespace fs = std::filesystem;

class SalesExport : public test::CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    home_ = dir_.path() / "home";
    fs::create_directories(home_ / "Downloads");
    env_.set("HOME", home_.string());
    env_.set("XDG_CONFIG_HOME", (dir_.path() / "config").string());
    commands::CommandTable table;
    register_export_commands(table);
    start(std::move(table));
  }

  std::string call_text(const std::string& body) {
    auto answer = call("export_sales", body);
    if (!answer.result) return "NO ANSWER";
    if (!*answer.result) return "ERR: " + answer.result->error().message;
    return json::json_value_to_text(**answer.result);
  }

  fs::path exports() const { return home_ / "Downloads" / "Brantel Exports"; }

  // The plain workbook of an export file.
  backup::Bytes open_export(const std::string& name, const std::string& passphrase) {
    std::ifstream in(exports() / name, std::ios::binary);
    const backup::Bytes container((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto plain = backup::decrypt_export(container, passphrase);
    EXPECT_TRUE(plain) << name << ": " << plain.error().message;
    return plain.value_or(backup::Bytes{});
  }

  void seed_sales() {
    exec(R"(INSERT INTO sales (id, timestamp, device_id, total_amount, total_amount_cents, items_count, payment_status) VALUES
      (1, '2023-12-31 23:59:59', 'till-1', 10, 1000, 2, 'paid'),
      (2, '2024-01-01 00:00:00', 'till-1', 1234.5, 123450, 1, 'paid'),
      (3, '2024-01-31 23:59:59', 'till-2', 20, 2000, 3, 'paid'),
      (4, '2024-01-15 12:00:00', 'till-1', 50, 5000, 1, 'unpaid'),
      (5, '2024-01-20 08:00:00', 'till-3', 12.34, 0, 4, 'paid'),
      (6, '15/01/2024 10:00', 'till-1', 9, 900, 1, 'paid'),
      (7, '2024-02-01 00:00:00', 'till-2', 7, 700, 1, 'paid'))");
  }

  fs::path home_;
  test::ScopedEnv env_;
};

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Converts every workbook to CSV with the office suite, one run for all
// (it is slow to start), cells written as shown so the number format shows;
// its profile goes under `profile_home`.
void convert_to_csv(const std::vector<fs::path>& workbooks, const fs::path& out_dir, const fs::path& profile_home) {
  std::vector<std::string> args = {"libreoffice", "--headless", "--convert-to",
                                   "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true", "--outdir", out_dir.string()};
  for (const auto& workbook : workbooks) args.push_back(workbook.string());
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  test::ScopedEnv env;
  env.set("HOME", profile_home.string());
  pid_t child = 0;
  ASSERT_EQ(::posix_spawnp(&child, "libreoffice", nullptr, nullptr, argv.data(), environ), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(SalesExport, WorkbookHoldsThePaidSalesOfTheDaysNewestFirstWithTheirTotal) {
  seed_sales();
  sign_in("Omar", "admin");
  const std::vector<std::pair<std::string, std::string>> exports_made = {
      {"jan", R"({"startDate":"2024-01-01","endDate":"2024-01-31","filePath":"jan.enc","passphrase":"pw"})"},
      {"all", R"({"startDate":null,"filePath":"all.ENC","passphrase":"pw"})"},
      // A start that does not read as a day sets no lower bound.
      {"open", R"({"startDate":"01/01/2024","endDate":"2024-01-31","filePath":"open.enc","passphrase":"pw"})"},
      {"none", R"({"startDate":"2025-03-07","endDate":"2025-03-07","filePath":"none.enc","passphrase":"pw"})"},
  };
  const fs::path plain_dir = dir_.path() / "plain";
  fs::create_directories(plain_dir);
  std::vector<fs::path> workbooks;
  for (const auto& [name, body] : exports_made) {
    const std::string file = name == "all" ? "all.ENC" : name + ".enc";
    EXPECT_EQ(call_text(body), "\"" + (exports() / file).string() + "\"") << name;
    const auto plain = open_export(file, "pw");
    workbooks.push_back(plain_dir / (name + ".xlsx"));
    std::ofstream(workbooks.back(), std::ios::binary)
        .write(reinterpret_cast<const char*>(plain.data()), static_cast<std::streamsize>(plain.size()));
  }
  convert_to_csv(workbooks, dir_.path() / "csv", dir_.path() / "office");

  const std::string heading = "ID,Date & Time,Device,Items Count,Total Amount\n";
  EXPECT_EQ(read_text(dir_.path() / "csv" / "jan.csv"),
            heading +
                "3,2024-01-31 23:59:59,till-2,3,20.00 MAD\n"
                "5,2024-01-20 08:00:00,till-3,4,12.34 MAD\n"
                "2,2024-01-01 00:00:00,till-1,1,\"1,234.50 MAD\"\n"
                ",,,TOTAL,\"1,266.84 MAD\"\n");
  EXPECT_EQ(read_text(dir_.path() / "csv" / "all.csv"),
            heading +
                "7,2024-02-01 00:00:00,till-2,1,7.00 MAD\n"
                "3,2024-01-31 23:59:59,till-2,3,20.00 MAD\n"
                "5,2024-01-20 08:00:00,till-3,4,12.34 MAD\n"
                "2,2024-01-01 00:00:00,till-1,1,\"1,234.50 MAD\"\n"
                "1,2023-12-31 23:59:59,till-1,2,10.00 MAD\n"
                ",,,TOTAL,\"1,283.84 MAD\"\n");
  EXPECT_EQ(read_text(dir_.path() / "csv" / "open.csv"),
            heading +
                "3,2024-01-31 23:59:59,till-2,3,20.00 MAD\n"
                "5,2024-01-20 08:00:00,till-3,4,12.34 MAD\n"
                "2,2024-01-01 00:00:00,till-1,1,\"1,234.50 MAD\"\n"
                "1,2023-12-31 23:59:59,till-1,2,10.00 MAD\n"
                ",,,TOTAL,\"1,276.84 MAD\"\n");
  EXPECT_EQ(read_text(dir_.path() / "csv" / "none.csv"), heading + ",,,TOTAL,0.00 MAD\n");
}

TEST_F(SalesExport, NeedsTheThreeSalesKeysInOrderAndReadsItsArgumentsFirst) {
  const std::string body = R"({"filePath":"s.enc","passphrase":"pw"})";
  EXPECT_EQ(call_text(body), "ERR: Authentication required");
  const auto user = sign_in("Lina", "cashier");
  set_override(user.id, "sales.export", false);
  EXPECT_EQ(call_text(body), "ERR: Permission denied: sales.export");
  set_override(user.id, "sales.export", true);
  set_override(user.id, "sales.view_all", false);
  EXPECT_EQ(call_text(body), "ERR: Permission denied: sales.view_all");
  EXPECT_EQ(denied_rows(), 2);
  EXPECT_FALSE(fs::exists(exports()));

  EXPECT_EQ(call_text(R"({"passphrase":"pw"})"),
            "ERR: invalid args `filePath` for command `export_sales`: command export_sales missing required key "
            "filePath");
  EXPECT_EQ(call_text(R"({"startDate":5,"filePath":"s.enc","passphrase":"pw"})")
                .rfind("ERR: invalid args `startDate` for command `export_sales`", 0),
            0u);
  EXPECT_EQ(denied_rows(), 2);  // refused before any guard ran
}

TEST_F(SalesExport, RefusesPassphrasesAndNamesWithoutWritingAndReplacesAnEarlierFile) {
  seed_sales();
  sign_in("Omar", "admin");
  const std::vector<std::pair<std::string, std::string>> refusals = {
      {R"({"filePath":"s.enc","passphrase":"   "})", "An export passphrase is required"},
      {R"({"filePath":"sales.xlsx","passphrase":"pw"})", "Export file name must end with .enc"},
      {R"({"filePath":"reports\\sales.enc","passphrase":"pw"})", "Export file name must not include directory components"},
      {R"({"filePath":"  ","passphrase":"pw"})", "A valid export file name is required"},
      {R"({"filePath":"a|b.enc","passphrase":"pw"})", "Export file name contains invalid characters"},
  };
  for (const auto& [body, text] : refusals) EXPECT_EQ(call_text(body), "ERR: " + text) << body;
  EXPECT_TRUE(!fs::exists(exports()) || fs::is_empty(exports()));

  // The trailing blank is part of the key.
  ASSERT_EQ(call_text(R"({"filePath":"s.enc","passphrase":"pw "})").front(), '"');
  std::ifstream in(exports() / "s.enc", std::ios::binary);
  const backup::Bytes first((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(backup::decrypt_export(first, "pw").error().message, "Invalid export passphrase or corrupted file");
  EXPECT_TRUE(backup::decrypt_export(first, "pw "));

  ASSERT_EQ(call_text(R"({"filePath":"s.enc","passphrase":"second"})").front(), '"');
  EXPECT_FALSE(open_export("s.enc", "second").empty());
}

TEST(SalesExportDays, ReadOnlyWholeCalendarDays) {
  using namespace std::chrono;
  const std::vector<std::pair<std::string, std::optional<year_month_day>>> cases = {
      {"2024-01-31", 2024y / January / 31},
      {"2024-1-5", 2024y / January / 5},
      {"2024-02-29", 2024y / February / 29},
      {"2023-02-29", std::nullopt},
      {"01/01/2024", std::nullopt},
      {" 2024-01-01", std::nullopt},
      {"2024-01-01 ", std::nullopt},
      {"2024-01-01 10:00:00", std::nullopt},
      {"24-01-01", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parse_calendar_date(text), expected) << text;
}

}  // namespace
}  // namespace pos::sales
