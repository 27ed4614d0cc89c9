// Access tokens, constant-time comparison, the personal-data key, the
// personal-data folder guard and the per-terminal permission entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "accounts/pin_check.hpp"
#include "accounts/security_helpers.hpp"
#include "accounts_test_support.hpp"
#include "json/writer.hpp"

namespace pos::accounts {
namespace {

TEST(SecurityHelpers, TokensAreFreshLowerCaseHex) {
  auto a = random_hex_token();
  auto b = random_hex_token();
  EXPECT_NE(a, b);
  for (const auto& t : {a, b}) {
    EXPECT_EQ(t.size(), 64u);
    EXPECT_EQ(t.find_first_not_of("0123456789abcdef"), std::string::npos) << t;
  }
}

TEST(SecurityHelpers, ConstantTimeEqualityComparesWholeSecrets) {
  EXPECT_FALSE(constant_time_eq("abc", "abcd"));
  EXPECT_FALSE(constant_time_eq("abcd", "abce"));
  EXPECT_TRUE(constant_time_eq("", ""));
  auto token = random_hex_token();
  EXPECT_TRUE(constant_time_eq(token, std::string(token)));
}

TEST(SecurityHelpers, PersonalDataKeyIsBoundToTheMachine) {
  EXPECT_EQ(derive_pii_key("0A1B-2C3D-4E5F-6071"), derive_pii_key("0A1B-2C3D-4E5F-6071"));
  EXPECT_NE(derive_pii_key("0A1B-2C3D-4E5F-6071"), derive_pii_key("0A1B-2C3D-4E5F-6072"));
}

TEST(SecurityHelpers, FolderGuardKeepsFilesInsideThePersonalDataFolder) {
  test::TempDir home;
  auto pii = home.path() / "phoneshop_pii";
  auto sibling = home.path() / "phoneshop_pii_old";
  std::filesystem::create_directories(pii / "contracts");
  std::filesystem::create_directories(sibling);
  std::ofstream(pii / "contracts" / "a.bin") << "x";
  std::ofstream(sibling / "b.bin") << "x";
  std::ofstream(home.path() / "outside.bin") << "x";
  std::filesystem::create_symlink(home.path() / "outside.bin", pii / "link.bin");

  auto inside = ensure_inside_pii_dir(pii, pii / "contracts" / ".." / "contracts" / "a.bin");
  ASSERT_TRUE(inside);
  ASSERT_TRUE(inside->has_value());
  EXPECT_EQ(**inside, std::filesystem::canonical(pii / "contracts" / "a.bin"));

  EXPECT_FALSE(ensure_inside_pii_dir(pii, pii / "missing.bin").value().has_value());
  for (const auto& outside : {pii / ".." / "outside.bin", pii / "link.bin", sibling / "b.bin"}) {
    auto refused = ensure_inside_pii_dir(pii, outside);
    ASSERT_FALSE(refused) << outside;
    EXPECT_EQ(refused.error().message, "path outside phoneshop_pii dir") << outside;
  }
}

class TerminalPermissions : public test::AccountsDbTest {};

TEST_F(TerminalPermissions, OnlyAnObjectEntryIsAnswered) {
  exec(R"(INSERT OR REPLACE INTO settings (key, value) VALUES
          ('terminal_permissions', '{"till-2":{"allowed_users":[3,4]}}'))");
  EXPECT_EQ(json::json_value_to_text(read_terminal_permissions(database(), "till-2")), R"({"allowed_users":[3,4]})");
  EXPECT_TRUE(read_terminal_permissions(database(), "till-9").is_null());
  for (const char* stored : {"[1,2]", "5", "{broken"}) {
    exec(std::string("UPDATE settings SET value = '") + stored + "' WHERE key = 'terminal_permissions'");
    EXPECT_TRUE(read_terminal_permissions(database(), "till-2").is_null()) << stored;
  }
}

}  // namespace
}  // namespace pos::accounts
