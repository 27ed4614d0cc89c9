#include "backup/export_path.hpp"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "db/utf8.hpp"
#include "db/value_helpers.hpp"

namespace pos::backup {
namespace {

namespace fs = std::filesystem;

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A name read as a path the way the system the exports were designed for
// reads it: an optional drive ("C:") or share prefix ("\\server"), an
// optional root, then the parts between separators. Empty parts and "."
// parts after the first are dropped, as that system's path reader does.
enum class PartKind { Prefix, Root, CurrentDir, ParentDir, Normal };
struct PathPart {
  PartKind kind;
  std::string_view text;
};

std::vector<PathPart> path_parts(std::string_view name) {
  std::vector<PathPart> parts;
  std::string_view rest = name;
  if (rest.size() >= 2 && is_separator(rest[0]) && is_separator(rest[1])) {
    // A share or device prefix: everything up to the separator after its first part.
    std::size_t end = 2;
    while (end < rest.size() && !is_separator(rest[end])) ++end;
    parts.push_back({PartKind::Prefix, rest.substr(0, end)});
    rest.remove_prefix(end);
  } else if (rest.size() >= 2 && is_ascii_letter(rest[0]) && rest[1] == ':') {
    parts.push_back({PartKind::Prefix, rest.substr(0, 2)});
    rest.remove_prefix(2);
  }
  if (!rest.empty() && is_separator(rest.front())) {
    parts.push_back({PartKind::Root, rest.substr(0, 1)});
    while (!rest.empty() && is_separator(rest.front())) rest.remove_prefix(1);
  }
  const bool anchored = !parts.empty();
  std::size_t at = 0;
  while (at < rest.size()) {
    const std::size_t start = at;
    std::size_t end = at;
    while (end < rest.size() && !is_separator(rest[end])) ++end;
    const std::string_view part = rest.substr(start, end - start);
    at = end + 1;
    if (part.empty()) continue;
    if (part == ".") {
      // Kept only as the very first part of a relative name.
      if (!anchored && start == 0) parts.push_back({PartKind::CurrentDir, part});
      continue;
    }
    parts.push_back({part == ".." ? PartKind::ParentDir : PartKind::Normal, part});
  }
  return parts;
}

bool is_forbidden_character(char32_t c) {
  switch (c) {
    case U'"': case U'<': case U'>': case U':': case U'/': case U'\\': case U'|': case U'?': case U'*':
      return true;
    default:
      return c <= 0x1F || (c >= 0x7F && c <= 0x9F);
  }
}

bool has_forbidden_character(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto c = db::decode_utf8_char(text, at);
    if (is_forbidden_character(c.code_point)) return true;
    at += c.length;
  }
  return false;
}

// The text after the last dot; none without a dot or when the only dot is
// the first character.
std::optional<std::string_view> extension_of(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return name.substr(dot + 1);
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

}  // namespace

Result<fs::path> export_folder(const KnownFolders& folders) {
  const std::optional<fs::path>* base = nullptr;
  for (const auto* folder : {&folders.downloads, &folders.documents, &folders.desktop, &folders.profile}) {
    if (folder->has_value()) {
      base = folder;
      break;
    }
  }
  if (base == nullptr) return fail(std::string(kNoExportDirectory));
  fs::path folder = **base / kExportFolderName;
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return fail(std::string(kCreateExportDirectoryFailedPrefix) + error.message(), ErrorKind::Io);
  return folder;
}

Result<std::string> check_export_file_name(std::string_view name, std::string_view extension) {
  const auto parts = path_parts(name);
  if (parts.size() != 1) return fail(std::string(kNameHasDirectory), ErrorKind::InvalidInput);
  if (parts.front().kind != PartKind::Normal || db::utf8_error(parts.front().text))
    return fail(std::string(kNameRequired), ErrorKind::InvalidInput);
  const std::string_view trimmed = db::trim_unicode(parts.front().text);
  if (trimmed.empty()) return fail(std::string(kNameRequired), ErrorKind::InvalidInput);
  if (has_forbidden_character(trimmed)) return fail(std::string(kNameHasInvalidCharacters), ErrorKind::InvalidInput);
  const auto found = extension_of(trimmed);
  if (!found || !equal_ignoring_ascii_case(*found, extension))
    return fail(std::string(kNameWrongExtensionPrefix) + std::string(extension), ErrorKind::InvalidInput);
  return std::string(trimmed);
}

Result<fs::path> resolve_export_path(const KnownFolders& folders, std::string_view name, std::string_view extension) {
  fs::path folder = TRY(export_folder(folders));
  return folder / TRY(check_export_file_name(name, extension));
}

Result<fs::path> resolve_export_path(std::string_view name, std::string_view extension) {
  return resolve_export_path(system_known_folders(), name, extension);
}

std::string export_path_text(const fs::path& path) { return db::utf8_lossy(path.native()); }

Result<void> write_export_file(const fs::path& path, std::span<const std::uint8_t> bytes) {
  const auto os_error = [](int code) { return fail(std::error_code(code, std::system_category()).message(), ErrorKind::Io); };
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return os_error(errno);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      const int code = errno;
      ::close(fd);
      return os_error(code);
    }
    done += static_cast<std::size_t>(written);
  }
  if (::close(fd) != 0) return os_error(errno);
  return {};
}

}  // namespace pos::backup
