// The catalogue commands over a real store database, with a fake file dialog
// in place of the desktop's: it answers the path a test sets (or none, as a
// cancelled dialog) and remembers what it was asked.
#pragma once

#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "catalogs/compatibility_commands.hpp"
#include "commands/commands_test_support.hpp"
#include "platform/file_dialog.hpp"

namespace pos::test {

class FakeFileDialog {
 public:
  std::optional<std::filesystem::path> open(const platform::FileDialogRequest& request) {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    return answer_;
  }
  void answer(std::optional<std::filesystem::path> path) {
    std::lock_guard lock(mutex_);
    answer_ = std::move(path);
  }
  std::vector<platform::FileDialogRequest> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  mutable std::mutex mutex_;
  std::optional<std::filesystem::path> answer_;
  std::vector<platform::FileDialogRequest> requests_;
};

class CatalogCommandsTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    commands::CommandTable table;
    catalogs::register_compatibility_commands(table);
    start(std::move(table));
    former_dialog_ = platform::replace_file_dialog(
        [this](const platform::FileDialogRequest& request) { return dialog_.open(request); });
  }
  void TearDown() override {
    dispatcher_.reset();
    platform::replace_file_dialog(std::move(former_dialog_));
    CommandsTest::TearDown();
  }

  // Writes `content` to a file of the temp folder and answers its path.
  std::filesystem::path write_file(const std::string& name, const std::string& content) {
    const auto path = dir_.path() / name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  FakeFileDialog dialog_;
  platform::FileDialog former_dialog_;
};

}  // namespace pos::test

