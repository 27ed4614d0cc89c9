#include "phone/legacy_json.hpp"

#include "base/crypto_text.hpp"
#include "base/time_text.hpp"

#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>
#include <array>

#include <fmt/format.h>
#include <openssl/sha.h>

#include "json/writer.hpp"

namespace pos::phone {

db::DbError invalid_parameter(std::string_view message) { return db::invalid_parameter_error(message); }

bool is_record_failure(const Error& error) { return db::is_record_failure(error); }

namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Decodes the code point starting at `pos`; `length` receives its byte count.
// Bytes that are not valid UTF-8 count as one non-blank unit.
char32_t decode_at(std::string_view text, std::size_t pos, std::size_t& length) {
  auto byte = static_cast<unsigned char>(text[pos]);
  std::size_t need = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
  if (need == 0 || pos + need > text.size()) {
    length = 1;
    return 0xFFFD;
  }
  char32_t c = need == 1 ? byte : need == 2 ? (byte & 0x1F) : need == 3 ? (byte & 0x0F) : (byte & 0x07);
  for (std::size_t i = 1; i < need; ++i) c = (c << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3F);
  length = need;
  return c;
}

}  // namespace

std::string_view trim_unicode(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t length = 0;
    if (!is_white_space(decode_at(text, begin, length))) break;
    begin += length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Step back to the start of the last code point.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    std::size_t length = 0;
    char32_t c = decode_at(text, start, length);
    if (start + length != end || !is_white_space(c)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

Result<TrustedActor> require_trusted_actor(std::int64_t user_id, std::string_view user_name) {
  const std::string_view name = trim_unicode(user_name);
  if (user_id < 1 || name.empty()) return refuse("a trusted actor user id and name are required");
  return TrustedActor{std::to_string(user_id), std::string(name)};
}

std::string json_get_trimmed_str(const json::Value& record, std::string_view key) {
  const json::Value* member = record.get(key);
  if (member == nullptr || !member->is_string()) return {};
  return std::string(trim_unicode(member->as_string()));
}

Result<std::string> json_require_trimmed_str(const json::Value& record, std::string_view key) {
  std::string text = json_get_trimmed_str(record, key);
  if (text.empty()) return refuse(fmt::format("{} is required", key));
  return text;
}

std::optional<std::string> json_get_optional_text(const json::Value& record, std::string_view key) {
  const json::Value* member = record.get(key);
  if (member == nullptr || member->is_null()) return std::nullopt;
  if (member->is_string()) {
    std::string_view trimmed = trim_unicode(member->as_string());
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
  }
  return compact_json(*member);
}

std::optional<std::int64_t> parse_strict_i64(std::string_view text) {
  bool negative = false;
  std::string_view body = text;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  if (body.empty()) return std::nullopt;
  for (char c : body) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  // Read the magnitude as unsigned so that the most negative value fits.
  std::uint64_t magnitude = 0;
  auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), magnitude);
  if (error != std::errc() || end != body.data() + body.size()) return std::nullopt;
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (!negative) {
    if (magnitude > kMax) return std::nullopt;
    return static_cast<std::int64_t>(magnitude);
  }
  if (magnitude > kMax + 1) return std::nullopt;
  if (magnitude == kMax + 1) return std::numeric_limits<std::int64_t>::min();
  return -static_cast<std::int64_t>(magnitude);
}

std::optional<std::int64_t> json_get_i64_lenient(const json::Value& record, std::string_view key) {
  const json::Value* member = record.get(key);
  if (member == nullptr) return std::nullopt;
  using Kind = json::Value::Kind;
  switch (member->kind()) {
    case Kind::Int: return member->as_int();
    case Kind::UInt:
      if (member->as_uint() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return std::numeric_limits<std::int64_t>::max();
      return static_cast<std::int64_t>(member->as_uint());
    case Kind::Real: {
      double d = member->as_real();
      if (std::isnan(d)) return 0;
      if (d >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
      if (d < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
      return static_cast<std::int64_t>(std::trunc(d));
    }
    case Kind::String: return parse_strict_i64(member->as_string());
    default: return std::nullopt;
  }
}

namespace {

std::optional<double> parse_float_text(std::string_view text) {
  std::string_view body = text;
  if (!body.empty() && body.front() == '+') body.remove_prefix(1);
  if (body.empty() || body.front() == '+') return std::nullopt;
  double value = 0;
  auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value);
  if (end != body.data() + body.size()) return std::nullopt;
  if (error == std::errc::result_out_of_range) {
    // Overflow reads as an infinity of the text's sign, underflow as zero.
    bool negative = body.front() == '-';
    bool tiny = body.find_first_of("eE") != std::string_view::npos &&
                body[body.find_first_of("eE") + 1] == '-';
    if (tiny) return negative ? -0.0 : 0.0;
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  }
  if (error != std::errc()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<double> json_get_f64_lenient(const json::Value& record, std::string_view key) {
  const json::Value* member = record.get(key);
  if (member == nullptr) return std::nullopt;
  if (member->is_number()) return member->get_f64();
  if (member->is_string()) return parse_float_text(member->as_string());
  return std::nullopt;
}

double json_get_f64_or_zero(const json::Value& record, std::string_view key) {
  return json_get_f64_lenient(record, key).value_or(0.0);
}

std::string compact_json(const json::Value& value) { return json::json_value_to_text(value); }

std::string json_text_or(const json::Value& record, std::string_view key, std::string_view fallback) {
  const json::Value* member = record.get(key);
  if (member == nullptr || member->is_null()) return std::string(fallback);
  return compact_json(*member);
}

std::string legacy_record_id(std::string_view prefix, const json::Value& record, std::int64_t index) {
  json::Object object;
  object.set("index", json::Value(index));
  object.set("record", record);
  std::string hash = sha256_hex(compact_json(json::Value(std::move(object))));
  return fmt::format("{}_legacy_{}", prefix, hash.substr(0, 24));
}

std::string utc_now_rfc3339() { return rfc3339_utc_now(); }

std::string new_prefixed_hex_id(std::string_view prefix) {
  return new_prefixed_hex_id(prefix, std::chrono::system_clock::now());
}

std::string new_prefixed_hex_id(std::string_view prefix, std::chrono::system_clock::time_point at) {
  std::array<std::uint8_t, 8> bytes{};
  random_bytes(bytes);
  std::uint64_t random = 0;
  for (auto b : bytes) random = (random << 8) | b;
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(at.time_since_epoch()).count();
  return fmt::format("{}_{:x}_{:016x}", prefix, static_cast<std::uint64_t>(micros), random);
}

}  // namespace pos::phone
