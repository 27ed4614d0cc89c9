#include "electronics/identity_keys.hpp"

#include "phone/legacy_json.hpp"

namespace pos::electronics {

std::string normalize_serial(std::string_view serial) {
  std::string out(phone::trim_unicode(serial));
  for (char& ch : out) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return out;
}

std::string normalize_imei(std::string_view imei) {
  std::string out;
  for (char ch : imei) {
    if (ch >= '0' && ch <= '9') out += ch;
  }
  return out;
}

std::string normalize_hex_identifier(std::string_view text) {
  std::string out;
  for (char ch : text) {
    if ((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F')) out += ch;
    else if (ch >= 'a' && ch <= 'f') out += static_cast<char>(ch - 'a' + 'A');
  }
  return out;
}

std::string normalize_mac(std::string_view mac) { return normalize_hex_identifier(phone::trim_unicode(mac)); }

}  // namespace pos::electronics
