// The native file-open dialog the desktop shell provides: one title, one
// named filter of extensions, one file chosen. The answer is the chosen path,
// or none when the user cancelled or no dialog could be shown.
//
// Commands open whatever dialog is installed here, so a shell with a dialog
// of its own (or a test with a fake) replaces it; until then the Linux
// stand-in runs the `zenity` found on PATH.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pos::platform {

struct FileDialogRequest {
  std::string title;
  std::string filter_name;
  // Without the dot: "json".
  std::vector<std::string> extensions;
};

using FileDialog = std::function<std::optional<std::filesystem::path>(const FileDialogRequest&)>;

// The argument vector of the stand-in, program name first:
// zenity --file-selection --title=<title> "--file-filter=<name> | *.<ext> ...".
std::vector<std::string> zenity_file_dialog_arguments(const FileDialogRequest& request);

// Runs zenity (no shell) and waits for it. Exit status 0 with a path on its
// standard output (the final line end dropped) is the choice; a cancel, a
// failure, an empty answer or a missing zenity is none.
std::optional<std::filesystem::path> zenity_file_dialog(const FileDialogRequest& request);

// The dialog in use: the one last installed, else zenity_file_dialog.
FileDialog current_file_dialog();
// Installs `dialog` (empty restores the stand-in) and answers the former one.
FileDialog replace_file_dialog(FileDialog dialog);

}  // namespace pos::platform
