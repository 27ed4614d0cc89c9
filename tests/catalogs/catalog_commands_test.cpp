// The import commands through the command handler: the dialog, the file
// checks before the install, the install's answers and refusals; and the
// guards in front of every catalogue command.
#include <chrono>
#include <future>
#include <string>
#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "catalog_commands_test_support.hpp"
#include "catalog_fixtures.hpp"
#include "catalogs/catalog_install.hpp"
#include "json/value.hpp"

namespace pos::test {
namespace {

using json::Value;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

void set(Value& object, const char* key, Value value) { object.as_object().set(key, std::move(value)); }

std::string with_version(const std::string& package, const char* version) {
  return edited(package, [version](Value& p) { set(p, "catalog_version", Value(version)); });
}

class CatalogImportCommands : public CatalogCommandsTest {
 protected:
  void SetUp() override {
    CatalogCommandsTest::SetUp();
    sign_in("owner", "admin");
  }
  std::string case_meta() {
    auto g = guard();
    auto row = db::query_row(*g,
                             "SELECT catalog_version || ' ' || bundle_sha256 || ' ' || installed_at || ' ' || "
                             "group_count FROM case_catalog_meta WHERE provider = 'bundled'",
                             {}, db::read_text);
    return row.value_or("<none>");
  }
};

TEST_F(CatalogImportCommands, EachImportShowsItsDialogAndACancelChangesNothing) {
  struct Case {
    const char* command;
    const char* title;
  };
  const Case cases[] = {
      {"case_catalog_import", "Import phone case compatibility catalog"},
      {"battery_catalog_import", "Import replacement battery compatibility catalog"},
      {"display_catalog_import", "Import display compatibility catalog"},
      {"charging_catalog_import", "Import charging port / flex compatibility catalog"},
      {"screen_protector_catalog_import", "Import screen protector catalog"},
  };
  const std::string before = case_meta();
  dialog_.answer(std::nullopt);
  for (const Case& c : cases) EXPECT_EQ(call_text(c.command), "null") << c.command;

  const auto requests = dialog_.requests();
  ASSERT_EQ(requests.size(), std::size(cases));
  for (std::size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i].title, cases[i].title);
    EXPECT_EQ(requests[i].filter_name, "Brantel catalog");
    EXPECT_EQ(requests[i].extensions, std::vector<std::string>{"json"});
  }
  EXPECT_EQ(case_meta(), before);
  EXPECT_EQ(denied_rows(), 0);
}

TEST_F(CatalogImportCommands, ImportsAnswerTheStatusSkipTheSamePackageAndRefuseAnOlderOne) {
  // The file's name is not tested: any chosen file is read.
  dialog_.answer(write_file("cases.txt", case_package("2099-02-01", {"shell:a", "shell:b"})));
  const std::string imported = call_text("case_catalog_import");
  EXPECT_THAT(imported, StartsWith(R"({"provider":"bundled","catalog_version":"2099-02-01",)"));
  EXPECT_THAT(imported, HasSubstr(R"("installed_at":"2026-03-01T10:00:00.250+00:00")"));
  EXPECT_THAT(imported, HasSubstr(R"("group_count":2,"brands":["Samsung"],"case_types":[)"));
  EXPECT_EQ(imported, call_text("case_catalog_status"));

  // The same package again is skipped: installed_at keeps its time.
  dispatcher_->services().clock = [] { return kPinnedNow + std::chrono::hours(1); };
  EXPECT_EQ(call_text("case_catalog_import"), imported);

  const std::string installed = case_meta();
  dialog_.answer(write_file("old.json", case_package("2099-01-01", {"shell:c"})));
  EXPECT_EQ(call_text("case_catalog_import"),
            "ERR: Invalid parameter name: Catalog 2099-01-01 is older than installed catalog 2099-02-01");
  EXPECT_EQ(case_meta(), installed);

  dialog_.answer(write_file("new.json", case_package("2099-03-01", {"shell:d"})));
  EXPECT_THAT(call_text("case_catalog_import"), HasSubstr(R"("catalog_version":"2099-03-01")"));
  EXPECT_THAT(case_meta(), StartsWith("2099-03-01 "));
  EXPECT_THAT(case_meta(), HasSubstr(" 2026-03-01T11:00:00.250+00:00 1"));

  // The other kinds reach their own catalogue.
  dialog_.answer(write_file("battery.json", with_version(battery_package(), "2099-01-01")));
  EXPECT_THAT(call_text("battery_catalog_import"), HasSubstr(R"("part_types":[{"part_type":"battery")"));
  dialog_.answer(write_file("sp.json", with_version(screen_protector_package(), "2099-01-01")));
  EXPECT_THAT(call_text("screen_protector_catalog_import"), HasSubstr(R"("lines":[{"line_id":"super_d")"));
}

TEST_F(CatalogImportCommands, FilesThatCannotBeReadOrInstalledChangeNothing) {
  const std::string package = case_package("2099-02-01", {"shell:a"});
  const std::string at_limit = package + std::string(5'242'880 - package.size(), ' ');
  const auto fifo = dir_.path() / "pipe.json";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  struct Case {
    const char* name;
    std::filesystem::path path;
    std::string answer;
  };
  const Case cases[] = {
      {"one byte over", write_file("big.json", at_limit + " "),
       "ERR: Catalog package exceeds the 5 MB safety limit"},
      {"not UTF-8", write_file("latin1.json", package.substr(0, 20) + "\xE9" + package.substr(20)),
       "ERR: Could not read catalog package: invalid utf-8 sequence of 1 bytes from index 20"},
      // A FIFO would block a plain read for ever.
      {"fifo", fifo, "ERR: Could not read catalog package: not a regular file"},
      {"folder", dir_.path(), "ERR: Could not read catalog package: not a regular file"},
      {"gone", dir_.path() / "deleted.json", "ERR: Could not read catalog package: No such file or directory"},
      {"refused", write_file("bundled.json", edited(package, [](Value& p) { set(p, "provider", Value("Bundled")); })),
       "ERR: Invalid parameter name: Catalog provider is not supported"},
      // A byte-order mark is handed to the install as it is.
      {"byte-order mark", write_file("bom.json", "\xEF\xBB\xBF" + package),
       "ERR: Invalid parameter name: Invalid catalog package: expected value at line 1 column 1"},
  };
  const std::string before = case_meta();
  for (const Case& c : cases) {
    dialog_.answer(c.path);
    EXPECT_EQ(call_text("case_catalog_import"), c.answer) << c.name;
    EXPECT_EQ(case_meta(), before) << c.name;
  }

  // Exactly at the limit is read and installed.
  dialog_.answer(write_file("limit.json", at_limit));
  EXPECT_THAT(call_text("case_catalog_import"), HasSubstr(R"("catalog_version":"2099-02-01")"));
}

TEST_F(CatalogImportCommands, AStatusIsAnsweredWhileADialogIsOpen) {
  std::promise<void> opened;
  std::promise<void> closed;
  auto closed_future = closed.get_future().share();
  platform::replace_file_dialog([&opened, closed_future](const platform::FileDialogRequest&) {
    opened.set_value();
    closed_future.wait();
    return std::optional<std::filesystem::path>();
  });
  auto import = std::async(std::launch::async, [this] { return call_text("case_catalog_import"); });
  opened.get_future().wait();

  EXPECT_THAT(call_text("case_catalog_status"), StartsWith(R"({"provider":"bundled",)"));
  EXPECT_EQ(import.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  closed.set_value();
  EXPECT_EQ(import.get(), "null");
}

class CatalogCommandGuards : public CatalogCommandsTest {};

TEST_F(CatalogCommandGuards, PhoneRegisterReadsEveryCatalogueButCannotImport) {
  const auto clerk = sign_in("clerk", "cashier");
  set_override(clerk.id, "phone_register", true);
  for (const char* catalog : {"case", "battery", "display", "charging", "screen_protector"}) {
    EXPECT_THAT(call_text(std::string(catalog) + "_catalog_status"), StartsWith(R"({"provider":"bundled",)"))
        << catalog;
  }
  EXPECT_EQ(denied_rows(), 0);

  EXPECT_EQ(call_text("case_catalog_import"), "ERR: Permission denied: settings.manage");
  EXPECT_TRUE(dialog_.requests().empty());
  EXPECT_EQ(denied_rows(), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = 'permission.denied' "
                       "AND details LIKE '%settings.manage%'"),
            1);
}

TEST_F(CatalogCommandGuards, ReadersNeedOneOfTheTwoKeys) {
  EXPECT_EQ(call_text("display_catalog_status"), "ERR: Authentication required");
  EXPECT_EQ(call_text("display_catalog_import"), "ERR: Authentication required");
  EXPECT_EQ(denied_rows(), 0);

  sign_in("till", "cashier");
  EXPECT_EQ(call_text("display_catalog_status"), "ERR: Permission denied");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = 'permission.denied' "
                       "AND details LIKE '%screen_protector_compatibility OR phone_register%'"),
            1);
  EXPECT_EQ(denied_rows(), 1);
}

}  // namespace
}  // namespace pos::test

namespace pos::test {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

class CatalogSearchCommands : public CatalogCommandsTest {
 protected:
  void SetUp() override {
    CatalogCommandsTest::SetUp();
    sign_in("tech", "technician");
    auto g = guard();
    auto installed = catalogs::install_case_catalog(*g, case_package("2099-02-01", {"shell:a"}));
    ASSERT_TRUE(installed) << installed.error().message;
  }
};

TEST_F(CatalogSearchCommands, SearchesAnswerTheResultWithTheCatalogueStatus) {
  const std::string status = call_text("case_catalog_status");
  const std::string found = call_text("case_compatibility_search", R"({"query":"SAM A12"})");
  EXPECT_THAT(found, StartsWith(R"({"query":"SAM A12","normalized_query":)"));
  EXPECT_THAT(found, HasSubstr(R"("total_matches":1,"matches":[{)"));
  EXPECT_THAT(found, EndsWith(R"(,"catalog":)" + status + "}"));

  // Null filters are no filters; keys of other catalogues and unknown keys are ignored.
  for (const char* body : {R"({"query":"SAM A12","caseType":null,"brand":null})",
                           R"({"query":"SAM A12","partType":"nothing","lineId":"x","extra":1})"}) {
    EXPECT_EQ(call_text("case_compatibility_search", body), found) << body;
  }
  EXPECT_THAT(call_text("case_compatibility_search", R"({"query":"SAM A12","caseType":"clear"})"),
              HasSubstr(R"("total_matches":0,"matches":[])"));

  EXPECT_EQ(call_text("case_compatibility_search", R"({"query":"  "})"),
            "ERR: Invalid parameter name: Enter a model name between 1 and 80 characters");
}

TEST_F(CatalogSearchCommands, MalformedCallsAreRefusedBeforeTheGuard) {
  session_.clear();
  for (const char* body : {R"({})", R"({"query":12})", R"({"query":"A12","brand":5})", R"({"query":"A12","caseType":[]})"}) {
    const std::string answer = call_text("case_compatibility_search", body);
    EXPECT_THAT(answer, StartsWith("ERR: ")) << body;
    EXPECT_THAT(answer, Not(HasSubstr("Authentication required"))) << body;
  }
  EXPECT_EQ(call_text("case_compatibility_search", R"({"query":"A12"})"), "ERR: Authentication required");

  sign_in("till", "cashier");
  EXPECT_EQ(call_text("battery_compatibility_search", R"({"brand":"Samsung"})").find("ERR: Permission denied"),
            std::string::npos);
  EXPECT_EQ(denied_rows(), 0);
  EXPECT_EQ(call_text("battery_compatibility_search", R"({"query":"A50"})"), "ERR: Permission denied");
  EXPECT_EQ(denied_rows(), 1);
}

TEST_F(CatalogSearchCommands, PhoneRegisterSearchesEveryCatalogue) {
  const auto clerk = sign_in("clerk", "cashier");
  set_override(clerk.id, "phone_register", true);
  for (const char* command : {"case_compatibility_search", "battery_compatibility_search",
                              "display_compatibility_search", "charging_compatibility_search",
                              "screen_protector_compatibility_search"}) {
    EXPECT_THAT(call_text(command, R"({"query":"Galaxy A52"})"), StartsWith(R"({"query":"Galaxy A52",)")) << command;
  }
  EXPECT_EQ(denied_rows(), 0);
}

}  // namespace
}  // namespace pos::test
