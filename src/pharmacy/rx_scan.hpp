// Scanned paper prescriptions kept as files in the data folder's "rx_scans".
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace pos::pharmacy {

inline constexpr std::uintmax_t kRxScanMaxBytes = 20u * 1024u * 1024u;

// Copies the PNG, JPEG or PDF at `source_path` into `data_dir`/rx_scans and
// answers its path relative to the data folder ("rx_scans/<name>"). The name
// is the reference's letters, digits, "-" and "_", then "_" and the Unix
// seconds of `now`, then the source's extension as written. The source must
// be a regular file (not a link) of at most 20 MiB whose first bytes match
// its extension. An existing scan is never replaced: a taken name gets "-2",
// "-3", ... before the dot.
Result<std::string> save_rx_scan(const std::filesystem::path& data_dir, std::string_view reference,
                                 std::string_view source_path, std::chrono::system_clock::time_point now);

// The reference with everything dropped that is not a Unicode letter or
// number, "-" or "_".
std::string rx_scan_reference_text(std::string_view reference);

}  // namespace pos::pharmacy
