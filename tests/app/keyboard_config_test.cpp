#include <gtest/gtest.h>

#include "app/keyboard_config.hpp"
#include "app/program_process.hpp"
#include "support/temp_dir.hpp"

namespace pos::app {
namespace {

using test::read_text;

void write(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

TEST(KeyboardConfig, FirstLoadWritesTheDefaultsInTheFileForm) {
  test::TempDir dir;
  EXPECT_EQ(load_config(dir.path()), Config{});
  EXPECT_EQ(read_text(dir.path() / "config.json"),
            "{\n  \"suffix\": \"ENTER\",\n  \"prefix\": \"\",\n  \"typing_delay\": 10,\n  \"sound_enabled\": true,\n"
            "  \"start_minimized\": false,\n  \"auto_start\": false\n}");
}

TEST(KeyboardConfig, ReadsAValidFileAndReplacesAnInvalidOneKeepingACopy) {
  const std::string valid_other_order =
      R"({"auto_start":true,"extra":1,"typing_delay":0,"prefix":"\"","suffix":"TAB","sound_enabled":false,"start_minimized":true} )";
  {
    test::TempDir dir;
    write(dir.path() / "config.json", valid_other_order);
    Config expected{"TAB", "\"", 0, false, true, true};
    EXPECT_EQ(load_config(dir.path()), expected);
    EXPECT_EQ(read_text(dir.path() / "config.json"), valid_other_order);  // read, not rewritten
  }
  const std::string invalid[] = {
      R"({"suffix":"X","prefix":"","typing_delay":10,"sound_enabled":true,"start_minimized":false})",
      R"({"suffix":"X","prefix":"","typing_delay":-5,"sound_enabled":true,"start_minimized":false,"auto_start":false})",
      R"({"suffix":"X","prefix":"","typing_delay":2.5,"sound_enabled":true,"start_minimized":false,"auto_start":false})",
      R"({"suffix":"X","prefix":"","typing_delay":1,"sound_enabled":1,"start_minimized":false,"auto_start":false})",
      R"({"suffix":"X","prefix":"","typing_delay":1,"sound_enabled":true,"start_minimized":false,"auto_start":false} x)",
      R"({"suffix":"X","suffix":"Y","prefix":"","typing_delay":1,"sound_enabled":true,"start_minimized":false,"auto_start":false})",
  };
  for (const auto& text : invalid) {
    test::TempDir dir;
    write(dir.path() / "config.json", text);
    EXPECT_EQ(load_config(dir.path()), Config{}) << text;
    EXPECT_EQ(read_text(dir.path() / kInvalidConfigCopyName), text);
    EXPECT_EQ(read_text(dir.path() / "config.json"), config_file_text(Config{}));
  }
}

TEST(KeyboardConfig, AFailedSaveIsAnsweredAndChangesNeitherFileNorSharedRecord) {
  test::TempDir dir;
  SharedConfig shared(dir.path(), load_config(dir.path()));
  // A folder where the writer's temporary file must go makes the write fail
  // (also for root, who ignores permission bits).
  std::filesystem::create_directory(dir.path() / "config.json.tmp");
  Config next;
  next.suffix = "TAB";
  auto saved = shared.save(next);
  ASSERT_FALSE(saved);
  EXPECT_EQ(read_text(dir.path() / "config.json"), config_file_text(Config{}));
  EXPECT_EQ(saved.error().message.rfind("Failed to write config file: ", 0), 0u);
  EXPECT_EQ(shared.get(), Config{});
}

TEST(KeyboardConfig, ASaveReachesTheFileAndEveryReader) {
  test::TempDir dir;
  SharedConfig shared(dir.path(), load_config(dir.path()));
  Config next{"NONE", "#", 25, false, true, false};
  ASSERT_TRUE(shared.save(next));
  EXPECT_EQ(shared.get(), next);
  EXPECT_EQ(load_config(dir.path()), next);
}

}  // namespace
}  // namespace pos::app
