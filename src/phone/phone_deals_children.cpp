#include "phone/phone_deals_children.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "base/time_text.hpp"
#include "db/statement.hpp"
#include "phone/legacy_json.hpp"
#include "phone/phone_deals_import.hpp"

namespace pos::phone {
namespace {

std::optional<std::int64_t> optional_integer(const json::Value& record, std::string_view key) {
  const json::Value* member = record.get(key);
  return member == nullptr ? std::nullopt : member->get_i64();
}

// A JSON text unchanged (not trimmed); none for anything else.
std::optional<std::string> optional_text(const json::Value& record, std::string_view key) {
  const json::Value* member = record.get(key);
  if (member == nullptr || !member->is_string()) return std::nullopt;
  return member->as_string();
}

bool present(const json::Value* member) { return member != nullptr && !member->is_null(); }

// 12.5 percent is 1250 basis points, halves away from zero, saturating.
std::optional<std::int64_t> shop_pct_basis_points(const json::Value& payout) {
  const json::Value* pct = payout.get("shop_pct");
  if (pct == nullptr || !pct->is_number()) return std::nullopt;
  const double scaled = std::round(*pct->get_f64() * 100.0);
  if (std::isnan(scaled)) return 0;
  if (scaled >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (scaled <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(scaled);
}

class ChildWriter {
 public:
  ChildWriter(db::Connection& c, std::string_view deal_id, const DealChildrenStamp& stamp, DealChildrenMode mode)
      : c_(c), deal_id_(deal_id), stamp_(stamp), mode_(mode), now_(rfc3339_utc(stamp.now)) {}

  std::string id(std::string_view prefix, std::int64_t position, const json::Value& element) const {
    if (mode_ == DealChildrenMode::Legacy) return legacy_phone_deal_child_id(prefix, deal_id_, position, element);
    return new_prefixed_hex_id(prefix, stamp_.now);
  }

  Result<void> line(const json::Value& line, std::int64_t order) {
    std::string line_id = id("dl", order, line);
    std::string side = TRY(require_trimmed_member(line, "side"));
    std::optional<std::string> destination;
    if (side == "in") destination = optional_text(line, "destination").value_or("resale");
    std::string kind = TRY(require_trimmed_member(line, "kind"));
    std::string label = TRY(require_trimmed_member(line, "label"));
    std::int64_t value = TRY(require_cents_member(line, "value_cents"));
    TRY(db::conn_execute(
        c_,
        "INSERT INTO phone_deal_lines (id,deal_id,line_order,side,kind,label,value_cents,qty,phone_register_id,"
        "product_barcode,service_order_id,destination,imei,grade,ownership_state,created_at,updated_at,"
        "created_by_id,created_by_name,updated_by_id,updated_by_name) VALUES "
        "(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?16,?17,?18,?17,?18)",
        {line_id, deal_id_, order, side, kind, label, value, optional_integer(line, "qty").value_or(1),
         optional_integer(line, "phone_register_id"), optional_text(line, "product_barcode"),
         optional_text(line, "service_order_id"), destination, optional_text(line, "imei"),
         optional_text(line, "grade"), side == "in" ? "received" : "transferred", now_, stamp_.actor_id,
         stamp_.actor_name}));
    return {};
  }

  Result<void> settlement(const json::Value& s, std::int64_t order) {
    std::string settlement_id = id("ds", order, s);
    std::string method = TRY(require_trimmed_member(s, "method"));
    std::int64_t amount = TRY(require_cents_member(s, "amount_cents"));
    std::int64_t paid = 0;
    if (mode_ == DealChildrenMode::NewDeal && (method == "cash" || method == "card")) paid = amount;
    else if (auto p = optional_integer(s, "paid_cents"); p && *p != 0) paid = *p;
    const json::Value* cheque = s.get("cheque");
    const bool has_cheque = present(cheque);
    std::string direction = TRY(require_trimmed_member(s, "direction"));
    auto cheque_text = [&](std::string_view key) -> std::optional<std::string> {
      return has_cheque ? optional_text(*cheque, key) : std::nullopt;
    };
    std::optional<std::string> cheque_status;
    if (has_cheque)
      cheque_status = mode_ == DealChildrenMode::NewDeal ? std::string("pending")
                                                         : optional_text(*cheque, "status").value_or("pending");
    const json::Value* pay_as_sold = s.get("pay_as_sold");
    TRY(db::conn_execute(
        c_,
        "INSERT INTO phone_deal_settlements (id,deal_id,settlement_order,direction,method,amount_cents,"
        "paid_cents,due_date,expires_at,pay_as_sold,note,cheque_number,cheque_bank,cheque_due_date,cheque_status,"
        "cheque_bounced_reason,created_at,updated_at,created_by_id,created_by_name,updated_by_id,updated_by_name) "
        "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17,?17,?18,?19,?18,?19)",
        {settlement_id, deal_id_, order, direction, method, amount, paid, optional_text(s, "due_date"),
         optional_text(s, "expires_at"), pay_as_sold != nullptr && pay_as_sold->is_bool() && pay_as_sold->as_bool(),
         optional_text(s, "note").value_or(""), cheque_text("number"), cheque_text("bank"), cheque_text("due_date"),
         cheque_status, cheque_text("bounced_reason"), now_, stamp_.actor_id, stamp_.actor_name}));
    if (const json::Value* schedule = s.get("schedule"); schedule != nullptr && schedule->is_array()) {
      std::int64_t slice_order = 0;
      for (const auto& slice : schedule->as_array()) TRY(this->slice(slice, settlement_id, slice_order++));
    }
    if (mode_ == DealChildrenMode::Legacy && method == "installments") TRY(spread_paid(settlement_id, paid));
    return {};
  }

  Result<void> slice(const json::Value& slice, const std::string& settlement_id, std::int64_t order) {
    auto paid_at = optional_text(slice, "paid_at");
    std::int64_t amount = TRY(require_cents_member(slice, "amount_cents"));
    std::string slice_id = id("dsi", order, slice);
    std::string due = TRY(require_trimmed_member(slice, "due_date"));
    const std::int64_t paid = mode_ == DealChildrenMode::Legacy && paid_at ? amount : 0;
    TRY(db::conn_execute(
        c_,
        "INSERT INTO phone_deal_installment_slices (id,settlement_id,slice_order,due_date,amount_cents,"
        "paid_cents,paid_at,created_at,updated_at,created_by_id,created_by_name,updated_by_id,updated_by_name) "
        "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?8,?9,?10,?9,?10)",
        {slice_id, settlement_id, order, due, amount, paid, paid_at, now_, stamp_.actor_id, stamp_.actor_name}));
    return {};
  }

  // An older record's paid amount of an instalment plan, earliest slice first.
  Result<void> spread_paid(const std::string& settlement_id, std::int64_t paid) {
    struct Slice {
      std::string id;
      std::int64_t amount;
      std::optional<std::string> paid_at;
    };
    auto slices = TRY(db::query_rows(c_,
                                     "SELECT id,amount_cents,paid_at FROM phone_deal_installment_slices\n"
                                     "WHERE settlement_id=?1 ORDER BY due_date,slice_order",
                                     {settlement_id}, [](const db::Row& row) -> Result<Slice> {
                                       return Slice{TRY(row.get_text(0)), TRY(row.get_int64(1)),
                                                    TRY(row.get_optional_text(2))};
                                     }));
    std::int64_t remaining = paid;
    for (const auto& slice : slices) {
      std::int64_t slice_paid = std::min(slice.amount, remaining);
      std::optional<std::string> paid_at;
      if (remaining >= slice.amount) paid_at = slice.paid_at.value_or(now_);
      TRY(db::conn_execute(c_,
                           "UPDATE phone_deal_installment_slices\n"
                           "SET paid_cents=?1,paid_at=?2,updated_at=?3 WHERE id=?4",
                           {slice_paid, paid_at, now_, slice.id}));
      remaining -= slice_paid;
    }
    if (remaining > 0) return refuse("legacy installment paid amount cannot be allocated to its schedule");
    return {};
  }

  Result<void> holdback(const json::Value& h) {
    std::string holdback_id = id("dh", 0, h);
    std::int64_t amount = TRY(require_cents_member(h, "amount_cents"));
    std::string release_after = TRY(require_trimmed_member(h, "release_after"));
    std::string reason = TRY(require_trimmed_member(h, "reason"));
    TRY(db::conn_execute(
        c_,
        "INSERT INTO phone_deal_holdbacks (id,deal_id,amount_cents,release_after,reason,released_at,forfeited_at,"
        "note,created_at,updated_at,created_by_id,created_by_name,updated_by_id,updated_by_name) VALUES "
        "(?1,?2,?3,?4,?5,?6,?7,?8,?9,?9,?10,?11,?10,?11)",
        {holdback_id, deal_id_, amount, release_after, reason, optional_text(h, "released_at"),
         optional_text(h, "forfeited_at"), optional_text(h, "note").value_or(""), now_, stamp_.actor_id,
         stamp_.actor_name}));
    return {};
  }

  Result<void> collateral(const json::Value& k) {
    std::string collateral_id = id("dc", 0, k);
    std::string kind = TRY(require_trimmed_member(k, "kind"));
    std::string description = TRY(require_trimmed_member(k, "description"));
    TRY(db::conn_execute(c_,
                         "INSERT INTO phone_deal_collateral (id,deal_id,kind,description,blob_ref,returned_at,"
                         "created_at,updated_at,created_by_id,created_by_name,updated_by_id,updated_by_name) VALUES "
                         "(?1,?2,?3,?4,?5,?6,?7,?7,?8,?9,?8,?9)",
                         {collateral_id, deal_id_, kind, description, optional_text(k, "blob_ref"),
                          optional_text(k, "returned_at"), now_, stamp_.actor_id, stamp_.actor_name}));
    return {};
  }

  Result<void> consignment(const json::Value& t) {
    const json::Value* payout = t.get("payout");
    if (payout == nullptr) return refuse("consignment.payout is required");
    std::string mode = TRY(require_trimmed_member(*payout, "mode"));
    const auto basis_points = shop_pct_basis_points(*payout);
    std::string consignment_id = id("dco", 0, t);
    const auto owner_amount = optional_integer(*payout, "owner_amount_cents");
    const auto owner_floor = optional_integer(*payout, "owner_floor_cents");
    const auto deadline = optional_text(t, "deadline");
    std::int64_t ask = TRY(require_cents_member(t, "ask_price_cents"));
    TRY(db::conn_execute(
        c_,
        "INSERT INTO phone_deal_consignments (id,deal_id,payout_mode,owner_amount_cents,shop_pct_basis_points,"
        "owner_floor_cents,deadline,ask_price_cents,sold_at,sold_price_cents,sold_sale_id,owner_paid_at,returned_at,"
        "revoked_at,created_at,updated_at,created_by_id,created_by_name,updated_by_id,updated_by_name) VALUES "
        "(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?15,?16,?17,?16,?17)",
        {consignment_id, deal_id_, mode, owner_amount, basis_points, owner_floor, deadline, ask,
         optional_text(t, "sold_at"), optional_integer(t, "sold_price_cents"), optional_integer(t, "sold_sale_id"),
         optional_text(t, "owner_paid_at"), optional_text(t, "returned_at"), optional_text(t, "revoked_at"), now_,
         stamp_.actor_id, stamp_.actor_name}));
    return {};
  }

 private:
  db::Connection& c_;
  std::string_view deal_id_;
  const DealChildrenStamp& stamp_;
  DealChildrenMode mode_;
  std::string now_;
};

}  // namespace

Result<std::int64_t> require_cents_member(const json::Value& value, std::string_view member) {
  if (const json::Value* m = value.get(member); m != nullptr)
    if (auto cents = m->get_i64()) return *cents;
  return refuse(fmt::format("{} must be an integer number of cents", member));
}

Result<std::string> require_trimmed_member(const json::Value& value, std::string_view member) {
  return json_require_trimmed_str(value, member);
}

std::string legacy_phone_deal_child_id(std::string_view prefix, std::string_view deal_id, std::int64_t position,
                                       const json::Value& element) {
  json::Object object;
  object.set("deal_id", json::Value(std::string(deal_id)));
  object.set("index", json::Value(position));
  object.set("record", element);
  return fmt::format("{}_legacy_{}", prefix, phone_deal_request_hash(json::Value(std::move(object))).substr(0, 24));
}

Result<void> write_phone_deal_children(db::Connection& connection, std::string_view deal_id, const json::Value& deal,
                                       const DealChildrenStamp& stamp, DealChildrenMode mode) {
  ChildWriter writer(connection, deal_id, stamp, mode);
  if (const json::Value* lines = deal.get("lines"); lines != nullptr && lines->is_array()) {
    std::int64_t order = 0;
    for (const auto& line : lines->as_array()) TRY(writer.line(line, order++));
  }
  if (const json::Value* settlements = deal.get("settlements"); settlements != nullptr && settlements->is_array()) {
    std::int64_t order = 0;
    for (const auto& s : settlements->as_array()) TRY(writer.settlement(s, order++));
  }
  if (const json::Value* h = deal.get("holdback"); present(h)) TRY(writer.holdback(*h));
  if (const json::Value* k = deal.get("collateral"); present(k)) TRY(writer.collateral(*k));
  if (const json::Value* t = deal.get("consignment"); present(t)) TRY(writer.consignment(*t));
  return {};
}

}  // namespace pos::phone
