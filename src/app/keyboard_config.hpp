// The keyboard-wedge configuration ("config.json" in the data folder): how a
// scanned barcode is typed into the focused window, and three switches the
// window keeps. One shared record serves the page and every other reader, so
// a save is seen by all of them from their next read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "base/result.hpp"
#include "json/json.hpp"

namespace pos::app {

struct Config {
  std::string suffix = "ENTER";
  std::string prefix;
  std::uint64_t typing_delay = 10;
  bool sound_enabled = true;
  bool start_minimized = false;
  bool auto_start = false;

  friend bool operator==(const Config&, const Config&) = default;
};

POS_RECORD(Config, "Config",
           field("suffix", &Config::suffix, required),
           field("prefix", &Config::prefix, required),
           field("typing_delay", &Config::typing_delay, required),
           field("sound_enabled", &Config::sound_enabled, required),
           field("start_minimized", &Config::start_minimized, required),
           field("auto_start", &Config::auto_start, required));

inline constexpr const char* kConfigFileName = "config.json";
// An invalid file is kept here before the defaults replace it.
inline constexpr const char* kInvalidConfigCopyName = "config.json.invalid";

// The file's text: the six members in order, two-space indent, no final line feed.
std::string config_file_text(const Config& config);

// The record of "<folder>/config.json". A missing file gives the defaults,
// written to a new file; an unreadable or invalid one is logged, kept as
// "config.json.invalid" and replaced by the defaults. Never fails.
Config load_config(const std::filesystem::path& folder);

// Writes the whole file through a temporary file renamed into place, so a
// failed write leaves the previous file intact. The failure is answered.
Result<void> write_config_file(const std::filesystem::path& folder, const Config& config);

// The configuration shared by the page and the other readers.
class SharedConfig {
 public:
  SharedConfig(std::filesystem::path folder, Config initial) : folder_(std::move(folder)), config_(std::move(initial)) {}

  Config get() const;
  // Writes the file, then replaces the shared record; a failed write changes
  // neither and is answered. Saves run one at a time, so the file and the
  // record always end with the same configuration.
  Result<void> save(const Config& config);

 private:
  std::filesystem::path folder_;
  std::mutex save_mutex_;
  mutable std::shared_mutex mutex_;
  Config config_;
};

}  // namespace pos::app
