#include "shell/grants.hpp"

#include <fnmatch.h>

#include <algorithm>
#include <string>
#include <vector>

namespace pos::shell {
namespace {

constexpr std::string_view kMain = "main";

// Default sets of the nine built-in groups, "open" of the shell plug-in, and
// the window actions the frameless page needs on its own window ("is
// fullscreen" and "is maximized" are granted twice: by the window group's
// default set and by name).
constexpr std::string_view kOperations[] = {
    // application
    "core:app|bundle_type", "core:app|identifier", "core:app|name", "core:app|remove_listener",
    "core:app|register_listener", "core:app|tauri_version", "core:app|version",
    // events
    "core:event|emit", "core:event|emit_to", "core:event|listen", "core:event|unlisten",
    // images
    "core:image|from_bytes", "core:image|from_path", "core:image|new", "core:image|rgba", "core:image|size",
    // menus
    "core:menu|append", "core:menu|create_default", "core:menu|get", "core:menu|insert", "core:menu|is_checked",
    "core:menu|is_enabled", "core:menu|items", "core:menu|new", "core:menu|popup", "core:menu|prepend",
    "core:menu|remove", "core:menu|remove_at", "core:menu|set_accelerator", "core:menu|set_as_app_menu",
    "core:menu|set_as_help_menu_for_nsapp", "core:menu|set_as_window_menu", "core:menu|set_as_windows_menu_for_nsapp",
    "core:menu|set_checked", "core:menu|set_enabled", "core:menu|set_icon", "core:menu|set_text", "core:menu|text",
    // paths
    "core:path|basename", "core:path|dirname", "core:path|extname", "core:path|is_absolute", "core:path|join",
    "core:path|normalize", "core:path|resolve", "core:path|resolve_directory",
    // resources
    "core:resources|close",
    // tray
    "core:tray|get_by_id", "core:tray|new", "core:tray|remove_by_id", "core:tray|set_icon",
    "core:tray|set_icon_as_template", "core:tray|set_menu", "core:tray|set_show_menu_on_left_click",
    "core:tray|set_temp_dir_path", "core:tray|set_title", "core:tray|set_tooltip", "core:tray|set_visible",
    // web views
    "core:webview|get_all_webviews", "core:webview|internal_toggle_devtools", "core:webview|webview_position",
    "core:webview|webview_size",
    // window queries
    "core:window|available_monitors", "core:window|current_monitor", "core:window|cursor_position",
    "core:window|get_all_windows", "core:window|inner_position", "core:window|inner_size",
    "core:window|internal_toggle_maximize", "core:window|is_always_on_top", "core:window|is_closable",
    "core:window|is_decorated", "core:window|is_enabled", "core:window|is_focused", "core:window|is_fullscreen",
    "core:window|is_maximizable", "core:window|is_maximized", "core:window|is_minimizable",
    "core:window|is_minimized", "core:window|is_resizable", "core:window|is_visible", "core:window|monitor_from_point",
    "core:window|outer_position", "core:window|outer_size", "core:window|primary_monitor",
    "core:window|scale_factor", "core:window|theme", "core:window|title",
    // shell plug-in: open a path or an address, nothing else
    "plugin:shell|open",
    // window actions on its own window
    "core:window|close", "core:window|destroy", "core:window|maximize", "core:window|minimize",
    "core:window|set_focus", "core:window|set_fullscreen", "core:window|start_dragging",
    "core:window|toggle_maximize", "core:window|unmaximize",
};

}  // namespace

std::span<const Grant> shell_grants() {
  static const std::vector<Grant> grants = [] {
    std::vector<Grant> out;
    for (auto op : kOperations) out.push_back({op, kMain, true});
    // Granted once more by name.
    out.push_back({"core:window|is_fullscreen", kMain, true});
    out.push_back({"core:window|is_maximized", kMain, true});
    std::stable_sort(out.begin(), out.end(), [](const Grant& a, const Grant& b) { return a.operation < b.operation; });
    return out;
  }();
  return grants;
}

bool shell_operation_allowed(std::string_view operation, std::string_view window_label, bool local_page) {
  const std::string label(window_label);
  for (const auto& grant : shell_grants()) {
    if (grant.operation != operation) continue;
    if (grant.local_only && !local_page) continue;
    if (::fnmatch(std::string(grant.window).c_str(), label.c_str(), 0) == 0) return true;
  }
  return false;
}

}  // namespace pos::shell
