// The window shell's fixed configuration: product identity, the main window,
// the content-security policy of the page and the updater settings. Nothing
// here is read at run time; the page server sends the policy with every HTML
// page, its "script-src" extended by the script hashes of the embedded files.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "shell/embedded_files.hpp"

namespace pos::shell {

inline constexpr std::string_view kProductName = "Brantel POS";
inline constexpr std::string_view kProductVersion = "2.0.2";
inline constexpr std::string_view kPackageName = "brantel-pos";
inline constexpr std::string_view kApplicationIdentifier = "app.brantel.pos";
inline constexpr std::string_view kPackageDescription = "Brantel POS System — Modern UI";

struct WindowSettings {
  std::string_view label = "main";
  std::string_view start_page = "index.html";
  std::string_view title = "Brantel — POS System";
  int width = 1400;
  int height = 900;
  int min_width = 1024;
  int min_height = 700;
  bool centred = true;
  bool decorations = false;
  bool resizable = true;
};
inline constexpr WindowSettings kMainWindow{};

// The updater's single endpoint; the three placeholders are filled before each
// check. The host is this build's own update service.
inline constexpr std::string_view kUpdateEndpoint =
    "https://updates.brantel.invalid/update.php?target={{target}}&arch={{arch}}&current_version={{current_version}}";

struct PolicyDirective {
  std::string_view name;
  std::span<const std::string_view> sources;
};

// The eleven directives, each with its sources in order.
std::span<const PolicyDirective> content_policy_directives();

// The policy text sent with an HTML page: directives joined by "; ", each its
// name and its sources separated by blanks; "script-src" extended by the
// table's script hashes and then the page's own, "style-src" sent as written.
std::string content_policy_for_page(const EmbeddedTable& table, std::string_view key);

}  // namespace pos::shell
