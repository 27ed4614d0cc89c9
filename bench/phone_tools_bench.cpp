// The device tool runner beside a bare posix_spawn + waitpid of the same
// script, and IMEI extraction over 8 MiB of tool text.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "phone/tools/imei_text.hpp"
#include "phone/tools/tool_runner.hpp"

extern char** environ;

namespace {

double millis_of(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::ranges::sort(values);
  return values[values.size() / 2];
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  char pattern[] = "/tmp/phone-tools-bench-XXXXXX";
  const fs::path dir = ::mkdtemp(pattern);
  const auto script = dir / "tool";
  std::ofstream(script) << "#!/bin/sh\necho 'List of devices attached'\n";
  ::chmod(script.c_str(), 0755);

  const pos::phone::ToolCommand command{script.string(), {"devices"}};
  const auto runner = [&] {
    auto run = pos::phone::run_with_time_limit(command, std::chrono::seconds(30));
    if (!run || run->stdout_bytes.empty()) std::abort();
  };
  const auto bare = [&] {
    int out[2];
    if (::pipe(out) != 0) std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {const_cast<char*>(script.c_str()), const_cast<char*>("devices"), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, script.c_str(), &actions, nullptr, argv, environ) != 0) std::abort();
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    char buffer[4096];
    while (::read(out[0], buffer, sizeof buffer) > 0) {
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
  };
  runner();
  bare();
  std::vector<double> a, b;
  for (int i = 0; i < 200; ++i) {
    a.push_back(millis_of(runner));
    b.push_back(millis_of(bare));
  }
  const double ma = median(a), mb = median(b);
  std::printf("tool run (median of 200)                     runner %7.3f ms   bare spawn %7.3f ms   ratio %.3f\n", ma, mb,
              ma / mb);

  // 8 MiB of tool text: property lines with IMEIs among other numbers.
  std::string text;
  while (text.size() < (8u << 20))
    text += "[ro.ril.imei]: [490154203237518]\n[ro.build.date.utc]: [1700000000]\nDevice ID = 35693803564380\n"
            "0x00000000: 00000000 0000000f 00390034 00310030 '........4.9.0.1.'\n";
  std::size_t found = 0;
  std::vector<double> runs;
  for (int i = 0; i < 5; ++i) runs.push_back(millis_of([&] { found = pos::phone::extract_imeis_from_text(text).size(); }));
  const double ms = median(runs);
  std::printf("extract_imeis_from_text over %.1f MiB        %7.1f ms   %.0f MB/s   (%zu distinct)\n",
              static_cast<double>(text.size()) / (1 << 20), ms, static_cast<double>(text.size()) / 1e6 / (ms / 1e3),
              found);
  fs::remove_all(dir);
  return 0;
}
