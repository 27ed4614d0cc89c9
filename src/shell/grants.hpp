// What the page may ask of the shell itself (not of the program's named
// commands, which carry their own guards): one grant per shell operation,
// each for the window "main" and for the program's own page only. An
// operation outside the table is refused, whoever asks.
#pragma once

#include <span>
#include <string_view>

namespace pos::shell {

struct Grant {
  std::string_view operation;   // "core:window|start_dragging", "plugin:shell|open", ...
  std::string_view window;      // glob pattern over the calling window's label
  bool local_only = true;       // the program's own page, never a remote origin
};

// The grant table, ordered by operation; an operation may have several grants.
std::span<const Grant> shell_grants();

// True when at least one grant of `operation` admits a call from window
// `window_label` whose page is the program's own (`local_page`).
bool shell_operation_allowed(std::string_view operation, std::string_view window_label, bool local_page);

}  // namespace pos::shell
