// The bounded runner and the adb forms on fake tools: texts of every outcome,
// the argument vector reaching the tool unchanged, the time-out and the
// output cap leaving no child behind.
#include <fcntl.h>
#include <signal.h>

#include <chrono>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "fake_tools.hpp"
#include "phone/tools/tool_location.hpp"
#include "phone/tools/tool_runner.hpp"

namespace pos::test {
namespace {

using namespace std::chrono_literals;

// Whether `pid` names a live process (a zombie counts as gone).
bool alive(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return false;
  const auto close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

pid_t read_pid(const std::filesystem::path& file) {
  for (int i = 0; i < 100; ++i) {
    std::ifstream in(file);
    pid_t pid = 0;
    if (in >> pid && pid > 0) return pid;
    std::this_thread::sleep_for(10ms);
  }
  return 0;
}

TEST(ToolRunnerTest, OutcomesOfTheAdbForms) {
  FakeTools tools;
  struct Case {
    const char* body;
    const char* run_adb;  // "ERR: " + text for a failure
    const char* output;
  };
  const Case cases[] = {
      {"printf '  hello  \\n\\n'; exit 0", "hello", "hello"},
      {"echo 'only on stderr' >&2; exit 0", "", ""},
      {"echo 'bad serial' >&2; echo out; exit 1", "ERR: bad serial", "out"},
      {"echo '  printed  '; exit 1", "ERR: printed", "printed"},
      {"exit 1", "ERR: adb exited with status exit code: 1", ""},
      {"printf 'caf\\351\\n'", "caf\xEF\xBF\xBD", "caf\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    tools.add("adb", c.body);
    const auto answer = phone::run_adb({"devices"});
    EXPECT_EQ(answer ? *answer : "ERR: " + answer.error().message, c.run_adb) << c.body;
    EXPECT_EQ(phone::adb_output({"devices"}), c.output) << c.body;
  }
  EXPECT_EQ(phone::exit_status_text(0xc0000005u), "exit code: 0xc0000005");

  ::setenv("PATH", "/nonexistent", 1);
  const auto missing = phone::run_adb({"version"});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "Failed to spawn process: No such file or directory");
  EXPECT_EQ(phone::adb_output({"version"}), "");
}

TEST(ToolRunnerTest, ArgumentsReachTheToolAsOneVectorAndOnlyAbsoluteSearchEntriesCount) {
  FakeTools tools;
  tools.add("adb", FakeTools::log_args() + "; echo ok");
  EXPECT_EQ(phone::adb_shell("AB C;rm -rf /", {"getprop", "ro.serialno"}), "ok");
  const auto calls = tools.calls("adb");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], (std::vector<std::string>{"-s", "AB C;rm -rf /", "shell", "getprop", "ro.serialno"}));

  // A relative search-path entry is never searched.
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(tools.root());
  ::setenv("PATH", "bin", 1);
  EXPECT_FALSE(phone::resolve_tool_program("adb"));
  std::filesystem::current_path(cwd);
}

TEST(ToolRunnerTest, AChildInheritsNoOtherDescriptor) {
  FakeTools tools;
  tools.add("fds", "for f in /proc/$$/fd/*; do echo \"${f##*/}\"; done");
  int made[2];
  ASSERT_EQ(::pipe(made), 0);
  // Not close-on-exec, like a pipe another thread is setting up; numbered
  // apart from what the child's shell opens itself.
  const int stray[2] = {::dup2(made[0], 60), ::dup2(made[1], 61)};
  ::close(made[0]);
  ::close(made[1]);
  // Every lower free number taken (close-on-exec), so that the runner's own
  // descriptors come above the stray ones, which then lie between kept ones.
  std::vector<int> fillers;
  const int null_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  for (int fd = 3; fd < 70; ++fd)
    if (fd != stray[0] && fd != stray[1] && ::fcntl(fd, F_GETFD) == -1) fillers.push_back(::dup3(null_fd, fd, O_CLOEXEC));
  const auto run = phone::run_with_time_limit({"fds", {}}, 5s);
  ASSERT_TRUE(run) << run.error().message;
  std::vector<std::string> open;
  std::istringstream lines(run->stdout_bytes);
  for (std::string line; std::getline(lines, line);) open.push_back(line);
  EXPECT_EQ(std::count(open.begin(), open.end(), std::to_string(stray[0])), 0);
  EXPECT_EQ(std::count(open.begin(), open.end(), std::to_string(stray[1])), 0);
  ::close(stray[0]);
  ::close(stray[1]);
  for (int fd : fillers) ::close(fd);
}

TEST(ToolRunnerTest, ATimeOutKillsTheWholeGroupAndReapsIt) {
  FakeTools tools;
  const auto pids = tools.root() / "pids";
  tools.add("slow", "sleep 60 & echo $! > '" + pids.string() + ".child'; echo $$ > '" + pids.string() +
                        "'; exec sleep 60");
  const auto started = std::chrono::steady_clock::now();
  const auto run = phone::run_with_time_limit({"slow", {}}, 1s);
  ASSERT_FALSE(run);
  EXPECT_EQ(run.error().message, "Process timed out (1s). Check USB connection and try again.");
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
  const auto parent = read_pid(pids), child = read_pid(pids.string() + ".child");
  ASSERT_GT(parent, 0);
  ASSERT_GT(child, 0);
  EXPECT_FALSE(alive(parent));
  for (int i = 0; i < 100 && alive(child); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(alive(child));
}

TEST(ToolRunnerTest, OutputBeyondTheCapStopsTheChild) {
  FakeTools tools;
  tools.add("chatty", "head -c 9000000 /dev/zero; sleep 30");
  const auto run = phone::run_with_time_limit({"chatty", {}}, 20s);
  ASSERT_FALSE(run);
  EXPECT_EQ(run.error().message, "Process output exceeded 8 MiB");

  tools.add("exact", "head -c 8388608 /dev/zero; echo err >&2; exit 3");
  const auto full = phone::run_with_time_limit({"exact", {}}, 20s);
  ASSERT_TRUE(full) << full.error().message;
  EXPECT_EQ(full->stdout_bytes.size(), phone::kToolOutputCap);
  EXPECT_EQ(full->stderr_bytes, "err\n");
  EXPECT_EQ(full->exit_code, 3u);
}

}  // namespace
}  // namespace pos::test
