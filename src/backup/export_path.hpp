// Where exports are written: the folder "Brantel Exports" inside the user's
// Downloads folder (else Documents, else Desktop, else the home folder),
// under a bare file name that the user types. The folder is never chosen
// freely and the name may carry no directory part, so a page cannot make the
// program write anywhere else.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "backup/known_folders.hpp"
#include "base/result.hpp"

namespace pos::backup {

inline constexpr std::string_view kExportFolderName = "Brantel Exports";

inline constexpr std::string_view kNoExportDirectory = "Unable to determine an export directory";
inline constexpr std::string_view kCreateExportDirectoryFailedPrefix = "Failed to create export directory: ";
inline constexpr std::string_view kNameHasDirectory = "Export file name must not include directory components";
inline constexpr std::string_view kNameRequired = "A valid export file name is required";
inline constexpr std::string_view kNameHasInvalidCharacters = "Export file name contains invalid characters";
inline constexpr std::string_view kNameWrongExtensionPrefix = "Export file name must end with .";

// The export folder inside the first known folder, created with its missing
// parents (an existing folder is fine).
Result<std::filesystem::path> export_folder(const KnownFolders& folders);

// The trimmed bare file name, checked: one path component (a "\" or "/"
// between parts, a drive such as "C:" or a root in front is refused, and so
// is the empty name), a real name (not ".", "..", a lone drive or root, not
// blank), no control character and none of " < > : / \ | ? *, and an
// extension equal to `extension` (without the dot) ignoring ASCII case.
Result<std::string> check_export_file_name(std::string_view name, std::string_view extension);

// The full path of an export file: the export folder (created first, even
// when the name is then refused) joined with the checked name. Creates no
// file.
Result<std::filesystem::path> resolve_export_path(const KnownFolders& folders, std::string_view name,
                                                  std::string_view extension);
// The same over the folders that the running program's environment reports.
Result<std::filesystem::path> resolve_export_path(std::string_view name, std::string_view extension);

// The path as answered to the page: UTF-8, with every byte that is not part
// of a valid sequence replaced by U+FFFD.
std::string export_path_text(const std::filesystem::path& path);

// Writes `bytes` to `path`, creating the file or replacing one of that name.
// A failure is the operating system's error text.
Result<void> write_export_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace pos::backup
