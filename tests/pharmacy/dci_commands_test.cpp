// The DCI catalogue: CSV imports with quotes and bad lines, replacement by
// code, entry saves, search, product links and the guards.
#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pharmacy/dci_import.hpp"
#include "rx_test_support.hpp"

namespace pos::pharmacy {
namespace {

class Dci : public test::RxTest {
 protected:
  void SetUp() override {
    RxTest::SetUp();
    sign_in("Admin", "admin");
  }
  std::string import(const std::string& path) {
    return call_text("import_dci_database_from_csv", R"({"filePath":)" + quoted(path) + "}");
  }
  std::string import_text(const std::string& name, const std::string& text) {
    return import(write_file(name, text).string());
  }
  std::string entry(const std::string& code) {
    return text_value(
        "SELECT dci_name || '|' || COALESCE(therapeutic_class, 'null') || '|' || COALESCE(default_dosage_form, "
        "'null') || '|' || COALESCE(common_dosages, 'null') || '|' || COALESCE(notes, 'null') FROM dci_database "
        "WHERE dci_code = '" + code + "'");
  }
};

TEST_F(Dci, ImportReadsQuotedFieldsAndReportsBadLinesByTheirFileLine) {
  const std::string csv =
      "\xEF\xBB\xBF" "code,name,class,form,dosages,notes\r\n"
      "N02BE01, Paracetamol ,Analgesic,tablet,500mg;1g,common\r\n"
      "J01CA04,\"Amoxicillin, trihydrate\",Antibiotic,\"capsule\",\"250mg, 500mg\",\"say \"\"hi\"\"\"\r\n"
      "\r\n"
      "ONLYCODE\r\n"
      "C1,,x\r\n"
      "  ,Name\r\n"
      "A1,Two fields\r\n"
      "A2,Eight,c,f,d,n,extra7,extra8\r\n"
      "M1,\"Multi\nline name\",  \r\n"
      "B1,\"open quote,never closed\r\n"
      "Z9,after\r\n";
  EXPECT_EQ(import_text("dci.csv", csv),
            R"({"imported":5,"skipped":5,"errors":["Line 4: not enough fields","Line 5: not enough fields",)"
            R"("Line 12: unterminated quoted field"]})");
  EXPECT_EQ(entry("N02BE01"), "Paracetamol|Analgesic|tablet|500mg;1g|common");
  EXPECT_EQ(entry("J01CA04"), "Amoxicillin, trihydrate|Antibiotic|capsule|250mg, 500mg|say \"hi\"");
  EXPECT_EQ(entry("A1"), "Two fields|null|null|null|null");
  EXPECT_EQ(entry("A2"), "Eight|c|f|d|n");
  EXPECT_EQ(entry("M1"), "Multi\nline name|null|null|null|null");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM dci_database WHERE dci_code IN ('code', 'C1', 'B1', 'Z9')"), 0);
  // The import stamps the database's own time form.
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM dci_database WHERE updated_at GLOB "
                       "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'"),
            5);
}

TEST_F(Dci, ImportReplacesEntriesByCodeAndALineTheDatabaseRefusesCostsOnlyItself) {
  EXPECT_EQ(call_text("upsert_dci_entry", R"({"entry":{"dci_code":"R1","dci_name":"Old","notes":"kept?"}})"), "1");
  exec("CREATE TRIGGER refuse_bad BEFORE INSERT ON dci_database WHEN NEW.dci_code = 'BAD' "
       "BEGIN SELECT RAISE(ABORT, 'refused by the shop'); END");
  EXPECT_EQ(import_text("r.csv", "h\nR1,New,Class\nBAD,x\nR2,Other\nR2,Later wins\n"),
            R"({"imported":3,"skipped":1,"errors":["Line 3: refused by the shop"]})");
  EXPECT_EQ(entry("R1"), "New|Class|null|null|null");
  EXPECT_NE(scalar_int("SELECT id FROM dci_database WHERE dci_code = 'R1'"), 1);
  EXPECT_EQ(entry("R2"), "Later wins|null|null|null|null");

  // Lines go in batches; a refusal in a later batch leaves every other line.
  std::string big = "header\n";
  for (int i = 0; i < 1203; ++i) big += (i == 777 ? std::string("BAD") : "K" + std::to_string(i)) + ",Name\n";
  EXPECT_EQ(import_text("big.csv", big), R"({"imported":1202,"skipped":1,"errors":["Line 779: refused by the shop"]})");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM dci_database WHERE dci_code GLOB 'K*'"), 1202);
}

TEST_F(Dci, FilesThatCannotBeReadFailTheImportAndWriteNothing) {
  EXPECT_EQ(import_text("empty.csv", ""), R"({"imported":0,"skipped":0,"errors":["Empty file"]})");
  EXPECT_EQ(import_text("header.csv", "code,name\r\n"), R"({"imported":0,"skipped":0,"errors":[]})");

  const auto missing = (dir_.path() / "missing.csv").string();
  EXPECT_EQ(import(missing), "ERR: " + missing + ": No such file or directory");
  EXPECT_EQ(import_text("latin1.csv", "h\nA1,Caf\xE9\n").rfind("ERR: File is not valid UTF-8: ", 0), 0u);
  // A FIFO would block the import for ever; a folder has no text.
  const auto pipe = (dir_.path() / "pipe.csv").string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(import(pipe), "ERR: " + pipe + ": not a regular file");
  EXPECT_EQ(import(dir_.path().string()), "ERR: " + dir_.path().string() + ": not a regular file");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM dci_database"), 0);
}

TEST_F(Dci, EntriesAreSavedSearchedAndLinkedToProducts) {
  EXPECT_EQ(call_text("upsert_dci_entry",
                      R"({"entry":{"dci_code":"B","dci_name":"beta","therapeutic_class":"Analgesic",)"
                      R"("default_dosage_form":"syrup","created_at":"ignored"}})"),
            "1");
  EXPECT_EQ(call_text("upsert_dci_entry", R"({"entry":{"dci_code":"A","dci_name":"Alpha"}})"), "2");
  EXPECT_EQ(call_text("upsert_dci_entry", R"({"entry":{"dci_code":"G","dci_name":"Gamma","therapeutic_class":"x"}})"),
            "3");
  EXPECT_EQ(call_text("upsert_dci_entry", R"({"entry":{"dci_code":"A","dci_name":"Dup"}})"),
            "ERR: UNIQUE constraint failed: dci_database.dci_code");
  EXPECT_EQ(call_text("upsert_dci_entry", R"({"entry":{"id":99,"dci_code":"Z","dci_name":"Z"}})"),
            "ERR: Invalid parameter name: DCI entry 99 not found");
  EXPECT_EQ(call_text("upsert_dci_entry", R"({"entry":{"id":2,"dci_code":"A","dci_name":"Alpha 2"}})"), "2");

  EXPECT_EQ(call_text("list_dci_entries", R"({"query":"analg"})"),
            R"([{"id":1,"dci_code":"B","dci_name":"beta","therapeutic_class":"Analgesic",)"
            R"("default_dosage_form":"syrup","common_dosages":null,"notes":null,)"
            R"("created_at":"2026-03-01T10:00:00.250+00:00","updated_at":"2026-03-01T10:00:00.250+00:00"}])");
  auto names = [&](const std::string& args) {
    auto text = call_text("list_dci_entries", args);
    std::string out;
    for (std::size_t at = text.find("\"dci_code\":\""); at != std::string::npos;
         at = text.find("\"dci_code\":\"", at + 1))
      out += text.substr(at + 12, 1);
    return out;
  };
  EXPECT_EQ(names("{}"), "AGB");  // byte order of the names: upper case first
  EXPECT_EQ(names(R"({"query":"  "})"), "AGB");
  EXPECT_EQ(names(R"({"limit":1})"), "A");
  EXPECT_EQ(names(R"({"query":"a"})"), "AGB");
  EXPECT_EQ(names(R"({"query":"g"})"), "GB");  // code G, and "Analgesic"
  EXPECT_EQ(names(R"({"query":"a "})"), "A");  // only "Alpha 2" holds the blank

  const auto product = insert_product("P1");
  EXPECT_EQ(call_text("link_product_to_dci", R"({"productId":)" + std::to_string(product) + R"(,"dciCode":"B"})"),
            "null");
  EXPECT_EQ(text_value("SELECT dci_code || '|' || dci_name || '|' || therapeutic_class || '|' || dosage_form FROM "
                       "products WHERE id = " + std::to_string(product)),
            "B|beta|Analgesic|syrup");
  EXPECT_EQ(call_text("link_product_to_dci", R"({"productId":)" + std::to_string(product) + R"(,"dciCode":"A"})"),
            "null");
  EXPECT_EQ(text_value("SELECT dci_name || '|' || COALESCE(therapeutic_class, 'null') || '|' || "
                       "COALESCE(dosage_form, 'null') FROM products WHERE id = " + std::to_string(product)),
            "Alpha 2|null|null");
  EXPECT_EQ(call_text("link_product_to_dci", R"({"productId":)" + std::to_string(product) + R"(,"dciCode":"b"})"),
            "ERR: Invalid parameter name: DCI code not found in database");
  EXPECT_EQ(text_value("SELECT dci_code FROM products WHERE id = " + std::to_string(product)), "A");
  EXPECT_EQ(call_text("link_product_to_dci", R"({"productId":999,"dciCode":"A"})"),
            "ERR: Invalid parameter name: Product 999 not found");
}

TEST_F(Dci, CommandsNeedTheirPermission) {
  const auto user = sign_in("Amal", "pharmacist");
  struct Case {
    std::string command;
    std::string body;
    std::string key;
  };
  const std::vector<Case> cases = {
      {"upsert_dci_entry", R"({"entry":{"dci_code":"A","dci_name":"A"}})", "pharmacy.dci.manage"},
      {"import_dci_database_from_csv", R"({"filePath":"/nonexistent.csv"})", "pharmacy.dci.manage"},
      {"link_product_to_dci", R"({"productId":1,"dciCode":"A"})", "products.edit"},
  };
  for (const auto& c : cases) EXPECT_EQ(call_text(c.command, c.body), "ERR: Permission denied: " + c.key) << c.command;
  EXPECT_EQ(call_text("list_dci_entries"), "[]");  // the pharmacist may look
  set_override(user.id, "pharmacy.dci.view", false);
  EXPECT_EQ(call_text("list_dci_entries"), "ERR: Permission denied: pharmacy.dci.view");
  // The entry reader refuses a missing name before any guard.
  EXPECT_NE(call_text("upsert_dci_entry", R"({"entry":{"dci_code":"A"}})").find("missing field `dci_name`"),
            std::string::npos);
}

}  // namespace
}  // namespace pos::pharmacy
