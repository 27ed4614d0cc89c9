#include "accounts/security_helpers.hpp"

#include "base/crypto_text.hpp"

#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>

#include "db/settings.hpp"
#include "json/json.hpp"

namespace pos::accounts {

std::string random_hex_token() { return pos::random_hex_token(); }

std::array<std::uint8_t, 32> derive_pii_key(std::string_view fingerprint, std::string_view context) {
  std::string input(fingerprint);
  input.append(context);
  std::array<std::uint8_t, 32> key{};
  SHA256(reinterpret_cast<const unsigned char*>(input.data()), input.size(), key.data());
  return key;
}

Result<std::optional<std::filesystem::path>> ensure_inside_pii_dir(const std::filesystem::path& pii_dir,
                                                                    const std::filesystem::path& path) {
  std::error_code ec;
  if (ec || !std::filesystem::exists(path, ec)) return std::optional<std::filesystem::path>();
  const auto dir = std::filesystem::canonical(pii_dir, ec);
  if (ec) return fail("pii dir check failed: " + ec.message(), ErrorKind::Io);
  const auto target = std::filesystem::canonical(path, ec);
  if (ec) return fail("path check failed: " + ec.message(), ErrorKind::Io);
  auto [dir_end, target_it] = std::mismatch(dir.begin(), dir.end(), target.begin(), target.end());
  if (dir_end != dir.end()) return fail("path outside phoneshop_pii dir", ErrorKind::PermissionDenied);
  return std::optional<std::filesystem::path>(target);
}

json::Value read_terminal_permissions(db::Database& db, std::string_view terminal_key) {
  auto text = db::read_setting(db, "terminal_permissions");
  if (!text || !*text) return json::Value();
  auto value = json::parse_json_value_text(**text);
  if (!value || !value->is_object()) return json::Value();
  if (const auto* member = value->get(terminal_key)) return *member;
  return json::Value();
}

}  // namespace pos::accounts
