// Installing a catalogue package: skip when current, replace when newer,
// refuse an older or invalid package or one over 5 MiB before any write, and
// keep the previous catalogue whole when a write fails.
#include <chrono>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "catalog_fixtures.hpp"
#include "catalogs/catalog_install.hpp"
#include "base/crypto_text.hpp"
#include "base/time_text.hpp"

namespace pos::catalogs {
namespace {

using test::case_package;
using ::testing::ElementsAre;

const auto kFirstInstall = std::chrono::sys_days{std::chrono::year{2026} / 3 / 4} + std::chrono::hours{5};
const auto kLaterInstall = kFirstInstall + std::chrono::hours{24};

class CatalogInstall : public test::CatalogTest {
 protected:
  Result<CaseCatalogStatus> install_case(const std::string& package,
                                         InstallClock::time_point now = kFirstInstall) {
    auto g = guard();
    return install_case_catalog(*g, package, now);
  }
  std::vector<std::string> case_group_ids() {
    auto g = guard();
    return db::query_rows(*g, "SELECT group_id FROM case_compatibility_groups ORDER BY group_id", {}, db::read_text)
        .value_or(std::vector<std::string>{"<failed>"});
  }
};

TEST_F(CatalogInstall, FillsTheTablesAndAnswersTheStatus) {
  const std::string package = case_package("2026-01-10", {"shell:a", "shell:b"});
  auto status = install_case(package);
  ASSERT_TRUE(status) << status.error().message;

  EXPECT_EQ(status->provider, "bundled");
  EXPECT_EQ(status->catalog_version, "2026-01-10");
  EXPECT_EQ(status->built_at, "2026-01-10T08:00:00Z");
  EXPECT_EQ(status->installed_at, "2026-03-04T05:00:00+00:00");
  EXPECT_EQ(status->bundle_sha256, sha256_hex(package));
  // The package says 99; what counts is the groups it holds.
  EXPECT_EQ(status->group_count, 2);
  EXPECT_THAT(status->brands, ElementsAre("Samsung"));
  EXPECT_THAT(status->case_types, ElementsAre(CaseTypeSource{"clear", "Clear"}, CaseTypeSource{"shell", "Shell"}));
  EXPECT_EQ(count("SELECT group_count FROM case_catalog_meta WHERE provider='bundled'"), 2);
  EXPECT_THAT(case_group_ids(), ElementsAre("shell:a", "shell:b"));
}

TEST_F(CatalogInstall, TheSamePackageAgainWritesNothing) {
  const std::string package = case_package("2026-01-10", {"shell:a"});
  ASSERT_TRUE(install_case(package, kFirstInstall));
  const std::int64_t changes = count("SELECT total_changes()");

  auto again = install_case(package, kLaterInstall);
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(again->installed_at, "2026-03-04T05:00:00+00:00");
  EXPECT_EQ(count("SELECT total_changes()"), changes);
}

TEST_F(CatalogInstall, ANewerOrChangedPackageReplacesTheGroups) {
  ASSERT_TRUE(install_case(case_package("2026-01-10", {"shell:a", "shell:b"})));

  const std::string newer = case_package("2026-02-01", {"shell:b", "shell:c"});
  auto replaced = install_case(newer, kLaterInstall);
  ASSERT_TRUE(replaced) << replaced.error().message;
  EXPECT_EQ(replaced->catalog_version, "2026-02-01");
  EXPECT_EQ(replaced->installed_at, "2026-03-05T05:00:00+00:00");
  EXPECT_THAT(case_group_ids(), ElementsAre("shell:b", "shell:c"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM case_catalog_case_types"), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM case_catalog_meta"), 1);

  // Same version, other bytes (one more line end): installed again.
  auto changed = install_case(newer + "\r\n", kLaterInstall + std::chrono::seconds{1});
  ASSERT_TRUE(changed) << changed.error().message;
  EXPECT_EQ(changed->bundle_sha256, sha256_hex(newer + "\r\n"));
  EXPECT_EQ(changed->installed_at, "2026-03-05T05:00:01+00:00");
}

TEST_F(CatalogInstall, AnOlderPackageIsRefusedAndTheInstalledOneKept) {
  ASSERT_TRUE(install_case(case_package("2026-02-01", {"shell:new"})));
  const std::string before = case_catalog_rows();

  auto refused = install_case(case_package("2026-01-10", {"shell:old"}), kLaterInstall);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "Invalid parameter name: Catalog 2026-01-10 is older than installed catalog 2026-02-01");
  EXPECT_EQ(refused.error().kind, ErrorKind::InvalidInput);
  EXPECT_EQ(case_catalog_rows(), before);
}

TEST_F(CatalogInstall, AnUnreadablePackageIsRefusedWithTheReadersTextAndPosition) {
  ASSERT_TRUE(install_case(case_package("2026-01-10", {"shell:a"})));
  const std::string before = case_catalog_rows();

  struct Case {
    std::string package;
    std::string message;
  };
  const Case cases[] = {
      {R"({"schema_version":1,"provider":"bundled","catalog_version":"2026-02-01","built_at":"x","case_types":[]})",
       "Invalid parameter name: Invalid catalog package: missing field `groups` at line 1 column 103"},
      {"{\"schema_version\":1,\r\n\"schema_version\":1}", "Invalid parameter name: Invalid catalog package: duplicate field `schema_version` at line 2 column 16"},
      {R"({"schema_version":"1"})", "Invalid parameter name: Invalid catalog package: invalid type: string \"1\", expected i64 at line 1 column 21"},
      {R"({"schema_version":1.0})", "Invalid parameter name: Invalid catalog package: invalid type: floating point `1.0`, expected i64 at line 1 column 21"},
      {case_package("2026-02-01", {"shell:b"}) + "x", "Invalid parameter name: Invalid catalog package: trailing characters at line 2 column 1"},
      {"\xEF\xBB\xBF" + case_package("2026-02-01", {"shell:b"}), "Invalid parameter name: Invalid catalog package: expected value at line 1 column 1"},
  };
  for (const Case& c : cases) {
    auto refused = install_case(c.package, kLaterInstall);
    ASSERT_FALSE(refused) << c.package;
    EXPECT_EQ(refused.error().message, c.message);
  }
  EXPECT_EQ(case_catalog_rows(), before);
}

TEST_F(CatalogInstall, PackagesOverFiveMebibytesAreRefusedBeforeReading) {
  const std::string package = case_package("2026-01-10", {"shell:a"});
  const std::string at_limit = package + std::string(5'242'880 - package.size(), ' ');
  auto installed = install_case(at_limit);
  ASSERT_TRUE(installed) << installed.error().message;

  auto refused = install_case(at_limit + " ", kLaterInstall);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "Invalid parameter name: Catalog package exceeds the 5 MB safety limit");
  EXPECT_EQ(installed->installed_at, text("SELECT installed_at FROM case_catalog_meta"));
}

TEST_F(CatalogInstall, AFailedWriteLeavesThePreviousCatalogueWhole) {
  ASSERT_TRUE(install_case(case_package("2026-01-10", {"shell:a", "shell:b"})));
  const std::string before = case_catalog_rows();
  {
    auto g = guard();
    exec(*g, "CREATE TRIGGER refuse_group BEFORE INSERT ON case_compatibility_groups "
             "WHEN NEW.group_id = 'shell:bad' BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
  }
  auto failed = install_case(case_package("2026-02-01", {"shell:c", "shell:bad"}), kLaterInstall);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "disk says no");
  EXPECT_EQ(case_catalog_rows(), before);

  // The connection is usable again: no savepoint was left open.
  auto g = guard();
  EXPECT_TRUE(db::conn_execute_no_params(*g, "BEGIN IMMEDIATE")) << "a transaction was left open";
  exec(*g, "ROLLBACK");
}

TEST_F(CatalogInstall, BatteryValuesMayBeMissingAndWholeVoltsReadAsReals) {
  auto g = guard();
  auto installed = install_battery_catalog(*g, test::battery_package(), kFirstInstall);
  ASSERT_TRUE(installed) << installed.error().message;
  auto row = db::query_row(*g,
                           "SELECT nominal_capacity_mah IS NULL, typeof(nominal_voltage), nominal_voltage, cell_count "
                           "FROM battery_compatibility_groups",
                           {}, [](const db::Row& r) -> Result<std::string> {
                             return fmt::format("{} {} {} {}", TRY(r.get_int64(0)), TRY(r.get_text(1)),
                                                TRY(r.get_double(2)), TRY(r.get_int64(3)));
                           });
  ASSERT_TRUE(row) << row.error().message;
  EXPECT_EQ(*row, "1 real 4 1");
}

TEST_F(CatalogInstall, ScreenProtectorLinesAndGroupsInAnyKeyOrder) {
  auto g = guard();
  auto installed = install_screen_protector_catalog(*g, test::screen_protector_package(), kFirstInstall);
  ASSERT_TRUE(installed) << installed.error().message;
  ASSERT_EQ(installed->lines.size(), 1u);
  EXPECT_EQ(installed->lines[0].source_url, "bundled://super_d/2026-01-01");
  EXPECT_EQ(installed->group_count, 1);
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM screen_protector_compatibility_groups WHERE group_id='super_d:1'"), 1);
}

TEST(CatalogInstallStamps, InstalledAtUsesTheFewestFractionDigitsThatHoldTheTime) {
  using namespace std::chrono;
  const auto base = sys_days{year{2026} / 12 / 31} + hours{23} + minutes{59} + seconds{58};
  struct Case {
    nanoseconds extra;
    const char* text;
  };
  const Case cases[] = {
      {nanoseconds{0}, "2026-12-31T23:59:58+00:00"},
      {milliseconds{500}, "2026-12-31T23:59:58.500+00:00"},
      {microseconds{123'456}, "2026-12-31T23:59:58.123456+00:00"},
      {microseconds{1'000}, "2026-12-31T23:59:58.001+00:00"},
      {nanoseconds{7}, "2026-12-31T23:59:58.000000007+00:00"},
      {seconds{2}, "2027-01-01T00:00:00+00:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rfc3339_utc(time_point_cast<system_clock::duration>(base + c.extra)), c.text);
  }
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace pos::catalogs
