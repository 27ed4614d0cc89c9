// The user-interface files compiled into the program: each file of the web
// application's build as one Brotli stream under its exact key ("/index.html",
// "/assets/start.js"), with the SHA-256 hash sources of its scripts for the
// content-security policy. The table is constant data made at build time by
// tools/embed_ui; a file is expanded only when it is requested.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace pos::shell {

struct EmbeddedFile {
  std::string_view key;
  std::span<const unsigned char> brotli;
};

struct PageHashes {
  std::string_view key;
  std::span<const std::string_view> hashes;
};

struct EmbeddedTable {
  std::span<const EmbeddedFile> files;           // sorted by key
  std::span<const std::string_view> script_hashes;  // one per script file
  std::span<const PageHashes> pages;               // inline scripts per page, sorted by key
};

// The table of this build (generated source).
const EmbeddedTable& embedded_ui_table();

// The stored stream of exactly `key`, or none; no folder listing, no guessing.
std::optional<std::span<const unsigned char>> find_embedded(const EmbeddedTable& table, std::string_view key);

// The hash sources of the inline scripts of page `key` (empty for any other key).
std::span<const std::string_view> page_script_hashes(const EmbeddedTable& table, std::string_view key);

// Expands one stored stream.
Result<std::string> brotli_decompress(std::span<const unsigned char> stream);

// The content type served for a key, by its extension.
std::string_view content_type_for(std::string_view key);

}  // namespace pos::shell
