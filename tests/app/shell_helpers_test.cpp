// The small shell helpers: parcel status, product command keys, shift ids and
// the file-manager opener (with a stand-in opener on the PATH).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "app/shell_helpers.hpp"
#include "json/json.hpp"
#include "support/temp_dir.hpp"

namespace pos::app {
namespace {

TEST(ShellHelpers, ParcelStatusPrefersTopLevelTexts) {
  struct Case {
    const char* answer;
    std::optional<std::string> status;
  };
  const Case cases[] = {
      {R"({"status":"Delivered","parcel":{"status":"x"}})", "delivered"},
      {R"({"status":3,"state":"IN_TRANSIT"})", "in_transit"},
      {R"({"parcel":{"status":"Returned"}})", "returned"},
      {R"({"parcel":{"status":7}})", std::nullopt},
      {R"([1])", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(extract_parcel_status(*json::parse_json_value_text(c.answer)), c.status) << c.answer;
  }
}

TEST(ShellHelpers, ProductCommandKeysMatchExactly) {
  EXPECT_EQ(product_permission_keys("add_product"), "products.add");
  EXPECT_EQ(product_permission_keys("delete_category"), "products.edit");
  EXPECT_EQ(product_permission_keys("increment_product_stock"), "inventory.adjust");
  EXPECT_EQ(product_permission_keys("update_product_cost_price"), "products.cost");
  EXPECT_EQ(product_permission_keys("add_product_x"), std::nullopt);
  EXPECT_EQ(product_permission_keys("Add_product"), std::nullopt);
}

TEST(ShellHelpers, ScheduleShiftIdsAreFresh) {
  auto a = new_schedule_shift_public_id();
  auto b = new_schedule_shift_public_id();
  EXPECT_NE(a, b);
  EXPECT_TRUE(std::regex_match(a, std::regex("sch_[0-9]+_[0-9]+"))) << a;
}

TEST(ShellHelpers, TheOpenerGetsTheFolderAsOneArgumentWithoutAShell) {
  test::TempDir dir;
  auto record = dir.path() / "args.txt";
  auto opener = dir.path() / "xdg-open";
  {
    std::ofstream script(opener);
    script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << record.string() << "'\n";
  }
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  auto folder = dir.path() / "a b; touch pwned";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "receipt.pdf") << "x";

  const char* old_path = std::getenv("PATH");
  std::string saved = old_path ? old_path : "";
  ::setenv("PATH", dir.path().c_str(), 1);
  auto revealed = reveal_path_in_explorer((folder / "receipt.pdf").string());
  ::setenv("PATH", saved.c_str(), 1);
  ASSERT_TRUE(revealed) << revealed.error().message;

  std::string text;
  for (int i = 0; i < 100 && text.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(record);
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
  }
  EXPECT_EQ(text, "1\n" + folder.string() + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "pwned"));

  ::setenv("PATH", dir.path().c_str(), 1);
  std::filesystem::remove(opener);
  auto missing = reveal_path_in_explorer(folder.string());
  ::setenv("PATH", saved.c_str(), 1);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message.rfind("Failed to open explorer: ", 0), 0u);
}

}  // namespace
}  // namespace pos::app
