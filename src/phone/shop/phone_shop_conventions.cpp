#include "phone/shop/phone_shop_conventions.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "accounts/audit_log_store.hpp"

namespace pos::phone {

Error version_conflict_error(std::int64_t expected, std::int64_t current) {
  return invalid_parameter(fmt::format("version conflict: expected {}, current {}", expected, current));
}

namespace {

constexpr std::array<std::string_view, 9> kRedactedParts = {"signature", "cin",    "photo",  "html", "password",
                                                            "token",     "secret", "base64", "blob"};

bool is_redacted_key(std::string_view key) {
  std::string lower(key);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return std::any_of(kRedactedParts.begin(), kRedactedParts.end(),
                     [&](std::string_view part) { return lower.find(part) != std::string::npos; });
}

}  // namespace

json::Value compact_audit_json(const json::Value& value) {
  if (value.is_array()) {
    const json::Array& elements = value.as_array();
    if (elements.size() >= 9) {
      json::Array first;
      for (std::size_t i = 0; i < 3; ++i) first.push_back(compact_audit_json(elements[i]));
      json::Object summary;
      summary.set("count", json::Value(static_cast<std::int64_t>(elements.size())));
      summary.set("items", json::Value(std::move(first)));
      summary.set("truncated", json::Value(true));
      return json::Value(std::move(summary));
    }
    json::Array copy;
    copy.reserve(elements.size());
    for (const json::Value& element : elements) copy.push_back(compact_audit_json(element));
    return json::Value(std::move(copy));
  }
  if (value.is_object()) {
    json::Object copy;
    for (const auto& member : value.as_object()) {
      copy.set(member.key, is_redacted_key(member.key) ? json::Value("[redacted]") : compact_audit_json(member.value));
    }
    return json::Value(std::move(copy));
  }
  return value;
}

Result<void> audit_phone_shop_change(db::Connection& connection, std::chrono::system_clock::time_point now,
                                     std::string_view action, std::string_view actor_name,
                                     std::string_view entity_type, std::string_view entity_id,
                                     const json::Value& details, const json::Value& new_value) {
  accounts::AuditRow row;
  row.action = std::string(action);
  row.user = std::string(actor_name);
  row.details = compact_json(compact_audit_json(details));
  row.entity_type = std::string(entity_type);
  row.entity_id = std::string(entity_id);
  row.new_value = compact_json(compact_audit_json(new_value));
  row.severity = "info";
  TRY(accounts::insert_audit_log_entry(connection, row, now));
  return {};
}

json::Value delete_audit_details(std::string_view key_name, json::Value key, std::int64_t expected_version,
                                 const std::optional<std::string>& actor_id) {
  json::Object details;
  details.set(std::string(key_name), std::move(key));
  details.set("expected_version", json::Value(expected_version));
  if (actor_id) details.set("actor_id", json::Value(*actor_id));
  return json::Value(std::move(details));
}

json::Value deleted_marker() { return json::Value::object({{"deleted", json::Value(true)}}); }

Result<void> check_page_cursor(const PageRequest& page) {
  if (page.before_updated_at.has_value() != page.before_id.has_value()) {
    return refuse("both keyset cursor fields are required together");
  }
  return {};
}

std::int64_t clamp_page_limit(std::int64_t limit) { return std::clamp<std::int64_t>(limit, 1, 200); }

json::Value build_record_page(json::Array items, bool has_more) {
  json::Value cursor;
  if (!items.empty()) {
    const json::Value& last = items.back();
    auto member = [&](std::string_view key) {
      const json::Value* found = last.is_object() ? last.get(key) : nullptr;
      return found != nullptr ? *found : json::Value();
    };
    cursor = json::Value::object({{"before_id", member("id")}, {"before_updated_at", member("updated_at")}});
  }
  json::Object page;
  page.set("has_more", json::Value(has_more));
  page.set("items", json::Value(std::move(items)));
  page.set("next_cursor", std::move(cursor));
  return json::Value(std::move(page));
}

std::string record_page_sql(std::string_view select, bool with_cursor) {
  return fmt::format("{}{} ORDER BY updated_at DESC, id DESC LIMIT ?{}", select,
                     with_cursor ? " WHERE (updated_at,id)<(?1,?2)" : "", with_cursor ? 3 : 1);
}

bool is_allowed_blob_extension(std::string_view extension) {
  std::string lower(extension);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return lower == "png" || lower == "jpg" || lower == "jpeg" || lower == "webp" || lower == "pdf" || lower == "bin";
}

}  // namespace pos::phone
