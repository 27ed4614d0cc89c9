// The accountant's journal file: a golden text, and the same file read back
// by a real spreadsheet program.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "commercial/commercial_test_support.hpp"
#include "commercial/export_field.hpp"

namespace pos::test {
namespace {

namespace fs = std::filesystem;

class JournalExportTest : public CommercialTest {
 protected:
  // A document issued on `date` with one line, stored with `number`.
  void store_document(const std::string& kind, const std::string& status, const std::string& date, const std::string& number,
             const std::string& party, const std::string& role, double price, std::int64_t vat,
             const std::optional<std::string>& locked_at = std::nullopt) {
    auto doc = document(kind, status);
    set(doc, "issued_at", json::Value(date));
    set(doc, "document_number", json::Value(number));
    set(doc, "party_name", json::Value(party));
    set(doc, "party_role", json::Value(role));
    set(doc, "lines", json::Value::array({line("Item", 1, price, vat)}));
    if (locked_at) set(doc, "locked_at", json::Value(*locked_at));
    const auto answer = save_text(doc);
    ASSERT_EQ(answer.rfind("ERR", 0), std::string::npos) << answer;
  }

  // Issued documents of 2025 of each journal, and what must stay out of it.
  void seed_year() {
    store_document("invoice", "sent", "2025-03-14", "FAC-2025-00001", "Atlas Trading", "customer", 1000, 20);
    store_document("invoice", "draft", "2025-03-14", "FAC-2025-00002", "Draft Client", "customer", 10, 20);
    store_document("quote", "sent", "2025-03-14", "DEV-2025-00001", "Quoted", "customer", 10, 20);
    store_document("delivery_note", "sent", "2025-03-14", "BL-2025-00001", "Delivered", "customer", 10, 20);
    store_document("purchase_bca", "sent", "2025-03-14", "BCA-2025-00001", "Ordered", "supplier", 10, 20);
    store_document("purchase_br", "sent", "2025-03-14", "BR-2025-00001", "Received", "supplier", 10, 20);
    store_document("credit_note", "sent", "2025-03-14", "AV|7", " Client | Nord\r\n", "customer", 100, 0);
    store_document("purchase_faf", "draft", "2025-04-01", "FAF-1", "Fournisseur Sud", "supplier", 500, 10, "2025-04-01 09:00:00");
    store_document("purchase_avf", "sent", "2025-04-02", "AVF-1", "Fournisseur Sud", "supplier", 50, 20);
    store_document("invoice", "sent", "2025-05-01", "FAC-2025-00009", "Atlas Trading", "supplier", 10.06, 20);
    store_document("invoice", "sent", "2024-12-31", "FAC-2024-00001", "Last Year", "customer", 10, 20);
    store_document("invoice", "draft", "2025-06-01", "FAC-2025-00010", "Trashed", "customer", 10, 20);
    exec("UPDATE commercial_documents SET deleted_at = CURRENT_TIMESTAMP, status = 'sent' "
         "WHERE document_number = 'FAC-2025-00010'");
  }

  std::string export_year(int year) {
    const auto answer = call_text("export_commercial_fec", R"({"year":)" + std::to_string(year) + "}");
    auto text = json::parse_json_value_text(answer);
    if (!text || !text->is_string()) return answer;
    return text->as_string();
  }
};

constexpr const char* kHeader =
    "JournalCode|JournalLib|EcritureNum|EcritureDate|CompteNum|CompteLib|PieceRef|PieceDate|EcritureLib|Debit|"
    "Credit|EcritureLet|DateLet|ValidDate|Montantdevise|Idevise\n";

constexpr const char* kGolden2025 =
    "VTE|Ventes|00000001|20250314|3421|Atlas Trading|FAC-2025-00001|20250314|invoice Atlas Trading|1200,00|0,00|||20250314|1200,00|MAD\n"
    "VTE|Ventes|00000001|20250314|7111|Vente|FAC-2025-00001|20250314|HT FAC-2025-00001|0,00|1000,00|||20250314|1000,00|MAD\n"
    "VTE|Ventes|00000001|20250314|4455|TVA|FAC-2025-00001|20250314|TVA FAC-2025-00001|0,00|200,00|||20250314|200,00|MAD\n"
    "VTE|Ventes|00000002|20250314|3421|Client   Nord|AV 7|20250314|credit_note  Client   Nord|0,00|100,00|||20250314|100,00|MAD\n"
    "VTE|Ventes|00000002|20250314|7111|Vente|AV 7|20250314|HT AV 7|100,00|0,00|||20250314|100,00|MAD\n"
    "ACH|Achats|00000003|20250401|4411|Fournisseur Sud|FAF-1|20250401|purchase_faf Fournisseur Sud|0,00|550,00|||20250401|550,00|MAD\n"
    "ACH|Achats|00000003|20250401|6111|Achat|FAF-1|20250401|HT FAF-1|500,00|0,00|||20250401|500,00|MAD\n"
    "ACH|Achats|00000003|20250401|3455|TVA|FAF-1|20250401|TVA FAF-1|50,00|0,00|||20250401|50,00|MAD\n"
    "ACH|Achats|00000004|20250402|4411|Fournisseur Sud|AVF-1|20250402|purchase_avf Fournisseur Sud|60,00|0,00|||20250402|60,00|MAD\n"
    "ACH|Achats|00000004|20250402|6111|Achat|AVF-1|20250402|HT AVF-1|0,00|50,00|||20250402|50,00|MAD\n"
    "ACH|Achats|00000004|20250402|3455|TVA|AVF-1|20250402|TVA AVF-1|0,00|10,00|||20250402|10,00|MAD\n"
    "ACH|Achats|00000005|20250501|4411|Atlas Trading|FAC-2025-00009|20250501|invoice Atlas Trading|0,00|12,07|||20250501|12,07|MAD\n"
    "ACH|Achats|00000005|20250501|6111|Achat|FAC-2025-00009|20250501|HT FAC-2025-00009|10,06|0,00|||20250501|10,06|MAD\n"
    "ACH|Achats|00000005|20250501|3455|TVA|FAC-2025-00009|20250501|TVA FAC-2025-00009|2,01|0,00|||20250501|2,01|MAD\n";

TEST_F(JournalExportTest, WritesIssuedDocumentsOfTheYearOnTheirJournalsSides) {
  seed_year();
  EXPECT_EQ(export_year(2025), std::string(kHeader) + kGolden2025);
  EXPECT_EQ(export_year(2023), kHeader);
  EXPECT_EQ(std::string(kHeader).size(), 164u);

  // The profile's account codes are used as stored.
  exec("UPDATE moroccan_company_profile SET receivable_account_code = '34210000'");
  EXPECT_NE(export_year(2025).find("|00000001|20250314|34210000|Atlas Trading|"), std::string::npos);

  sign_in("Chakib", "cashier");
  EXPECT_EQ(export_year(2025), "ERR: Permission denied: commercial_documents.exports");
}

TEST_F(JournalExportTest, FieldCleaningAndAmounts) {
  const struct {
    std::string raw, clean;
  } texts[] = {{" Client | Nord\r\n", "Client   Nord"}, {"|||", ""}, {"  plain  ", "plain"}, {"a\nb", "a b"}};
  for (const auto& t : texts) EXPECT_EQ(commercial::clean_export_field(t.raw), t.clean) << t.raw;
  const struct {
    std::int64_t cents;
    std::string text;
  } amounts[] = {{0, "0,00"},     {5, "0,05"},           {7, "0,07"},
                 {-1, "-0,01"},   {-250, "-2,50"},       {123456, "1234,56"},
                 {100000000, "1000000,00"}, {INT64_MIN, "-92233720368547758,08"}};
  for (const auto& a : amounts) EXPECT_EQ(commercial::export_amount(a.cents), a.text) << a.cents;
}

// Runs argv with a time limit; answers the exit status, or -1.
int run_program(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && ::access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
  return false;
}

// One row of the spreadsheet's text output: cells split at `separator`,
// double-quoted cells unquoted.
std::vector<std::string> csv_cells(const std::string& row, char separator) {
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (std::size_t i = 0; i < row.size(); ++i) {
    const char c = row[i];
    if (quoted) {
      if (c == '"' && i + 1 < row.size() && row[i + 1] == '"') cells.back() += '"', ++i;
      else if (c == '"') quoted = false;
      else cells.back() += c;
    } else if (c == '"') {
      quoted = true;
    } else if (c == separator) {
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  return cells;
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> cells_out;
  std::stringstream in(text);
  for (std::string field; std::getline(in, field, separator);) cells_out.push_back(field);
  if (!text.empty() && text.back() == separator) cells_out.emplace_back();
  return cells_out;
}

TEST_F(JournalExportTest, TheFileOpensInASpreadsheetWithSixteenCellsARow) {
  if (!on_path("soffice")) GTEST_SKIP() << "soffice is not installed";
  seed_year();
  const auto text = export_year(2025);
  ASSERT_EQ(text.rfind("JournalCode", 0), 0u) << text;
  // The spreadsheet's text import is chosen by the file's extension.
  const auto file = dir_.path() / "journal-2025.csv";
  std::ofstream(file, std::ios::binary) << text;
  const auto out_dir = dir_.path() / "converted";
  fs::create_directories(out_dir);

  // Every column as text, so entry numbers keep their zeros and amounts their
  // comma; the same options write the sheet back out, "|" between cells.
  std::string filter = "CSV:124,34,76,1,";
  for (int column = 1; column <= 16; ++column) filter += (column > 1 ? "/" : "") + std::to_string(column) + "/2";
  const int status = run_program({"timeout", "180", "soffice", "-env:UserInstallation=file://" +
                                      (dir_.path() / "office-profile").string(),
                                  "--headless", "--infilter=" + filter, "--convert-to", "csv", "--outdir",
                                  out_dir.string(), file.string()});
  ASSERT_EQ(status, 0);
  std::ifstream converted(out_dir / "journal-2025.csv", std::ios::binary);
  ASSERT_TRUE(converted) << "no csv written";
  std::stringstream read;
  read << converted.rdbuf();

  auto rows = split(read.str(), '\n');
  auto lines = split(text, '\n');
  lines.pop_back();  // after the last line feed
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  ASSERT_EQ(rows.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    auto row = rows[i];
    if (!row.empty() && row.back() == '\r') row.pop_back();
    const auto cells = csv_cells(row, '|');
    const auto fields = split(lines[i], '|');
    ASSERT_EQ(fields.size(), 16u) << lines[i];
    EXPECT_EQ(cells, fields) << "row " << i;
  }
}

}  // namespace
}  // namespace pos::test
