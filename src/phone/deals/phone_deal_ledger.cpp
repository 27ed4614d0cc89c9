#include "phone/deals/phone_deal_ledger.hpp"

#include <fmt/format.h>

#include "customers/store_credit_sql.hpp"
#include "db/statement.hpp"
#include "phone/legacy_json.hpp"

namespace pos::phone {
namespace {

bool is_obligation(std::string_view source_type) {
  return source_type == "settlement" || source_type == "holdback_release" || source_type == "consignment_sale";
}

struct Account {
  std::int64_t balance_cents = 0;
  std::int64_t limit_cents = 0;
  std::string status;
  std::string customer_id;
};

Result<void> check_obligation(db::Connection& c, const DealLedgerPosting& posting) {
  auto account = TRY(db::query_optional_row(
      c,
      "SELECT " POS_CREDIT_BALANCE_CENTS_SQL ", " POS_CREDIT_LIMIT_CENTS_SQL
      ", status,customer_id FROM customer_credits WHERE id=?1",
      {posting.credit_id}, [](const db::Row& row) -> Result<Account> {
        return Account{TRY(row.get_int64(0)), TRY(row.get_int64(1)), TRY(row.get_text(2)), TRY(row.get_text(3))};
      }));
  if (!account) return refuse("credit account not found");
  const std::int64_t amount = posting.amount_cents;
  if ((amount > 0 && account->status != "active") || (amount < 0 && account->status == "closed"))
    return refuse("credit account status does not allow this obligation");
  std::int64_t balance = 0;
  if (__builtin_add_overflow(account->balance_cents, amount, &balance)) return refuse("credit balance overflow");
  if (amount > 0 && account->limit_cents > 0 && balance > account->limit_cents)
    return refuse(fmt::format("customer credit limit exceeded by {} cents", balance - account->limit_cents));
  auto limits = read_party_credit_limits(c, account->customer_id);
  if (!limits) {
    if (db::is_no_rows(limits.error())) return {};
    return std::unexpected(limits.error());
  }
  return check_balance_within_ceilings(*limits, balance);
}

}  // namespace

Result<void> check_balance_within_ceilings(const PartyCreditLimits& limits, std::int64_t balance) {
  // Differences are taken in unsigned arithmetic: a balance near the 64-bit
  // ends minus a ceiling of 0..max fits once its sign is known.
  if (balance > 0 && limits.max_they_owe_cents > 0 && balance > limits.max_they_owe_cents)
    return refuse(fmt::format("party credit limit exceeded by {} cents", balance - limits.max_they_owe_cents));
  if (balance < 0 && limits.max_we_owe_cents > 0) {
    const auto owed = 0 - static_cast<std::uint64_t>(balance);
    const auto ceiling = static_cast<std::uint64_t>(limits.max_we_owe_cents);
    if (owed > ceiling) return refuse(fmt::format("party payable limit exceeded by {} cents", owed - ceiling));
  }
  return {};
}

Result<PartyCreditLimits> read_party_credit_limits(db::Connection& c, std::string_view party_key) {
  return db::query_row(c, "SELECT max_we_owe_cents,max_they_owe_cents FROM phone_party_credit_limits WHERE party_key=?1",
                       {party_key}, [](const db::Row& row) -> Result<PartyCreditLimits> {
                         return PartyCreditLimits{TRY(row.get_int64(0)), TRY(row.get_int64(1))};
                       });
}

Result<std::string> post_phone_deal_ledger_entry(DealWork& work, const DealLedgerPosting& posting) {
  if (posting.amount_cents == 0) return refuse("zero-value ledger postings are forbidden");
  db::Connection& c = work.connection;
  if (is_obligation(posting.source_type)) TRY(check_obligation(c, posting));

  const std::string now = work.now_text();
  const char* type = posting.amount_cents > 0 ? "charge" : "payment";
  TRY(db::conn_execute(c,
                       "INSERT INTO credit_transactions\n"
                       "(credit_id,amount,amount_cents,type,reference,sale_id,notes,recorded_by)\n"
                       "VALUES (?1,CAST(?2 AS REAL)/100.0,?2,?3,?4,NULL,?5,?6)",
                       {posting.credit_id, posting.amount_cents, type, posting.reference, posting.notes,
                        work.actor.name}));
  const std::int64_t transaction_id = db::last_insert_rowid(c);

  // The balance is added to in the form every credit read uses, so an older
  // account whose cents column was never filled keeps what it owed; the
  // account's own wall-clock stamp form is kept in its updated_at.
  const auto changed = TRY(db::conn_execute(
      c,
      "UPDATE customer_credits SET current_balance_cents=" POS_CREDIT_BALANCE_CENTS_SQL "+?1,\n"
      "current_balance=CAST(" POS_CREDIT_BALANCE_CENTS_SQL "+?1 AS REAL)/100.0,updated_at=?2 WHERE id=?3",
      {posting.amount_cents, customers::credit_local_time_text(work.now()), posting.credit_id}));
  if (changed != 1) return refuse("credit account disappeared during posting");

  std::string link_id = work.new_id("pdl");
  TRY(db::conn_execute(c,
                       "INSERT INTO phone_deal_ledger_links\n"
                       "(id,deal_id,source_type,source_id,credit_transaction_id,signed_amount_cents,idempotency_key,\n"
                       "created_at,updated_at,created_by_id,created_by_name,updated_by_id,updated_by_name)\n"
                       "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?8,?9,?10,?9,?10)",
                       {link_id, posting.deal_id, posting.source_type, posting.source_id, transaction_id,
                        posting.amount_cents, posting.idempotency_key, now, work.actor.id, work.actor.name}));
  return link_id;
}

}  // namespace pos::phone
