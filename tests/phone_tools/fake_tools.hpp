// Fake device tools for the tests: shell scripts in a temp folder put in
// front of PATH, each able to log the arguments it was started with, and a
// private local-data base so that no installed tools folder is found.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace pos::test {

class FakeTools {
 public:
  FakeTools() {
    bin_ = dir_.path() / "bin";
    std::filesystem::create_directories(bin_);
    old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin_.string() + ":" + old_path_).c_str(), 1);
    ::setenv("XDG_STATE_HOME", (dir_.path() / "state").c_str(), 1);
  }
  ~FakeTools() { ::setenv("PATH", old_path_.c_str(), 1); }
  FakeTools(const FakeTools&) = delete;
  FakeTools& operator=(const FakeTools&) = delete;

  // Writes tool `name` with the shell `body`; "$LOG" in the body is the
  // file its calls are logged to (see `log_args`).
  void add(const std::string& name, const std::string& body) {
    const auto path = bin_ / name;
    std::ofstream out(path);
    out << "#!/bin/sh\nLOG='" << log_path(name).string() << "'\n" << body << "\n";
    out.close();
    ::chmod(path.c_str(), 0755);
  }
  // A body line that appends one call to $LOG: its arguments, one per line,
  // then a line "--".
  static std::string log_args() { return R"(for a in "$@"; do printf '%s\n' "$a" >> "$LOG"; done; echo -- >> "$LOG")"; }

  // The logged calls of tool `name`, each as its argument list.
  std::vector<std::vector<std::string>> calls(const std::string& name) const {
    std::vector<std::vector<std::string>> all;
    std::ifstream in(log_path(name));
    std::vector<std::string> call;
    for (std::string line; std::getline(in, line);) {
      if (line == "--") {
        all.push_back(call);
        call.clear();
      } else {
        call.push_back(line);
      }
    }
    return all;
  }

  std::filesystem::path log_path(const std::string& name) const { return dir_.path() / (name + ".log"); }
  const std::filesystem::path& root() const { return dir_.path(); }

 private:
  TempDir dir_;
  std::filesystem::path bin_;
  std::string old_path_;
};

}  // namespace pos::test
