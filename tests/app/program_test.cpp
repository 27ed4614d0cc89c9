// The real program: started in a temp XDG home, reached through its bridge,
// refused a second time, stopped with SIGTERM.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/program_process.hpp"
#include "json/json.hpp"
#include "shell/http_client.hpp"
#include "shell/shell_file.hpp"
#include "support/temp_dir.hpp"

namespace pos::test {
namespace {

using namespace std::chrono_literals;

TEST(Program, ServesItsPageAndBridgeRefusesASecondStartAndStopsCleanly) {
  TempDir home;
  ProgramProcess program(home.path());
  ASSERT_TRUE(program.started());
  std::optional<shell::ShellAddress> address;
  ASSERT_TRUE(eventually([&] { return (address = shell::read_shell_file(program.data_folder())).has_value(); }))
      << read_text(program.stderr_path());
  struct stat info{};
  ASSERT_EQ(::stat((program.data_folder() / "shell.json").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600);
  EXPECT_NE(read_text(program.stdout_path()).find("http://127.0.0.1:" + std::to_string(address->port) +
                                                  "/?token=" + address->token),
            std::string::npos);

  const auto port = address->port;
  auto config = http_call(port, "POST", "/ipc/get_config", {bearer(address->token)});
  EXPECT_EQ(config.status, 200);
  EXPECT_EQ(config.body,
            R"({"suffix":"ENTER","prefix":"","typing_delay":10,"sound_enabled":true,"start_minimized":false,"auto_start":false})");
  // Open settings keys need no session; guarded ones do.
  auto open = http_call(port, "POST", "/ipc/set_setting", {bearer(address->token)},
                        R"({"key":"appLanguage","value":"fr"})");
  EXPECT_EQ(open.status, 200) << open.body;
  auto guarded = http_call(port, "POST", "/ipc/get_setting", {bearer(address->token)}, R"({"key":"currency_code"})");
  EXPECT_EQ(guarded.status, 400);
  EXPECT_EQ(guarded.body, "\"Authentication required\"");
  EXPECT_EQ(http_call(port, "POST", "/ipc/no_such_command", {bearer(address->token)}).status, 404);

  EXPECT_EQ(http_call(port, "POST", "/ipc/get_config").status, 403);
  EXPECT_EQ(http_call(port, "POST", "/ipc/get_config", {bearer(std::string(64, '0'))}).status, 403);
  EXPECT_EQ(http_call(port, "POST", "/ipc/get_config", {bearer(address->token)}, "", "attacker.test:" + std::to_string(port))
                .status,
            403);

  auto page = http_call(port, "GET", "/index.html", {bearer(address->token)});
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.headers["content-security-policy"].find("script-src 'self' 'sha256-"), std::string::npos);

  ProgramProcess second(home.path(), {}, "second");
  auto second_code = second.wait(30s);
  ASSERT_TRUE(second_code.has_value()) << "the second copy kept running";
  EXPECT_EQ(*second_code, 0);
  const auto startup_log = program.startup_folder() / "startup.log";
  EXPECT_TRUE(eventually([&] {
    return read_text(startup_log).find("single-instance: second Brantel launch blocked") != std::string::npos;
  }));
  EXPECT_FALSE(program.wait(0ms).has_value()) << "the first copy must keep running";

  program.signal(SIGTERM);
  auto code = program.wait(30s);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0);
  EXPECT_FALSE(std::filesystem::exists(program.data_folder() / "shell.json"));
  const std::string log = read_text(startup_log);
  EXPECT_NE(log.find("main() entered, calling app_lib::run()"), std::string::npos);
  EXPECT_NE(log.find("run() returned normally"), std::string::npos);
}

// Writes `size` bytes of filler to `path`.
void fill(const std::filesystem::path& path, std::uintmax_t size) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << std::string(size, 'x');
}

TEST(Program, RotatesTheStartupLogAndEmptiesTheDebugLogOnlyAboveTheirLimits) {
  struct Case {
    std::uintmax_t startup_size;
    std::uintmax_t debug_size;
    bool rotated;
    bool emptied;
  };
  const Case cases[] = {
      {1'000'000, 2'097'152, false, false},
      {1'000'001, 2'097'153, true, true},
  };
  for (const auto& c : cases) {
    TempDir home;
    const auto startup_log = home.path() / "state" / "Brantel" / "startup.log";
    const auto debug_log = home.path() / "data" / "Brantel" / "debug.log";
    fill(startup_log, c.startup_size);
    fill(home.path() / "state" / "Brantel" / "startup.log.old", 10);
    fill(debug_log, c.debug_size);
    ProgramProcess program(home.path());
    ASSERT_TRUE(eventually([&] { return shell::read_shell_file(program.data_folder()).has_value(); }));
    program.signal(SIGTERM);
    ASSERT_EQ(program.wait(30s), 0);

    const auto old_size = std::filesystem::file_size(startup_log.parent_path() / "startup.log.old");
    EXPECT_EQ(old_size, c.rotated ? c.startup_size : 10u) << c.startup_size;
    const std::string current = read_text(startup_log);
    if (c.rotated) {
      EXPECT_NE(current.find("=== Brantel POS startup ==="), std::string::npos);
      EXPECT_LT(current.size(), 100'000u);
    } else {
      EXPECT_GT(current.size(), c.startup_size);
      EXPECT_EQ(current.substr(0, 5), "xxxxx");
    }
    const std::string debug = read_text(debug_log);
    EXPECT_EQ(debug.starts_with("xxxxx"), !c.emptied) << c.debug_size;
    EXPECT_NE(debug.find("INFO app_lib] All servers started (mode: server)"), std::string::npos);
  }
}

TEST(Program, HeadlessBackupSwitchRunsNoWindowAndAnswersWithTheBackupCode) {
  TempDir home;
  ProgramProcess program(home.path(), {"--verbose", "--run-backup"});
  EXPECT_EQ(program.wait(30s), 2);  // no database yet
  EXPECT_NE(read_text(program.stderr_path()).find("brantel backup: No database found at "), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(program.startup_folder() / "startup.log"));
  EXPECT_FALSE(std::filesystem::exists(program.data_folder() / "shell.json"));
}

TEST(Program, ADatabaseThatCannotOpenEndsTheStartWithExitCodeOne) {
  TempDir home;
  std::filesystem::create_directories(home.path() / "data" / "Brantel" / "store.db");  // a folder, not a file
  ProgramProcess program(home.path());
  EXPECT_EQ(program.wait(60s), 1);
  const std::string log = read_text(program.startup_folder() / "startup.log");
  EXPECT_NE(log.find("run(): database init FAILED: "), std::string::npos) << log;
  EXPECT_NE(log.find("================ PANIC ================"), std::string::npos);
  EXPECT_NE(log.find("FATAL: run() panicked: Database initialization failed: "), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(program.data_folder() / "shell.json"));
}

}  // namespace
}  // namespace pos::test
