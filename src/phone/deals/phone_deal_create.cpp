#include "phone/deals/phone_deal_create.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "customers/store_credit_sql.hpp"
#include "db/statement.hpp"
#include "phone/deals/phone_deal_detail_store.hpp"
#include "phone/deals/phone_deal_ledger.hpp"
#include "phone/deals/phone_deal_operation.hpp"
#include "phone/deals/phone_deal_row_readers.hpp"
#include "phone/legacy_json.hpp"
#include "phone/phone_deals_children.hpp"
#include "phone/phone_deals_import.hpp"

namespace pos::phone {
namespace {

template <std::size_t N>
bool one_of(std::string_view value, const std::string_view (&allowed)[N]) {
  return std::find(std::begin(allowed), std::end(allowed), value) != std::end(allowed);
}

constexpr std::string_view kDealKinds[] = {"purchase", "exchange", "consignment", "supply"};
constexpr std::string_view kLineSides[] = {"in", "out"};
constexpr std::string_view kLineKinds[] = {"phone", "product", "repair", "other"};
constexpr std::string_view kMethods[] = {"cash", "card", "cheque", "account", "voucher", "store_credit",
                                         "installments"};
constexpr std::string_view kHoldbackReasons[] = {"icloud", "frp", "carrier", "theft_check", "other"};

Result<std::int64_t> add_or_refuse(std::int64_t a, std::int64_t b, std::string_view refusal) {
  std::int64_t out = 0;
  if (__builtin_add_overflow(a, b, &out)) return refuse(refusal);
  return out;
}

bool present(const json::Value* member) { return member != nullptr && !member->is_null(); }

const json::Array& array_of(const json::Value& request, std::string_view member) {
  return request.get(member)->as_array();
}

// What validation establishes for the writes that follow.
struct ValidatedParty {
  std::string kind, name, phone, cin, key;
};

// Steps 1 to 9: the request's own shape and sums.
Result<void> validate_amounts(const json::Value& request) {
  const std::string kind = TRY(require_trimmed_member(request, "kind"));
  if (!one_of(kind, kDealKinds)) return refuse("invalid deal kind");
  const bool consignment = kind == "consignment";

  const json::Value* lines = request.get("lines");
  if (lines == nullptr || !lines->is_array()) return refuse("lines must be an array");
  if (lines->as_array().empty()) return refuse("at least one deal line is required");
  std::int64_t in_total = 0;
  std::int64_t out_total = 0;
  for (const auto& line : lines->as_array()) {
    const std::string side = TRY(require_trimmed_member(line, "side"));
    const std::string line_kind = TRY(require_trimmed_member(line, "kind"));
    if (!one_of(side, kLineSides) || !one_of(line_kind, kLineKinds)) return refuse("invalid line side or kind");
    TRY(require_trimmed_member(line, "label"));
    const std::int64_t value = TRY(require_cents_member(line, "value_cents"));
    const json::Value* qty_member = line.get("qty");
    const auto qty = qty_member == nullptr ? std::nullopt : qty_member->get_i64();
    if (!qty) return refuse("line qty must be an integer");
    if (value < 0 || *qty < 1) return refuse("line value must be non-negative and qty must be positive");
    std::int64_t line_total = 0;
    if (__builtin_mul_overflow(value, *qty, &line_total)) return refuse("line total overflow");
    std::int64_t& total = side == "in" ? in_total : out_total;
    total = TRY(add_or_refuse(total, line_total, "deal total overflow"));
  }
  std::int64_t balance = 0;
  if (__builtin_sub_overflow(out_total, in_total, &balance)) return refuse("deal balance overflow");
  const std::string_view expected_direction = balance >= 0 ? "in" : "out";

  const json::Value* settlements = request.get("settlements");
  if (settlements == nullptr || !settlements->is_array()) return refuse("settlements must be an array");
  std::int64_t settlement_total = 0;
  for (const auto& s : settlements->as_array()) {
    const std::string direction = TRY(require_trimmed_member(s, "direction"));
    const std::string method = TRY(require_trimmed_member(s, "method"));
    if ((direction != "in" && direction != "out") || !one_of(method, kMethods))
      return refuse("invalid settlement direction or method");
    const std::int64_t amount = TRY(require_cents_member(s, "amount_cents"));
    std::int64_t paid = 0;
    if (const json::Value* p = s.get("paid_cents"); present(p)) {
      const auto value = p->get_i64();
      if (!value) return refuse("paid_cents must be an integer number of cents");
      paid = *value;
    }
    if (amount < 1) return refuse("new settlements require a positive amount");
    if (is_deferred_settlement_method(method)) {
      if (paid != 0) return refuse("new deferred settlements must begin with zero paid_cents");
    } else if (paid != 0 && paid != amount) {
      return refuse("new cash/card paid_cents must be zero or the full settlement amount");
    }
    if (!consignment && direction != expected_direction)
      return refuse("settlement direction contradicts the deal balance");
    if (method == "cheque") {
      const json::Value* cheque = s.get("cheque");
      if (cheque == nullptr) return refuse("cheque details are required");
      TRY(require_trimmed_member(*cheque, "number"));
      TRY(require_trimmed_member(*cheque, "bank"));
      const std::string due = TRY(require_trimmed_member(*cheque, "due_date"));
      TRY(require_iso_date(due, "cheque due_date"));
    }
    if (method == "installments") {
      const json::Value* schedule = s.get("schedule");
      if (schedule == nullptr || !schedule->is_array()) return refuse("installments require a schedule");
      if (TRY(validate_installment_schedule(*schedule)) != amount)
        return refuse("installment schedule must exactly equal its settlement");
    }
    settlement_total = TRY(add_or_refuse(settlement_total, amount, "settlement total overflow"));
  }

  if (balance == std::numeric_limits<std::int64_t>::min()) return refuse("deal balance overflow");
  const std::int64_t owed = balance < 0 ? -balance : balance;

  const json::Value* holdback = request.get("holdback");
  std::int64_t holdback_amount = 0;
  if (present(holdback)) {
    holdback_amount = TRY(require_cents_member(*holdback, "amount_cents"));
    if (!(balance < 0 && holdback_amount >= 1 && holdback_amount <= owed))
      return refuse("holdback must be a positive part of an amount the shop owes");
    const std::string release_after = TRY(require_trimmed_member(*holdback, "release_after"));
    TRY(require_iso_date(release_after, "holdback release_after"));
    const std::string reason = TRY(require_trimmed_member(*holdback, "reason"));
    if (!one_of(reason, kHoldbackReasons)) return refuse("invalid holdback reason");
  }

  if (!consignment) {
    const std::int64_t coverage = TRY(add_or_refuse(settlement_total, holdback_amount, "deal coverage overflow"));
    if (coverage != owed) return refuse(fmt::format("settlements plus holdback must exactly cover {} cents", owed));
    return {};
  }
  if (!settlements->as_array().empty()) return refuse("consignment owner proceeds are posted only when the phone sells");
  if (present(holdback)) return refuse("consignment deals cannot carry a purchase holdback");
  const json::Value* terms = request.get("consignment");
  if (!present(terms)) return refuse("consignment terms are required");
  if (TRY(require_cents_member(*terms, "ask_price_cents")) < 0)
    return refuse("consignment asking price cannot be negative");
  const json::Value* payout = terms->get("payout");
  if (payout == nullptr) return refuse("consignment payout terms are required");
  const std::string mode = TRY(require_trimmed_member(*payout, "mode"));
  if (mode == "commission") {
    const json::Value* pct = payout->get("shop_pct");
    if (pct == nullptr || !pct->is_number()) return refuse("commission shop_pct must be a number");
    const double value = *pct->get_f64();
    if (!std::isfinite(value) || value < 0.0 || value > 100.0)
      return refuse("commission shop_pct must be between 0 and 100");
  } else if (mode == "fixed" || mode == "above") {
    const auto amount = TRY(require_cents_member(*payout, mode == "fixed" ? "owner_amount_cents" : "owner_floor_cents"));
    if (amount < 0) return refuse("invalid consignment payout terms");
  } else {
    return refuse("invalid consignment payout terms");
  }
  const auto& all_lines = lines->as_array();
  const auto incoming_phones = std::count_if(all_lines.begin(), all_lines.end(), [](const json::Value& line) {
    return json_get_trimmed_str(line, "side") == "in" && json_get_trimmed_str(line, "kind") == "phone";
  });
  if (incoming_phones != 1 || all_lines.size() != 1)
    return refuse("consignment requires exactly one incoming phone and no outgoing or unrelated lines");
  return {};
}

// Step 10: what the lines name must exist.
Result<void> validate_line_references(db::Connection& c, const json::Value& request) {
  for (const auto& line : array_of(request, "lines")) {
    const std::string kind = TRY(require_trimmed_member(line, "kind"));
    const std::string barcode = json_get_trimmed_str(line, "product_barcode");
    if (!barcode.empty()) {
      auto found = TRY(db::query_optional_row(c, "SELECT 1 FROM products WHERE barcode=?1", {barcode}, db::read_int64));
      if (!found) return refuse(fmt::format("product barcode '{}' does not exist", barcode));
    }
    const json::Value* member = line.get("phone_register_id");
    const auto registration_id = member == nullptr ? std::nullopt : member->get_i64();
    if (!registration_id) continue;
    if (kind != "phone") return refuse("phone_register_id is allowed only on kind=phone deal lines");
    if (*registration_id < 1) return refuse("phone registration id must be positive");
    auto registered = TRY(db::query_optional_row(c,
                                                 "SELECT product_barcode FROM phone_registrations\n"
                                                 "WHERE id=?1 AND deleted_at IS NULL",
                                                 {*registration_id}, db::read_optional_text));
    if (!registered) return refuse("phone registration not found or has been deleted");
    const std::string registered_barcode(trim_unicode(registered->value_or("")));
    if (!registered_barcode.empty() && !barcode.empty() && registered_barcode != barcode)
      return refuse("product barcode does not match the phone registration");
  }
  return {};
}

// Step 11.
Result<ValidatedParty> validate_party(const json::Value& request) {
  const json::Value* party = request.get("party");
  if (party == nullptr) return refuse("party is required");
  ValidatedParty p;
  p.kind = TRY(require_trimmed_member(*party, "kind"));
  p.name = TRY(require_trimmed_member(*party, "name"));
  p.phone = json_get_trimmed_str(*party, "phone");
  p.cin = json_get_trimmed_str(*party, "cin");
  p.key = TRY(phone_party_key(p.kind, p.cin, p.phone));
  return p;
}

Result<std::int64_t> deferred_obligation(const json::Value& request) {
  std::int64_t obligation = 0;
  for (const auto& s : array_of(request, "settlements")) {
    if (!is_deferred_settlement_method(json_get_trimmed_str(s, "method"))) continue;
    const std::int64_t amount = TRY(require_cents_member(s, "amount_cents"));
    const bool incoming = json_get_trimmed_str(s, "direction") == "in";
    std::int64_t next = 0;
    const bool overflow = incoming ? __builtin_add_overflow(obligation, amount, &next)
                                   : __builtin_sub_overflow(obligation, amount, &next);
    if (overflow) return refuse("obligation total overflow");
    obligation = next;
  }
  return obligation;
}

}  // namespace

bool is_deferred_settlement_method(std::string_view method) {
  return method == "store_credit" || method == "account" || method == "installments" || method == "cheque" ||
         method == "voucher";
}

Result<std::int64_t> validate_installment_schedule(const json::Value& schedule) {
  std::int64_t total = 0;
  for (const auto& slice : schedule.as_array()) {
    const std::string due = TRY(require_trimmed_member(slice, "due_date"));
    TRY(require_iso_date(due, "installment due_date"));
    const std::int64_t amount = TRY(require_cents_member(slice, "amount_cents"));
    if (amount < 1) return refuse("installment slice amount must be positive");
    total = TRY(add_or_refuse(total, amount, "installment total overflow"));
  }
  return total;
}

Result<void> check_party_credit_ceilings(db::Connection& c, std::string_view party_key, std::int64_t obligation) {
  auto limits = read_party_credit_limits(c, party_key);
  if (!limits) {
    if (db::is_no_rows(limits.error())) return {};
    return std::unexpected(limits.error());
  }
  const std::int64_t balance = TRY(db::query_row(
      c, "SELECT COALESCE(SUM(" POS_CREDIT_BALANCE_CENTS_SQL "),0) FROM customer_credits WHERE customer_id=?1",
      {party_key}, db::read_int64));
  const std::int64_t exposure = TRY(add_or_refuse(balance, obligation, "credit balance overflow"));
  return check_balance_within_ceilings(*limits, exposure);
}

Result<std::int64_t> ensure_party_credit_account(db::Connection& c, std::string_view party_key, std::string_view name,
                                                 std::string_view phone) {
  auto ids = TRY(db::query_rows(c, "SELECT id FROM customer_credits WHERE customer_id=?1 ORDER BY id LIMIT 2",
                                {party_key}, db::read_int64));
  if (ids.size() == 1) return ids.front();
  if (ids.size() > 1)
    return refuse(fmt::format(
        "multiple credit accounts exist for party key '{}'; merge or close duplicates before posting this deal",
        party_key));
  TRY(db::conn_execute(c,
                       "INSERT INTO customer_credits\n"
                       "(customer_id,customer_name,customer_phone,credit_limit,credit_limit_cents,current_balance,"
                       "current_balance_cents,status,notes)\n"
                       "VALUES (?1,?2,?3,0,0,0,0,'active','Phone deal account')",
                       {party_key, name, phone}));
  return db::last_insert_rowid(c);
}

Result<json::Value> create_phone_deal(DealWork& work, const json::Value& request, std::string_view idempotency_key) {
  db::Connection& c = work.connection;
  TRY(validate_amounts(request));
  TRY(validate_line_references(c, request));
  const ValidatedParty party = TRY(validate_party(request));

  const auto created = work.now();
  const std::string created_at = work.now_text();
  const std::string party_id = work.new_id("party");
  TRY(db::conn_execute(c,
                       "INSERT INTO phone_deal_parties\n"
                       "(id,party_key,kind,name,phone,cin,created_at,updated_at,created_by_id,created_by_name,"
                       "updated_by_id,updated_by_name)\n"
                       "VALUES (?1,?2,?3,?4,?5,?6,?7,?7,?8,?9,?8,?9)",
                       {party_id, party.key, party.kind, party.name, party.phone, party.cin, created_at, work.actor.id,
                        work.actor.name}));
  const std::string deal_id = work.new_id("deal");
  const std::string ref = TRY(next_phone_deal_ref(c, work.actor.id, work.actor.name, created_at));
  const std::string currency = TRY(require_trimmed_member(request, "currency"));
  const std::int64_t obligation = TRY(deferred_obligation(request));
  TRY(check_party_credit_ceilings(c, party.key, obligation));

  const std::string kind = json_get_trimmed_str(request, "kind");
  const bool open = obligation != 0 || kind == "consignment" || present(request.get("holdback"));
  const std::optional<std::string> settled_at = open ? std::nullopt : std::optional<std::string>(created_at);
  TRY(db::conn_execute(c,
                       "INSERT INTO phone_deals\n"
                       "(id,ref,kind,status,party_id,currency,notes,operator,settled_at,create_idempotency_key,\n"
                       "created_at,updated_at,created_by_id,created_by_name,updated_by_id,updated_by_name)\n"
                       "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?11,?12,?13,?12,?13)",
                       {deal_id, ref, kind, open ? "open" : "settled", party_id, currency,
                        json_get_trimmed_str(request, "notes"), work.actor.name, settled_at, idempotency_key,
                        created_at, work.actor.id, work.actor.name}));
  TRY(write_phone_deal_children(c, deal_id, request, {work.actor.id, work.actor.name, created},
                                DealChildrenMode::NewDeal));

  if (open) {
    const std::int64_t credit_id = TRY(ensure_party_credit_account(c, party.key, party.name, party.phone));
    TRY(db::conn_execute(c, "UPDATE phone_deals SET credit_id=?1 WHERE id=?2", {credit_id, deal_id}));
    const auto settlements = TRY(db::query_rows(
        c, "SELECT id,direction,method,amount_cents FROM phone_deal_settlements WHERE deal_id=?1 ORDER BY settlement_order",
        {deal_id}, read_settlement_posting_row));
    for (const auto& s : settlements) {
      if (!is_deferred_settlement_method(s.method)) continue;
      DealLedgerPosting posting;
      posting.deal_id = deal_id;
      posting.credit_id = credit_id;
      posting.amount_cents = s.direction == "in" ? s.amount_cents : -s.amount_cents;
      posting.source_type = "settlement";
      posting.source_id = s.id;
      posting.reference = "Deal-" + ref;
      posting.notes = fmt::format("{} obligation", s.method);
      TRY(post_phone_deal_ledger_entry(work, posting));
    }
  }
  return load_phone_deal_result(c, deal_id);
}

Result<json::Value> create_phone_deal_in_sale(db::Connection& connection, const json::Value& request,
                                              std::string_view idempotency_key, std::int64_t actor_user_id,
                                              std::string_view actor_name, const DealClock& clock) {
  const std::string key = TRY(require_idempotency_key(idempotency_key));
  DealActor actor = TRY(require_trusted_actor(actor_user_id, actor_name));
  const std::string hash = phone_deal_request_hash(request);
  if (auto stored = TRY(find_phone_deal_operation(connection, key, kDealCreateCommand, hash))) return std::move(*stored);
  DealWork work{connection, std::move(actor), clock};
  json::Value result = TRY(create_phone_deal(work, request, key));
  std::optional<std::string> deal_id;
  if (const std::string* id = result.get("id") ? result.get("id")->get_string() : nullptr) deal_id = *id;
  TRY(record_phone_deal_operation(work, key, kDealCreateCommand, hash, request, deal_id, result));
  return result;
}

}  // namespace pos::phone
