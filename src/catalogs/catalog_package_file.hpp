// Reading a catalogue package file that the user chose: only a regular file,
// its size taken before it is read so an oversized package never reaches
// memory, and its content valid UTF-8. The text comes back whole and
// unchanged (a leading byte-order mark stays in it).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace pos::catalogs {

inline constexpr std::string_view kPackageReadFailedPrefix = "Could not read catalog package: ";
inline constexpr std::string_view kPackageTooLarge = "Catalog package exceeds the 5 MB safety limit";

// "Could not read catalog package: " + the reason when the file cannot be
// examined, is not a regular file ("not a regular file"), cannot be read or
// is not UTF-8; "Catalog package exceeds the 5 MB safety limit" above
// 5,242,880 bytes.
Result<std::string> read_catalog_package_file(const std::filesystem::path& path);

}  // namespace pos::catalogs
