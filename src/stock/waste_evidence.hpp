// Photos of written-off goods, kept as files in the "waste_evidence" folder of
// the shop's data folder. A photo arrives as a data URL and leaves as one; the
// read side serves only files that really lie inside that folder.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace pos::stock {

inline constexpr std::size_t kMaxEvidencePayloadBytes = 24'000'000;
inline constexpr std::string_view kEvidenceOutsideFolder = "Evidence path is outside the evidence folder";

// `data_dir`/waste_evidence, created with its parents on every call; a failure
// to create it shows when the folder is used.
std::filesystem::path waste_evidence_dir(const std::filesystem::path& data_dir);

// Decodes a "data:image/png|jpeg|webp;base64,..." URL and writes its bytes to
// a new file named by the time in nanoseconds and a random number, both in
// lower-case hex. Answers the file's full path.
Result<std::string> save_waste_evidence(const std::filesystem::path& data_dir, std::string_view data_url,
                                        std::chrono::system_clock::time_point now);

// The canonical path of an existing file inside the evidence folder, links
// and ".." resolved before the folder's components are compared.
Result<std::filesystem::path> waste_evidence_path(const std::filesystem::path& data_dir, std::string_view path);

// The file at `path` (checked as above) as a data URL; its media type follows
// the extension, PNG when it is neither JPEG nor WebP.
Result<std::string> read_waste_evidence(const std::filesystem::path& data_dir, std::string_view path);

}  // namespace pos::stock
