#include "accounts/pin_check.hpp"

#include "base/crypto_text.hpp"

#include <openssl/sha.h>

#include <array>
#include <cctype>
#include <vector>

#include "accounts/pin_hash.hpp"
#include "base/log.hpp"
#include "db/settings.hpp"

namespace pos::accounts {
namespace {

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool is_b64_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '/';
}

bool is_decimal(std::string_view text) {
  if (text.empty() || text.size() > 10) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::unexpected<Error> parse_error(std::string_view reason) { return fail("Parse error: " + std::string(reason)); }

// Splits on '$' after the leading one.
std::vector<std::string_view> phc_fields(std::string_view phc) {
  std::vector<std::string_view> out;
  std::size_t start = 1;
  while (start <= phc.size()) {
    std::size_t end = phc.find('$', start);
    if (end == std::string_view::npos) end = phc.size();
    out.push_back(phc.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

}  // namespace

std::string legacy_pin_context(db::Connection& connection) {
  auto value = db::read_setting_on(connection, kLegacyPinContextKey);
  if (value && *value && !(*value)->empty()) return **value;
  return std::string(kLegacyPinContextDefault);
}

bool constant_time_eq(std::string_view a, std::string_view b) { return pos::constant_time_equal(a, b); }

bool looks_like_argon2(std::string_view stored) { return stored.size() > 6 && stored.starts_with("$argon2"); }

bool looks_like_legacy_digest(std::string_view stored) {
  if (stored.size() != 64) return false;
  for (char c : stored) {
    if (!is_hex_digit(c)) return false;
  }
  return true;
}

Result<void> check_argon2_phc(std::string_view phc) {
  if (!phc.starts_with('$')) return parse_error("password hash string must begin with '$'");
  const auto fields = phc_fields(phc);
  if (fields.size() != 5) return parse_error("password hash string has the wrong number of fields");
  if (fields[0] != "argon2id" && fields[0] != "argon2i" && fields[0] != "argon2d") {
    return parse_error("unknown algorithm");
  }
  if (!fields[1].starts_with("v=") || !is_decimal(fields[1].substr(2))) return parse_error("invalid version");
  // m=..,t=..,p=.. in this order, each a decimal number.
  std::string_view params = fields[2];
  for (std::string_view name : {"m=", "t=", "p="}) {
    if (!params.starts_with(name)) return parse_error("invalid parameters");
    params.remove_prefix(2);
    const std::size_t comma = params.find(',');
    if (!is_decimal(params.substr(0, comma))) return parse_error("invalid parameter value");
    params = comma == std::string_view::npos ? std::string_view{} : params.substr(comma + 1);
  }
  if (!params.empty()) return parse_error("invalid parameters");
  for (std::size_t i : {3U, 4U}) {
    if (fields[i].size() < 4) return parse_error(i == 3 ? "salt too short" : "hash too short");
    for (char c : fields[i]) {
      if (!is_b64_char(c)) return parse_error("invalid Base64 encoding");
    }
  }
  return {};
}

std::string legacy_pin_digest(std::string_view context, std::string_view pin) {
  std::string input(context);
  input.append(pin);
  return pos::sha256_hex(input);
}

namespace {

// The check shared by the account and the caller-supplied forms; none means
// the value is in no recognised form.
Result<std::optional<bool>> check_known_forms(std::string_view pin, std::string_view stored, std::string_view context) {
  if (looks_like_argon2(stored)) {
    TRY(check_argon2_phc(stored));
    return std::optional<bool>(verify_secret_argon2(pin, std::string(stored)));
  }
  if (looks_like_legacy_digest(stored)) return std::optional<bool>(constant_time_eq(legacy_pin_digest(context, pin), stored));
  return std::optional<bool>();
}

}  // namespace

Result<bool> verify_pin_hash(std::string_view pin, std::string_view stored, std::int64_t user_id,
                             std::string_view context) {
  auto known = TRY(check_known_forms(pin, stored, context));
  if (known) return *known;
  log::target("app_lib")->warn(
      "Rejected plaintext PIN verification for user {} \u2014 stored value is not a recognized hash format", user_id);
  return false;
}

Result<bool> verify_supplied_pin_hash(std::string_view pin, std::string_view stored, std::string_view context) {
  auto known = TRY(check_known_forms(pin, stored, context));
  if (known) return *known;
  log::target("app_lib")->warn(
      "Rejected plaintext PIN verification attempt \u2014 stored value is not a recognized hash format");
  return false;
}

Result<std::string> hash_pin_argon2(std::string_view pin) {
  auto hashed = hash_secret_argon2id(pin);
  if (!hashed) return fail("Hash error: " + hashed.error().message);
  return std::move(*hashed);
}

std::int32_t pin_character_count(std::string_view pin) {
  std::int32_t count = 0;
  for (char c : pin) {
    // Every byte that is not a continuation byte starts a scalar value.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

bool is_blank(std::string_view text) {
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c)) == 0) return false;
  }
  return true;
}

Result<std::optional<StoredPin>> prepare_pin_for_storage(const std::optional<std::string>& pin) {
  if (!pin || is_blank(*pin)) return std::optional<StoredPin>();
  if (pin->starts_with("$argon2id$")) {
    if (!check_argon2_phc(*pin)) return fail(std::string(kPinFormRefused), ErrorKind::InvalidInput);
    return std::optional<StoredPin>(StoredPin{*pin, std::nullopt});
  }
  if (pin->starts_with('$') || looks_like_legacy_digest(*pin)) {
    return fail(std::string(kPinFormRefused), ErrorKind::InvalidInput);
  }
  auto phc = TRY(hash_pin_argon2(*pin));
  return std::optional<StoredPin>(StoredPin{std::move(phc), pin_character_count(*pin)});
}

}  // namespace pos::accounts
