// The export folder among the user's folders, the bare file-name rules and
// the file write.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "backup/export_container.hpp"
#include "backup/export_path.hpp"
#include "backup/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace pos::backup {
namespace {

namespace fs = std::filesystem;

std::string outcome(const Result<std::string>& result) { return result ? *result : "ERR: " + result.error().message; }

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ExportFileName, IsOneTrimmedComponentWithoutForbiddenCharactersAndWithTheExtension) {
  const std::string directory = "ERR: Export file name must not include directory components";
  const std::string required = "ERR: A valid export file name is required";
  const std::string invalid = "ERR: Export file name contains invalid characters";
  const std::string extension = "ERR: Export file name must end with .enc";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Report.ENC", "Report.ENC"},
      {" backup.enc ", "backup.enc"},
      {"a.b.enc", "a.b.enc"},
      {"ventes été.enc", "ventes été.enc"},
      {"backup.enc/", "backup.enc"},  // a trailing separator ends the one component
      {"sub\\backup.enc", directory},
      {"sub/backup.enc", directory},
      {"reports\\sales.enc", directory},
      {"C:backup.enc", directory},
      {"\\backup.enc", directory},
      {"/tmp/backup.enc", directory},
      {"\\\\server\\share\\backup.enc", directory},
      {"./backup.enc", directory},
      {"../backup.enc", directory},
      {"", directory},
      {"   ", required},
      {"..", required},
      {".", required},
      {"C:", required},
      {"\\", required},
      {"a<b.enc", invalid},
      {"a|b.enc", invalid},
      {"a\tb.enc", invalid},
      {"a\u0085b.enc", invalid},  // a C1 control character
      {"a:b.enc", directory},  // a drive in front
      {"ab:c.enc", invalid},
      {"what?.enc", invalid},
      {"\"q\".enc", invalid},
      {".enc", extension},
      {"backup", extension},
      {"backup.xlsx", extension},
      {"backup.enc.", extension},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(outcome(check_export_file_name(name, "enc")), expected) << name;
  EXPECT_EQ(outcome(check_export_file_name("stock.csv", "xlsx")), "ERR: Export file name must end with .xlsx");
}

TEST(ExportFolder, IsTheFirstKnownFolderWithItsSubfolderCreatedBeforeTheNameIsChecked) {
  test::TempDir dir;
  KnownFolders folders;
  EXPECT_EQ(resolve_export_path(folders, "a.enc", "enc").error().message, "Unable to determine an export directory");

  folders.profile = dir.path() / "home";
  folders.desktop = dir.path() / "Desktop";
  folders.documents = dir.path() / "Documents";
  const auto in_documents = resolve_export_path(folders, " a.enc ", "enc");
  ASSERT_TRUE(in_documents) << in_documents.error().message;
  EXPECT_EQ(*in_documents, dir.path() / "Documents" / "Brantel Exports" / "a.enc");
  EXPECT_TRUE(fs::is_directory(dir.path() / "Documents" / "Brantel Exports"));
  EXPECT_FALSE(fs::exists(*in_documents));  // no file is made

  // A refused name still leaves the folder made; no file appears.
  folders.downloads = dir.path() / "Downloads";
  EXPECT_EQ(resolve_export_path(folders, "a.xlsx", "enc").error().message, "Export file name must end with .enc");
  EXPECT_TRUE(fs::is_directory(dir.path() / "Downloads" / "Brantel Exports"));
  EXPECT_TRUE(fs::is_empty(dir.path() / "Downloads" / "Brantel Exports"));

  // Something that is not a folder stands where the folder goes.
  folders.downloads = dir.path() / "blocked";
  std::ofstream(dir.path() / "blocked") << "x";
  const auto blocked = resolve_export_path(folders, "a.enc", "enc");
  ASSERT_FALSE(blocked);
  EXPECT_TRUE(blocked.error().message.starts_with("Failed to create export directory: ")) << blocked.error().message;
  EXPECT_GT(blocked.error().message.size(), std::string("Failed to create export directory: ").size());
}

TEST(KnownFolders, FollowTheUserDirsFileThenTheUsualFoldersUnderHome) {
  test::TempDir dir;
  const fs::path home = dir.path() / "home";
  const fs::path config = dir.path() / "config";
  fs::create_directories(home / "Documents");
  fs::create_directories(config);
  test::ScopedEnv env;
  env.set("HOME", home.string());
  env.set("XDG_CONFIG_HOME", config.string());

  // No file and no Downloads folder: Documents it is.
  auto folders = system_known_folders();
  EXPECT_FALSE(folders.downloads);
  EXPECT_EQ(folders.documents, home / "Documents");
  EXPECT_FALSE(folders.desktop);
  EXPECT_EQ(folders.profile, home);
  const auto path = resolve_export_path("x.enc", "enc");
  ASSERT_TRUE(path) << path.error().message;
  EXPECT_EQ(*path, home / "Documents" / "Brantel Exports" / "x.enc");

  // The file names a translated Downloads folder; a folder pointed at the
  // home itself counts as unset.
  std::ofstream(config / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                           << "XDG_DESKTOP_DIR=\"$HOME/\"\n"
                                           << "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n"
                                           << "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n";
  folders = system_known_folders();
  EXPECT_EQ(folders.downloads, home / "Téléchargements");
  EXPECT_EQ(folders.documents, fs::path("/srv/docs"));
  EXPECT_FALSE(folders.desktop);

  env.set("HOME", std::nullopt);
  folders = system_known_folders();
  EXPECT_FALSE(folders.downloads || folders.documents || folders.desktop || folders.profile);
  EXPECT_EQ(resolve_export_path("x.enc", "enc").error().message, "Unable to determine an export directory");
}

TEST(ExportFile, ReplacesAFileOfTheSameNameAndAnswersTheSystemsErrorText) {
  test::TempDir dir;
  const fs::path path = dir.path() / "a.enc";
  const Bytes first = {'l', 'o', 'n', 'g', 'e', 'r'};
  const Bytes second = {'s', 'h'};
  ASSERT_TRUE(write_export_file(path, first));
  ASSERT_TRUE(write_export_file(path, second));
  EXPECT_EQ(read_file(path), "sh");

  const auto missing = write_export_file(dir.path() / "gone" / "a.enc", first);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "No such file or directory");
}

}  // namespace
}  // namespace pos::backup
