#include "customers/gift_card_code.hpp"

#include "accounts/pin_hash.hpp"
#include "base/data_key.hpp"
#include "db/value_helpers.hpp"

namespace pos::customers {

std::string_view typed_gift_card_code(std::string_view code) { return db::trim_unicode(code); }

std::string mask_gift_card_code(std::string_view code) {
  code = typed_gift_card_code(code);
  // Start of each UTF-8 character, so the tail never splits one.
  std::size_t characters = 0;
  for (unsigned char byte : code)
    if ((byte & 0xC0) != 0x80) ++characters;
  std::string masked(kMaskedCodePrefix);
  if (characters < 8) return masked;
  std::size_t start = code.size();
  for (std::size_t seen = 0; seen < 4 && start > 0;) {
    --start;
    if ((static_cast<unsigned char>(code[start]) & 0xC0) != 0x80) ++seen;
  }
  masked.append(code.substr(start));
  return masked;
}

Result<std::string> gift_card_code_hash(const std::filesystem::path& data_dir, std::string_view code) {
  const auto key = TRY(load_or_create_data_key(data_dir));
  const auto subkey = derive_data_subkey(key, "gift-card-code");
  return hmac_sha256_hex(subkey, typed_gift_card_code(code));
}

Result<std::string> gift_card_pin_hash(std::string_view pin) {
  if (db::trim_unicode(pin).empty()) return std::string();
  return accounts::hash_secret_argon2id(pin);
}

}  // namespace pos::customers
