#include "phone/shop/phone_shop_contract_store.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <utility>
#include <string>

#include <fmt/format.h>

#include "db/statement.hpp"
#include "phone/shop/phone_shop_fields.hpp"
#include "phone/shop/phone_shop_key_readers.hpp"
#include "phone/shop/phone_shop_lookups.hpp"
#include "phone/shop/phone_shop_records.hpp"

namespace pos::phone {
namespace {

constexpr std::string_view kEntity = "phone_shop_contract";

std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return lower;
}

bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':';
}

// `name` follows "<" (or "</") as a whole element name at `at`.
bool opens_element(const std::string& lower, std::size_t at, std::string_view name) {
  if (lower.compare(at, name.size(), name) != 0) return false;
  std::size_t end = at + name.size();
  return end >= lower.size() || !is_name_char(lower[end]);
}

// An event attribute inside the tag that starts at `open` (on + letters, then
// blanks and "=").
bool tag_has_event_attribute(const std::string& lower, std::size_t open, std::size_t close) {
  for (std::size_t i = open + 1; i + 2 < close; ++i) {
    char before = lower[i - 1];
    bool boundary = before == ' ' || before == '\t' || before == '\n' || before == '\r' || before == '\f' ||
                    before == '/' || before == '"' || before == '\'';
    if (!boundary || lower[i] != 'o' || lower[i + 1] != 'n') continue;
    std::size_t j = i + 2;
    std::size_t letters = 0;
    while (j < close && lower[j] >= 'a' && lower[j] <= 'z') ++j, ++letters;
    while (j < close && (lower[j] == ' ' || lower[j] == '\t' || lower[j] == '\n' || lower[j] == '\r')) ++j;
    if (letters > 0 && j < close && lower[j] == '=') return true;
  }
  return false;
}

}  // namespace

bool is_contract_language(std::string_view language) {
  return language == "en" || language == "fr" || language == "ar";
}

bool has_active_html_content(std::string_view html) {
  const std::string lower = ascii_lower(html);
  // Browsers decode character references in attribute values and ignore
  // blanks and control characters inside a scheme name, so "java&#x73;cript&colon;"
  // is looked for in its decoded, squeezed form.
  std::string squeezed;
  squeezed.reserve(lower.size());
  for (std::size_t i = 0; i < lower.size(); ++i) {
    char c = lower[i];
    if (c == '&') {
      std::size_t end = i + 1;
      std::uint32_t code = 0;
      bool decoded = false;
      if (end < lower.size() && lower[end] == '#') {
        ++end;
        const bool hex = end < lower.size() && lower[end] == 'x';
        if (hex) ++end;
        std::size_t digits = 0;
        while (end < lower.size() && digits < 8 &&
               (std::isdigit(static_cast<unsigned char>(lower[end])) ||
                (hex && lower[end] >= 'a' && lower[end] <= 'f'))) {
          code = code * (hex ? 16 : 10) +
                 static_cast<std::uint32_t>(std::isdigit(static_cast<unsigned char>(lower[end])) ? lower[end] - '0'
                                                                                               : lower[end] - 'a' + 10);
          ++end;
          ++digits;
        }
        decoded = digits > 0;
      } else {
        for (auto [name, value] : {std::pair<std::string_view, std::uint32_t>{"colon;", ':'}, {"tab;", '\t'},
                                   {"newline;", '\n'}}) {
          if (lower.compare(end, name.size(), name) == 0) {
            code = value;
            end += name.size() - 1;
            decoded = true;
            break;
          }
        }
        if (decoded) ++end;
      }
      if (decoded) {
        if (end < lower.size() && lower[end] == ';') ++end;
        if (code > 0x20 && code < 0x80) squeezed.push_back(static_cast<char>(code >= 'A' && code <= 'Z' ? code + 32 : code));
        i = end - 1;
        continue;
      }
    }
    if (static_cast<unsigned char>(c) > 0x20) squeezed.push_back(c);
  }
  if (squeezed.find("javascript:") != std::string::npos || squeezed.find("vbscript:") != std::string::npos) return true;
  for (std::size_t open = lower.find('<'); open != std::string::npos; open = lower.find('<', open + 1)) {
    std::size_t at = open + 1;
    if (at < lower.size() && lower[at] == '/') ++at;
    for (std::string_view name : {"script", "iframe", "object", "embed"}) {
      if (opens_element(lower, at, name)) return true;
    }
    std::size_t close = lower.find('>', open);
    if (tag_has_event_attribute(lower, open, close == std::string::npos ? lower.size() : close)) return true;
  }
  return false;
}

Result<json::Value> db_phone_shop_contract_save(db::Database& db, const ShopClock& clock, const ShopUser& user,
                                                const json::Value& record) {
  const TrustedActor actor = TRY(require_trusted_actor(user));
  const auto phone_register_id = json_get_i64_lenient(record, "phone_register_id");
  if (!phone_register_id) return refuse("phone_register_id must be an integer");
  const std::string language = json_get_trimmed_str(record, "language");
  if (language.empty()) return refuse("language is required");
  // The table admits en, fr and ar only; refusing anything else here keeps
  // the answer a plain refusal instead of a constraint failure.
  if (!is_contract_language(language)) return refuse("language must be en|fr|ar");
  const std::string html = json_get_trimmed_str(record, "contract_html");
  if (html.empty()) return refuse("contract_html is required");
  if (has_active_html_content(html)) return refuse("contract_html must not contain scripts or active content");
  const std::string given_signed_at = json_get_trimmed_str(record, "signed_at");

  return run_phone_shop_write(db, [&](db::Connection& c) -> Result<json::Value> {
    const std::int64_t next = TRY(next_phone_shop_contract_version(c, *phone_register_id));
    auto requested = json_get_i64_lenient(record, "contract_version");
    if (!requested) requested = json_get_i64_lenient(record, "version");
    const std::int64_t number = requested ? std::max(*requested, next) : next;
    const std::string id = json_get_optional_text(record, "id").value_or(new_phone_shop_id("psc"));
    const std::string now = phone_shop_now_rfc3339(clock());
    const std::string signed_at = given_signed_at.empty() ? now : given_signed_at;
    TRY(db::conn_execute(
        c,
        "INSERT INTO phone_shop_contracts (id,phone_register_id,language,contract_html,seller_signature_ref,"
        "shop_signature_ref,cin_front_photo_ref,cin_back_photo_ref,device_photo_ref,imei_verified_at,signed_at,"
        "contract_version,created_at,updated_at,created_by_id,created_by_name,updated_by_id,updated_by_name) "
        "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?13,?14,?15,?14,?15)",
        {id, *phone_register_id, language, html, json_get_optional_text(record, "seller_signature"),
         json_get_optional_text(record, "shop_signature"), json_get_optional_text(record, "cin_front_photo"),
         json_get_optional_text(record, "cin_back_photo"), json_get_optional_text(record, "device_photo"),
         json_get_optional_text(record, "imei_verified_at"), signed_at, number, now, actor.id,
         actor.name}));
    auto saved = TRY(load_phone_shop_contract(c, id));
    if (!saved) return refuse("contract disappeared");
    TRY(audit_phone_shop_change(c, clock(), "phone_shop_contract_save", actor.name, kEntity, id, record, *saved));
    return std::move(*saved);
  });
}

namespace {

struct StateChange {
  std::string_view action;
  std::string_view empty_reason;
  std::string_view already;
  std::string_view failed;
  bool is_void;
};

Result<json::Value> change_contract_state(db::Database& db, const ShopClock& clock, const ShopUser& user,
                                          std::string_view contract_id, std::string_view reason_text,
                                          std::int64_t expected_version, const StateChange& change) {
  const TrustedActor actor = TRY(require_trusted_actor(user));
  const std::string reason(trim_unicode(reason_text));
  if (reason.empty()) return refuse(change.empty_reason);
  return run_phone_shop_write(db, [&](db::Connection& c) -> Result<json::Value> {
    auto state = TRY(select_phone_shop_contracts_void_state(c, contract_id));
    if (!state) return refuse("contract not found");
    if (state->version != expected_version) return std::unexpected(version_conflict_error(expected_version, state->version));
    if (change.is_void) {
      if (state->voided_at) return refuse(change.already);
      if (state->archived_at) return refuse("archived contracts cannot be voided — restore archive policy first");
    } else if (state->archived_at) {
      return refuse(change.already);
    }
    const std::string now = phone_shop_now_rfc3339(clock());
    const std::string_view sql =
        change.is_void
            ? "UPDATE phone_shop_contracts SET voided_at=?1, void_reason=?2, voided_by_id=?3, voided_by_name=?4, "
              "updated_at=?1, updated_by_id=?3, updated_by_name=?4, version=version+1 WHERE id=?5 AND version=?6"
            : "UPDATE phone_shop_contracts SET archived_at=?1, archive_reason=?2, archived_by_id=?3, "
              "archived_by_name=?4, updated_at=?1, updated_by_id=?3, updated_by_name=?4, version=version+1 "
              "WHERE id=?5 AND version=?6";
    const std::int64_t changed =
        TRY(db::conn_execute(c, sql, {now, reason, actor.id, actor.name, contract_id, expected_version}));
    if (changed != 1) return refuse(change.failed);
    auto saved = TRY(load_phone_shop_contract(c, contract_id));
    if (!saved) return refuse("contract disappeared");
    const json::Value details =
        json::Value::object({{"expected_version", json::Value(expected_version)}, {"reason", json::Value(reason)}});
    TRY(audit_phone_shop_change(c, clock(), change.action, actor.name, kEntity, contract_id, details, *saved));
    return std::move(*saved);
  });
}

}  // namespace

Result<json::Value> db_phone_shop_contract_void(db::Database& db, const ShopClock& clock, const ShopUser& user,
                                                std::string_view contract_id, std::string_view reason,
                                                std::int64_t expected_version) {
  return change_contract_state(db, clock, user, contract_id, reason, expected_version,
                               {"phone_shop_contract_void", "void reason is required", "contract is already voided",
                                "contract void failed (concurrent modification)", true});
}

Result<json::Value> db_phone_shop_contract_archive(db::Database& db, const ShopClock& clock, const ShopUser& user,
                                                   std::string_view contract_id, std::string_view reason,
                                                   std::int64_t expected_version) {
  return change_contract_state(db, clock, user, contract_id, reason, expected_version,
                               {"phone_shop_contract_archive", "archive reason is required",
                                "contract is already archived", "contract archive failed (concurrent modification)",
                                false});
}

Result<json::Value> db_phone_shop_contract_get_latest(db::Database& db, std::int64_t phone_register_id) {
  auto guard = TRY(db.conn());
  auto id = TRY(select_latest_live_phone_shop_contract_id(*guard, phone_register_id));
  if (!id) return json::Value();
  auto record = TRY(load_phone_shop_contract(*guard, *id));
  return record ? std::move(*record) : json::Value();
}

Result<json::Value> db_phone_shop_contracts_list_by_phone(db::Database& db, std::int64_t phone_register_id) {
  auto guard = TRY(db.conn());
  auto ids = TRY(list_contract_ids_of_phone(*guard, phone_register_id));
  json::Array records;
  records.reserve(ids.size());
  for (const std::string& id : ids) {
    auto record = TRY(load_phone_shop_contract(*guard, id));
    if (!record) return refuse("contract row missing");
    records.push_back(std::move(*record));
  }
  return json::Value(std::move(records));
}

Result<json::Value> db_phone_shop_contracts_list_page(db::Database& db, const PageRequest& page) {
  TRY(check_page_cursor(page));
  const std::int64_t limit = clamp_page_limit(page.limit);
  auto guard = TRY(db.conn());
  // The records are read with their keys in one statement: under the lock
  // no key of the page can lose its row in between.
  static const std::string kFirstPage = record_page_sql(phone_shop_contract_select(), false);
  static const std::string kNextPage = record_page_sql(phone_shop_contract_select(), true);
  return read_record_page(*guard, page.before_updated_at ? kNextPage : kFirstPage, page, limit,
                          phone_shop_contract_from_row);
}

}  // namespace pos::phone
