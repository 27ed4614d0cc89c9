// The Linux stand-in of the file dialog runs the zenity found on PATH. A
// script of that name in a temp folder plays it: it records its arguments
// and answers with the output and exit status the test gives it.
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/file_dialog.hpp"
#include "support/temp_dir.hpp"

namespace pos::test {
namespace {

class ZenityFileDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    former_path_ = path ? path : "";
    write(bin_.path() / "zenity",
          "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"${0%/*}/args\"\ncat \"${0%/*}/out\"\nexit \"$(cat \"${0%/*}/exit\")\"\n");
    std::filesystem::permissions(bin_.path() / "zenity", std::filesystem::perms::owner_all);
    ::setenv("PATH", (bin_.path().string() + ":" + former_path_).c_str(), 1);
  }
  void TearDown() override { ::setenv("PATH", former_path_.c_str(), 1); }

  static void write(const std::filesystem::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
  }
  std::string recorded_arguments() const {
    std::ifstream in(bin_.path() / "args");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  platform::FileDialogRequest request_{"Import display compatibility catalog", "Brantel catalog", {"json"}};
  TempDir bin_;
  std::string former_path_;
};

TEST_F(ZenityFileDialog, TheChoiceIsThePrintedPathOfASuccessfulRun) {
  struct Case {
    std::string output;
    int exit_status;
    std::optional<std::filesystem::path> chosen;
  };
  const Case cases[] = {
      {"/home/shop/catalog.json\n", 0, "/home/shop/catalog.json"},
      {"/home/shop/my catalogs/case 2.json\n", 0, "/home/shop/my catalogs/case 2.json"},
      {"/home/shop/no-line-end.json", 0, "/home/shop/no-line-end.json"},
      {"", 1, std::nullopt},                            // cancelled
      {"/home/shop/catalog.json\n", 5, std::nullopt},   // failed after printing
      {"", 0, std::nullopt},                            // nothing chosen
  };
  for (const Case& c : cases) {
    write(bin_.path() / "out", c.output);
    write(bin_.path() / "exit", std::to_string(c.exit_status));
    EXPECT_EQ(platform::zenity_file_dialog(request_), c.chosen) << c.output << " exit " << c.exit_status;
  }
  // One argument each, the filter with its spaces intact: no shell in between.
  EXPECT_EQ(recorded_arguments(),
            "--file-selection\n--title=Import display compatibility catalog\n--file-filter=Brantel catalog | *.json\n");
}

TEST_F(ZenityFileDialog, NoZenityOnThePathIsNoChoice) {
  TempDir empty;
  ::setenv("PATH", empty.path().c_str(), 1);
  EXPECT_EQ(platform::zenity_file_dialog(request_), std::nullopt);
}

TEST_F(ZenityFileDialog, AnInstalledDialogReplacesTheStandInUntilRemoved) {
  auto former = platform::replace_file_dialog(
      [](const platform::FileDialogRequest& request) { return std::optional<std::filesystem::path>(request.title); });
  EXPECT_EQ(platform::current_file_dialog()(request_), std::filesystem::path("Import display compatibility catalog"));
  platform::replace_file_dialog(std::move(former));

  write(bin_.path() / "out", "/from/zenity.json\n");
  write(bin_.path() / "exit", "0");
  EXPECT_EQ(platform::current_file_dialog()(request_), std::filesystem::path("/from/zenity.json"));
}

}  // namespace
}  // namespace pos::test
