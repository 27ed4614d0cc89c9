#include "phone/phone_deals_import.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "db/statement.hpp"
#include "json/json.hpp"
#include "phone/legacy_json.hpp"
#include "phone/phone_deals_children.hpp"
#include "phone/phone_deals_schema.hpp"

namespace pos::phone {
namespace {

constexpr const char* kActorId = "migration";
constexpr const char* kActorName = "System Migration";
constexpr const char* kDealsKey = "phoneShop_deals";
constexpr const char* kCeilingsKey = "phoneShop_party_ceilings";

std::optional<std::int64_t> json_i64(const json::Value* member) {
  return member == nullptr ? std::nullopt : member->get_i64();
}

std::optional<std::string> optional_text(const json::Value& record, std::string_view key) {
  const json::Value* member = record.get(key);
  if (member == nullptr || !member->is_string()) return std::nullopt;
  return member->as_string();
}

std::string text_or(const json::Value& record, std::string_view key, std::string_view fallback) {
  return optional_text(record, key).value_or(std::string(fallback));
}

bool present(const json::Value* member) { return member != nullptr && !member->is_null(); }

Result<std::int64_t> checked_add(std::int64_t a, std::int64_t b, std::string_view refusal) {
  std::int64_t out = 0;
  if (__builtin_add_overflow(a, b, &out)) return refuse(refusal);
  return out;
}

bool is_iso_date(std::string_view text) {
  if (text.size() < 10) return false;
  auto d = text.substr(0, 10);
  for (std::size_t i = 0; i < 10; ++i) {
    bool dash = i == 4 || i == 7;
    if (dash ? d[i] != '-' : (d[i] < '0' || d[i] > '9')) return false;
  }
  int year = std::stoi(std::string(d.substr(0, 4)));
  unsigned month = static_cast<unsigned>(std::stoi(std::string(d.substr(5, 2))));
  unsigned day = static_cast<unsigned>(std::stoi(std::string(d.substr(8, 2))));
  return std::chrono::year_month_day(std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)).ok();
}

// The checks of a legacy record before anything is written (coverage,
// directions, schedules, consignment shape).
Result<void> validate_legacy_deal(const json::Value& record) {
  std::string kind = TRY(json_require_trimmed_str(record, "kind"));
  const bool consignment = kind == "consignment";
  const json::Value* lines = record.get("lines");
  if (lines == nullptr || !lines->is_array()) return refuse("lines must be an array");
  if (lines->as_array().empty()) return refuse("at least one deal line is required");
  std::int64_t incoming = 0;
  std::int64_t outgoing = 0;
  for (const auto& line : lines->as_array()) {
    std::string side = TRY(json_require_trimmed_str(line, "side"));
    if (side != "in" && side != "out") return refuse("invalid legacy line side");
    TRY(json_require_trimmed_str(line, "kind"));
    TRY(json_require_trimmed_str(line, "label"));
    std::int64_t value = TRY(require_cents_member(line, "value_cents"));
    std::int64_t qty = json_i64(line.get("qty")).value_or(1);
    if (value < 0 || qty < 1) return refuse("legacy line amount/qty is invalid");
    std::int64_t total = 0;
    if (__builtin_mul_overflow(value, qty, &total)) return refuse("legacy line total overflow");
    std::int64_t& sum = side == "in" ? incoming : outgoing;
    sum = TRY(checked_add(sum, total, "legacy deal total overflow"));
  }
  std::int64_t balance = 0;
  if (__builtin_sub_overflow(outgoing, incoming, &balance)) return refuse("legacy balance overflow");
  const std::string expected_direction = balance >= 0 ? "in" : "out";

  const json::Value* settlements = record.get("settlements");
  if (settlements == nullptr || !settlements->is_array()) return refuse("settlements must be an array");
  bool unpaid_deferred = false;
  std::int64_t settled = 0;
  for (const auto& s : settlements->as_array()) {
    std::string method = TRY(json_require_trimmed_str(s, "method"));
    std::string direction = TRY(json_require_trimmed_str(s, "direction"));
    static constexpr std::string_view kMethods[] = {"cash", "card", "cheque", "account", "voucher", "store_credit",
                                                    "installments"};
    bool known = std::find(std::begin(kMethods), std::end(kMethods), method) != std::end(kMethods);
    if ((direction != "in" && direction != "out") || !known) return refuse("invalid legacy settlement");
    if (!consignment && direction != expected_direction)
      return refuse("legacy settlement direction contradicts the deal balance");
    std::int64_t amount = TRY(require_cents_member(s, "amount_cents"));
    std::int64_t paid = json_i64(s.get("paid_cents")).value_or(0);
    if (amount < 1 || paid < 0 || paid > amount) return refuse("legacy settlement amount/paid value is invalid");
    if (method != "cash" && method != "card" && paid < amount) unpaid_deferred = true;
    if (method == "cheque" && !present(s.get("cheque"))) return refuse("legacy cheque details are missing");
    if (method == "installments") {
      const json::Value* schedule = s.get("schedule");
      if (schedule == nullptr || !schedule->is_array()) return refuse("legacy installments require a schedule");
      std::int64_t sum = 0;
      for (const auto& slice : schedule->as_array()) {
        std::string due = TRY(json_require_trimmed_str(slice, "due_date"));
        TRY(require_iso_date(due, "legacy installment due_date"));
        std::int64_t slice_amount = TRY(require_cents_member(slice, "amount_cents"));
        if (slice_amount < 1) return refuse("legacy installment amount must be positive");
        sum = TRY(checked_add(sum, slice_amount, "legacy schedule overflow"));
      }
      if (sum != amount) return refuse("legacy installment schedule does not equal settlement");
    }
    settled = TRY(checked_add(settled, amount, "legacy settlement total overflow"));
  }
  if (json_get_trimmed_str(record, "status") == "settled" && unpaid_deferred)
    return refuse("legacy deal is marked settled but still has an unpaid deferred settlement");

  if (!consignment) {
    if (balance == std::numeric_limits<std::int64_t>::min()) return refuse("legacy balance overflow");
    std::int64_t owed = balance < 0 ? -balance : balance;
    std::int64_t holdback = 0;
    if (const json::Value* h = record.get("holdback"); present(h)) holdback = TRY(require_cents_member(*h, "amount_cents"));
    std::int64_t covered = TRY(checked_add(settled, holdback, "legacy coverage overflow"));
    if (settled != owed && covered != owed)
      return refuse(fmt::format("legacy settlements/holdback do not cover {} cents", owed));
  } else {
    if (!settlements->as_array().empty()) return refuse("legacy consignment must not pre-post owner proceeds");
    if (!present(record.get("consignment"))) return refuse("legacy consignment terms are missing");
    const auto& all = lines->as_array();
    if (all.size() != 1 || json_get_trimmed_str(all[0], "side") != "in" ||
        json_get_trimmed_str(all[0], "kind") != "phone")
      return refuse("legacy consignment requires exactly one incoming phone");
  }
  return {};
}

bool usable_reference(std::string_view ref) {
  if (ref.empty() || ref.size() > 64) return false;
  std::size_t pos = 0;
  while (pos < ref.size()) {
    auto byte = static_cast<unsigned char>(ref[pos]);
    if (byte < 0x20 || byte == 0x7F) return false;
    // U+0080..U+009F are encoded as C2 80..C2 9F.
    if (byte == 0xC2 && pos + 1 < ref.size()) {
      auto next = static_cast<unsigned char>(ref[pos + 1]);
      if (next >= 0x80 && next <= 0x9F) return false;
    }
    ++pos;
  }
  return true;
}

Result<std::string> resolve_legacy_deal_reference(db::Connection& c, const json::Value& record) {
  std::string ref(trim_unicode(text_or(record, "ref", "")));
  if (usable_reference(ref)) {
    auto taken = TRY(db::query_optional_row(c, "SELECT 1 FROM phone_deals WHERE ref=?1", {ref}, db::read_int64));
    if (!taken) {
      TRY(advance_deal_reference_sequence(c, ref));
      return ref;
    }
  }
  return next_phone_deal_ref(c, kActorId, kActorName);
}

}  // namespace

Result<void> require_iso_date(std::string_view text, std::string_view label) {
  if (!is_iso_date(trim_unicode(text))) return refuse(fmt::format("{} must be an ISO date", label));
  return {};
}

std::string phone_deal_request_hash(const json::Value& value) { return sha256_hex(compact_json(value)); }

Result<std::string> phone_party_key(std::string_view kind, std::string_view cin, std::string_view phone) {
  if (kind != "customer" && kind != "supplier") return refuse("party.kind must be customer or supplier");
  // Full Unicode upper case (so "ß" is "SS"), then every White_Space code
  // point dropped; ASCII keys come out as before.
  icu::UnicodeString upper =
      icu::UnicodeString::fromUTF8(icu::StringPiece(cin.data(), static_cast<std::int32_t>(cin.size())));
  upper.toUpper(icu::Locale::getRoot());
  icu::UnicodeString kept;
  for (std::int32_t i = 0; i < upper.length();) {
    const UChar32 c = upper.char32At(i);
    if (!u_isUWhiteSpace(c)) kept.append(c);
    i += U16_LENGTH(c);
  }
  std::string normalized_cin;
  kept.toUTF8String(normalized_cin);
  if (!normalized_cin.empty()) return fmt::format("phone-{}:cin:{}", kind, normalized_cin);
  std::string digits;
  for (char ch : phone) {
    if (ch >= '0' && ch <= '9') digits += ch;
  }
  if (!digits.empty() && phone.starts_with("+")) digits = "+" + digits;
  if (!digits.empty()) return fmt::format("phone-{}:tel:{}", kind, digits);
  return refuse("party requires a CIN or phone number; anonymous/random credit identities are forbidden");
}

Result<std::string> next_phone_deal_ref(db::Connection& c, std::string_view actor_id, std::string_view actor_name,
                                        std::string_view stamp) {
  const std::string now = stamp.empty() ? utc_now_rfc3339() : std::string(stamp);
  TRY(db::conn_execute(c,
                       "INSERT INTO phone_deal_reference_sequence\n"
                       "(id,next_value,created_at,updated_at,created_by_id,created_by_name,updated_by_id,"
                       "updated_by_name)\n"
                       "VALUES ('default',1,?1,?1,?2,?3,?2,?3) ON CONFLICT(id) DO NOTHING",
                       {now, actor_id, actor_name}));
  while (true) {
    std::int64_t number = TRY(db::query_row(
        c,
        "UPDATE phone_deal_reference_sequence SET next_value=next_value+1,version=version+1,\n"
        "updated_at=?1,updated_by_id=?2,updated_by_name=?3 WHERE id='default' RETURNING next_value-1",
        {now, actor_id, actor_name}, db::read_int64));
    std::string ref = fmt::format("D-{:04}", number);
    auto taken = TRY(db::query_optional_row(c, "SELECT 1 FROM phone_deals WHERE ref=?1", {ref}, db::read_int64));
    if (!taken) return ref;
  }
}

Result<bool> import_legacy_deal(db::Connection& c, const json::Value& record, std::int64_t position) {
  TRY(validate_legacy_deal(record));

  json::Object inner;
  inner.set("legacy_id", json::Value(text_or(record, "id", "")));
  inner.set("record", record);
  json::Object outer;
  outer.set("index", json::Value(position));
  outer.set("record", json::Value(std::move(inner)));
  const std::string deal_id =
      "deal_legacy_" + phone_deal_request_hash(json::Value(std::move(outer))).substr(0, 24);
  if (TRY(db::query_optional_row(c, "SELECT 1 FROM phone_deals WHERE id=?1", {deal_id}, db::read_int64)))
    return false;

  const json::Value* party = record.get("party");
  if (party == nullptr || !party->is_object()) return refuse("party object is required");
  std::string party_kind = text_or(*party, "kind", "customer");
  std::string party_name(trim_unicode(text_or(*party, "name", "")));
  if (party_name.empty()) return refuse("party.name is required");
  std::string phone(trim_unicode(text_or(*party, "phone", "")));
  std::string cin(trim_unicode(text_or(*party, "cin", "")));
  std::string key = TRY(phone_party_key(party_kind, cin, phone));

  std::string created_at = text_or(record, "created_at", "");
  if (created_at.empty()) created_at = "1970-01-01T00:00:00Z";
  std::string updated_at = text_or(record, "updated_at", "");
  if (updated_at.empty()) updated_at = created_at;

  std::string party_id = new_prefixed_hex_id("party");
  TRY(db::conn_execute(c,
                       "INSERT INTO phone_deal_parties (id,party_key,kind,name,phone,cin,created_at,updated_at,"
                       "created_by_id,created_by_name,updated_by_id,updated_by_name) VALUES "
                       "(?1,?2,?3,?4,?5,?6,?7,?7,?8,?9,?8,?9)",
                       {party_id, key, party_kind, party_name, phone, cin, updated_at, kActorId, kActorName}));

  std::string kind = text_or(record, "kind", "purchase");
  std::string status = text_or(record, "status", "draft");
  static constexpr std::string_view kKinds[] = {"purchase", "exchange", "consignment", "supply"};
  static constexpr std::string_view kStatuses[] = {"draft", "open", "settled", "reversed", "cancelled"};
  if (std::find(std::begin(kKinds), std::end(kKinds), kind) == std::end(kKinds) ||
      std::find(std::begin(kStatuses), std::end(kStatuses), status) == std::end(kStatuses))
    return refuse("invalid deal kind or status");

  std::string ref = TRY(resolve_legacy_deal_reference(c, record));
  TRY(db::conn_execute(
      c,
      "INSERT INTO phone_deals (id,ref,kind,status,party_id,currency,notes,operator,credit_id,settled_at,"
      "reversed_at,reversal_reason,archived_at,version,create_idempotency_key,created_at,updated_at,created_by_id,"
      "created_by_name,updated_by_id,updated_by_name) VALUES (?1,?2,?3,?4,?5,?6,?7,'Legacy migration',?8,?9,?10,"
      "?11,NULL,1,NULL,?12,?13,?14,?15,?14,?15)",
      {deal_id, ref, kind, status, party_id, text_or(record, "currency", "DH"), text_or(record, "notes", ""),
       json_i64(record.get("credit_id")), optional_text(record, "settled_at"), optional_text(record, "reversed_at"),
       optional_text(record, "reversal_reason"), created_at, updated_at, kActorId, kActorName}));
  TRY(write_phone_deal_children(c, deal_id, record, {kActorId, kActorName, std::chrono::system_clock::now()},
                                DealChildrenMode::Legacy));
  return true;
}

Result<bool> import_legacy_party_ceiling(db::Connection& c, std::string_view party_key, const json::Value& value) {
  if (trim_unicode(party_key).empty()) return refuse("party key is empty");
  std::int64_t we_owe = json_i64(value.get("max_we_owe_cents")).value_or(0);
  std::int64_t they_owe = json_i64(value.get("max_they_owe_cents")).value_or(0);
  if (we_owe < 0 || they_owe < 0) return refuse("credit limits cannot be negative");
  std::int64_t changed = TRY(db::conn_execute(
      c,
      "INSERT INTO phone_party_credit_limits (id,party_key,max_we_owe_cents,max_they_owe_cents,created_at,"
      "updated_at,created_by_id,created_by_name,updated_by_id,updated_by_name) VALUES "
      "(?1,?2,?3,?4,?5,?5,?6,?7,?6,?7) ON CONFLICT(party_key) DO NOTHING",
      {new_prefixed_hex_id("pcl"), party_key, we_owe, they_owe, utc_now_rfc3339(), kActorId, kActorName}));
  return changed > 0;
}

Result<void> upsert_deal_migration_quarantine(db::Connection& c, std::string_view source_key,
                                              std::optional<std::int64_t> source_index, std::string_view raw_json,
                                              std::string_view error) {
  TRY(db::conn_execute(
      c,
      "INSERT INTO phone_deal_migration_quarantine (id,migration_id,source_key,source_index,raw_json,error,"
      "created_at,updated_at,created_by_id,created_by_name,updated_by_id,updated_by_name) VALUES "
      "(?1,?2,?3,?4,?5,?6,?7,?7,?8,?9,?8,?9) ON CONFLICT(migration_id,source_key,source_index) DO UPDATE SET "
      "raw_json=excluded.raw_json,error=excluded.error,updated_at=excluded.updated_at,version=version+1",
      {new_prefixed_hex_id("pdq"), kPhoneDealMigrationId, source_key, source_index, raw_json, error,
       utc_now_rfc3339(), kActorId, kActorName}));
  return {};
}

Result<void> run_legacy_deal_import(db::Connection& c) {
  auto finished = TRY(db::query_optional_row(
      c, "SELECT status FROM phone_deal_migration_state WHERE migration_id=?1 AND status IN "
         "('complete','needs_attention')",
      {kPhoneDealMigrationId}, db::read_text));
  if (finished) return {};
  TRY(db::conn_execute(
      c,
      "INSERT INTO phone_deal_migration_state (id,migration_id,status,created_at,updated_at,created_by_id,"
      "created_by_name,updated_by_id,updated_by_name) VALUES (?1,?2,'running',?3,?3,?4,?5,?4,?5) "
      "ON CONFLICT(migration_id) DO UPDATE SET status='running',updated_at=excluded.updated_at,"
      "updated_by_id=excluded.updated_by_id,updated_by_name=excluded.updated_by_name",
      {new_prefixed_hex_id("pdm"), kPhoneDealMigrationId, utc_now_rfc3339(), kActorId, kActorName}));

  std::int64_t deals = 0, limits = 0, quarantined = 0;
  auto read = [&](const char* key) {
    return db::query_optional_row(c, "SELECT value FROM settings WHERE key=?1", {key}, db::read_text);
  };
  if (auto text = TRY(read(kDealsKey))) {
    auto parsed = json::parse_json_value_text(*text);
    if (!parsed) {
      TRY(upsert_deal_migration_quarantine(c, kDealsKey, std::nullopt, *text, "invalid JSON: " + parsed.error().message));
      ++quarantined;
    } else if (!parsed->is_array()) {
      TRY(upsert_deal_migration_quarantine(c, kDealsKey, std::nullopt, compact_json(*parsed),
                                           "expected a JSON array of deals"));
      ++quarantined;
    } else {
      const auto& elements = parsed->as_array();
      for (std::size_t i = 0; i < elements.size(); ++i) {
        const auto position = static_cast<std::int64_t>(i);
        TRY(db::conn_execute_no_params(c, "SAVEPOINT phone_deal_legacy_record"));
        auto inserted = import_legacy_deal(c, elements[i], position);
        if (inserted) {
          TRY(db::conn_execute_no_params(c, "RELEASE SAVEPOINT phone_deal_legacy_record"));
          if (*inserted) ++deals;
          continue;
        }
        TRY(db::conn_execute_batch(
            c, "ROLLBACK TO SAVEPOINT phone_deal_legacy_record; RELEASE SAVEPOINT phone_deal_legacy_record"));
        if (!is_record_failure(inserted.error())) return std::unexpected(inserted.error());
        TRY(upsert_deal_migration_quarantine(c, kDealsKey, position, compact_json(elements[i]),
                                             inserted.error().message));
        ++quarantined;
      }
    }
  }
  if (auto text = TRY(read(kCeilingsKey))) {
    auto parsed = json::parse_json_value_text(*text);
    if (!parsed) {
      TRY(upsert_deal_migration_quarantine(c, kCeilingsKey, std::nullopt, *text,
                                           "invalid JSON: " + parsed.error().message));
      ++quarantined;
    } else if (!parsed->is_object()) {
      TRY(upsert_deal_migration_quarantine(c, kCeilingsKey, std::nullopt, compact_json(*parsed),
                                           "expected a JSON object keyed by party key"));
      ++quarantined;
    } else {
      for (const auto& member : parsed->as_object()) {
        auto inserted = import_legacy_party_ceiling(c, member.key, member.value);
        if (inserted) {
          if (*inserted) ++limits;
          continue;
        }
        if (!is_record_failure(inserted.error())) return std::unexpected(inserted.error());
        json::Object single;
        single.set(member.key, member.value);
        TRY(upsert_deal_migration_quarantine(c, kCeilingsKey, std::nullopt, compact_json(json::Value(std::move(single))),
                                             inserted.error().message));
        ++quarantined;
      }
    }
  }
  std::optional<std::string> last_error;
  if (quarantined >= 1)
    last_error = fmt::format("{} legacy record(s) were quarantined; review phone_deal_migration_quarantine", quarantined);
  TRY(db::conn_execute(
      c,
      "UPDATE phone_deal_migration_state SET status=?1,imported_deals=?2,imported_limits=?3,quarantined=?4,"
      "last_error=?5,version=version+1,updated_at=?6 WHERE migration_id=?7",
      {quarantined >= 1 ? "needs_attention" : "complete", deals, limits, quarantined, last_error, utc_now_rfc3339(),
       kPhoneDealMigrationId}));
  return {};
}

}  // namespace pos::phone
