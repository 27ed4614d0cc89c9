#include "shell/embedded_files.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace pos::shell {

std::optional<std::span<const unsigned char>> find_embedded(const EmbeddedTable& table, std::string_view key) {
  auto it = std::lower_bound(table.files.begin(), table.files.end(), key,
                             [](const EmbeddedFile& file, std::string_view k) { return file.key < k; });
  if (it == table.files.end() || it->key != key) return std::nullopt;
  return it->brotli;
}

std::span<const std::string_view> page_script_hashes(const EmbeddedTable& table, std::string_view key) {
  for (const auto& page : table.pages) {
    if (page.key == key) return page.hashes;
  }
  return {};
}

Result<std::string> brotli_decompress(std::span<const unsigned char> stream) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!state) return fail("Brotli decoder could not be created");
  std::string out;
  const std::uint8_t* next_in = stream.data();
  std::size_t available_in = stream.size();
  char buffer[16384];
  for (;;) {
    std::uint8_t* next_out = reinterpret_cast<std::uint8_t*>(buffer);
    std::size_t available_out = sizeof buffer;
    BrotliDecoderResult result =
        BrotliDecoderDecompressStream(state.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    out.append(buffer, sizeof buffer - available_out);
    if (result == BROTLI_DECODER_RESULT_SUCCESS) return out;
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) return fail("Brotli stream is truncated");
    return fail(std::string("Brotli stream is invalid: ") +
                BrotliDecoderErrorString(BrotliDecoderGetErrorCode(state.get())));
  }
}

std::string_view content_type_for(std::string_view key) {
  struct Kind {
    std::string_view extension;
    std::string_view type;
  };
  static constexpr Kind kinds[] = {
      {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},   {".woff2", "font/woff2"},
      {".svg", "image/svg+xml"},             {".jpg", "image/jpeg"},
      {".png", "image/png"},                 {".webp", "image/webp"},
      {".json", "application/json"},
  };
  for (const auto& kind : kinds) {
    if (key.ends_with(kind.extension)) return kind.type;
  }
  return "application/octet-stream";
}

}  // namespace pos::shell
