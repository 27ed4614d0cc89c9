#include "base/base64.hpp"

#include <openssl/evp.h>

#include <algorithm>

#include <array>
#include <cstdint>

namespace pos {
namespace {

constexpr std::uint8_t kInvalid = 0xFF;

constexpr std::array<std::uint8_t, 256> make_table() {
  std::array<std::uint8_t, 256> table{};
  table.fill(kInvalid);
  constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i) table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
  return table;
}

constexpr auto kTable = make_table();

std::unexpected<Error> fault(std::string text) { return fail(std::move(text), ErrorKind::InvalidInput); }

std::string symbol_fault(unsigned char c, std::size_t offset) {
  return "invalid symbol " + std::to_string(c) + " at offset " + std::to_string(offset);
}

}  // namespace

Result<std::string> base64_decode_strict(std::string_view text) {
  if (text.size() % 4 != 0) return fault("invalid length " + std::to_string(text.size()));
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t at = 0; at < text.size(); at += 4) {
    const bool last = at + 4 == text.size();
    // Padding may only close the last group, one or two characters long.
    std::size_t padding = 0;
    if (last) {
      if (text[at + 3] == '=') padding = text[at + 2] == '=' ? 2 : 1;
    }
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const auto c = static_cast<unsigned char>(text[at + i]);
      if (i >= 4 - padding) continue;  // the '=' already accounted for
      const std::uint8_t value = kTable[c];
      if (value == kInvalid) {
        if (c == '=') return fault("invalid padding at offset " + std::to_string(at + i));
        return fault(symbol_fault(c, at + i));
      }
      group |= static_cast<std::uint32_t>(value) << (18 - 6 * i);
    }
    // Bits below the last whole byte must be zero, or two texts would decode alike.
    if (padding == 2 && (group & 0xFFFF) != 0) return fault("invalid last symbol at offset " + std::to_string(at + 1));
    if (padding == 1 && (group & 0xFF) != 0) return fault("invalid last symbol at offset " + std::to_string(at + 2));
    out.push_back(static_cast<char>((group >> 16) & 0xFF));
    if (padding < 2) out.push_back(static_cast<char>((group >> 8) & 0xFF));
    if (padding < 1) out.push_back(static_cast<char>(group & 0xFF));
  }
  return out;
}

std::string base64_encode(std::string_view bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                      reinterpret_cast<const unsigned char*>(bytes.data()),
                                      static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(std::max(written, 0)));
  return out;
}

}  // namespace pos
