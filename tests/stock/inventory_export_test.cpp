// "export_inventory" through the command handler: every product as an
// enciphered workbook in the export folder, read back through a real
// spreadsheet program.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <vector>

#include "backup/export_container.hpp"
#include "backup/scoped_env.hpp"
#include "stock/adjustment_test_support.hpp"

extern char** environ;

namespace pos::stock {
namespace {

namespace fs = std::filesystem;

class InventoryExport : public test::AdjustmentTest {
 protected:
  void SetUp() override {
    AdjustmentTest::SetUp();
    home_ = dir_.path() / "home";
    fs::create_directories(home_ / "Downloads");
    env_.set("HOME", home_.string());
    env_.set("XDG_CONFIG_HOME", (dir_.path() / "config").string());
  }

  std::string export_as(const std::string& file, const std::string& passphrase) {
    return call_text("export_inventory", R"({"filePath":")" + file + R"(","passphrase":")" + passphrase + "\"}");
  }

  fs::path exports() const { return home_ / "Downloads" / "Brantel Exports"; }

  backup::Bytes file_bytes(const std::string& name) {
    std::ifstream in(exports() / name, std::ios::binary);
    return backup::Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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

// Converts a workbook with the office suite (`filter` as its --convert-to
// argument); its profile goes under `profile_home`.
void convert(const fs::path& workbook, const std::string& filter, const fs::path& out_dir,
             const fs::path& profile_home) {
  std::vector<std::string> args = {"libreoffice", "--headless", "--convert-to", filter, "--outdir", out_dir.string(),
                                   workbook.string()};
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

// The cells of each table row of the office suite's web page, joined by
// "|", a cell in red type marked " (red)".
std::vector<std::string> sheet_rows(const std::string& html) {
  static const std::regex row_pattern(R"(<tr>([\s\S]*?)</tr>)");
  static const std::regex cell_pattern(R"re(<font color="#([0-9A-F]{6})">([^<]*)</font>)re");
  std::vector<std::string> rows;
  for (std::sregex_iterator row(html.begin(), html.end(), row_pattern), end; row != end; ++row) {
    const std::string body = (*row)[1];
    std::string line;
    for (std::sregex_iterator cell(body.begin(), body.end(), cell_pattern); cell != end; ++cell) {
      if (!line.empty()) line += '|';
      line += (*cell)[2].str() + ((*cell)[1] == "FF0000" ? " (red)" : "");
    }
    rows.push_back(line);
  }
  return rows;
}

TEST_F(InventoryExport, WorkbookListsEveryProductByNameWithItsStockValuesAndLowStockInRed) {
  insert_product("TEA-1", "Tea", 250, 5, 120, 5, "Drinks");              // at its minimum: red
  insert_product("APL-1", "Apple", 123450, 12, 99999, 5, "Fruit");       // above: plain
  insert_product("ZED-1", "Zed \"quoted\"", 1999, 2, std::nullopt, 4);  // below, no cost
  sign_in("Omar", "admin");

  const auto answer = export_as("stock.ENC", " pw ");
  ASSERT_EQ(answer, "\"" + (exports() / "stock.ENC").string() + "\"");
  const auto container = file_bytes("stock.ENC");
  ASSERT_EQ(std::string(container.begin(), container.begin() + 8), "BRTXENC1");
  EXPECT_FALSE(backup::decrypt_export(container, "pw"));  // the blanks are part of the key
  const auto plain = backup::decrypt_export(container, " pw ");
  ASSERT_TRUE(plain) << plain.error().message;
  const fs::path workbook = dir_.path() / "inventory.xlsx";
  std::ofstream(workbook, std::ios::binary)
      .write(reinterpret_cast<const char*>(plain->data()), static_cast<std::streamsize>(plain->size()));

  // The office suite's web page of the sheet shows each cell as displayed,
  // with its font colour.
  convert(workbook, "html", dir_.path() / "html", dir_.path() / "office");
  const std::string html = read_text(dir_.path() / "html" / "inventory.html");
  EXPECT_NE(html.find(R"(<colgroup width="147"></colgroup>
	<colgroup width="380"></colgroup>
	<colgroup span="6" width="147"></colgroup>)"),
            std::string::npos);
  EXPECT_NE(html.find(R"(bgcolor="#9BBB59"><b><font color="#FFFFFF">Barcode</font></b>)"), std::string::npos);
  EXPECT_EQ(sheet_rows(html), (std::vector<std::string>{
                                  "Barcode|Name|Category|Stock|Price|Cost|Value (Sell)|Value (Cost)",
                                  "APL-1|Apple|Fruit|12|1,234.50 MAD|999.99 MAD|14,814.00 MAD|11,999.88 MAD",
                                  "TEA-1|Tea|Drinks|5 (red)|2.50 MAD|1.20 MAD|12.50 MAD|6.00 MAD",
                                  "ZED-1|Zed &quot;quoted&quot;|General|2 (red)|19.99 MAD|0.00 MAD|39.98 MAD|0.00 MAD",
                              }));
}

TEST_F(InventoryExport, RefusesWithoutWritingAndReplacesAnEarlierFileWithFreshSaltAndNonce) {
  insert_product("TEA-1", "Tea", 250, 5);
  EXPECT_EQ(export_as("stock.enc", "pw"), "ERR: Authentication required");
  const auto lina = sign_in("Lina", "cashier");
  set_override(lina.id, "products", false);
  EXPECT_EQ(export_as("stock.enc", "pw"), "ERR: Permission denied: products");
  EXPECT_EQ(call_text("export_inventory", R"({"filePath":"stock.enc"})"),
            "ERR: invalid args `passphrase` for command `export_inventory`: command export_inventory missing "
            "required key passphrase");
  EXPECT_EQ(denied_rows(), 1);
  set_override(lina.id, "products", true);

  const std::vector<std::pair<std::string, std::string>> refusals = {
      {R"({"filePath":"stock.enc","passphrase":"   "})", "An export passphrase is required"},
      {R"({"filePath":"stock.xlsx","passphrase":"pw"})", "Export file name must end with .enc"},
      {R"({"filePath":"sub\\stock.enc","passphrase":"pw"})", "Export file name must not include directory components"},
      {R"({"filePath":"/tmp/stock.enc","passphrase":"pw"})", "Export file name must not include directory components"},
      {R"({"filePath":"  ","passphrase":"pw"})", "A valid export file name is required"},
      {R"({"filePath":"a|b.enc","passphrase":"pw"})", "Export file name contains invalid characters"},
  };
  for (const auto& [body, text] : refusals) EXPECT_EQ(call_text("export_inventory", body), "ERR: " + text) << body;
  EXPECT_TRUE(!fs::exists(exports()) || fs::is_empty(exports()));

  ASSERT_EQ(export_as("stock.enc", "pw").front(), '"');
  const auto first = file_bytes("stock.enc");
  ASSERT_EQ(export_as("stock.enc", "pw").front(), '"');
  const auto second = file_bytes("stock.enc");
  EXPECT_EQ(std::distance(fs::directory_iterator(exports()), fs::directory_iterator()), 1);
  EXPECT_NE(first, second);
  // Both open under the passphrase as workbooks. Neither their plain bytes
  // nor their sizes are compared: a workbook carries the second it was
  // written in, which also changes how well it compresses.
  for (const auto* file : {&first, &second}) {
    const auto plain = backup::decrypt_export(*file, "pw");
    ASSERT_TRUE(plain) << plain.error().message;
    ASSERT_GE(plain->size(), 4u);
    EXPECT_EQ(std::string(plain->begin(), plain->begin() + 4), std::string("PK\x03\x04", 4));
  }
}

}  // namespace
}  // namespace pos::stock
