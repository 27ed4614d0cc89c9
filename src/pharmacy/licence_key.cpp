#include "pharmacy/licence_key.hpp"

#include <sqlite3.h>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "db/db_error.hpp"
#include "db/value_helpers.hpp"

namespace pos::pharmacy {

std::string licence_key(std::string_view licence) {
  const std::string_view trimmed = db::trim_unicode(licence);
  auto text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(trimmed.data(), static_cast<std::int32_t>(trimmed.size())));
  std::string out;
  text.toUpper(icu::Locale::getRoot()).toUTF8String(out);
  return out;
}

namespace {

void licence_key_sql(sqlite3_context* context, int /*argc*/, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(context);
    return;
  }
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  const int length = sqlite3_value_bytes(argv[0]);
  const std::string key = licence_key(std::string_view(bytes == nullptr ? "" : bytes, static_cast<std::size_t>(length)));
  sqlite3_result_text(context, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

}  // namespace

Result<void> register_licence_key_function(db::Connection& connection) {
  const std::string name(kLicenceKeySql);
  const int rc = sqlite3_create_function_v2(connection.handle(), name.c_str(), 1,
                                            SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                            &licence_key_sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return std::unexpected(db::sqlite_error(connection.handle(), rc));
  return {};
}

}  // namespace pos::pharmacy
