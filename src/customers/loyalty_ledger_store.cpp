#include "customers/loyalty_ledger_store.hpp"

#include "base/crypto_text.hpp"
#include "base/time_text.hpp"
#include "db/statement.hpp"

namespace pos::customers {

Result<LoyaltyCustomer> find_loyalty_customer(db::Connection& connection, std::string_view customer_id) {
  const auto count = TRY(db::query_row(
      connection, "SELECT COUNT(*) FROM customers WHERE customer_id=?1 AND deleted_at IS NULL", {customer_id},
      db::read_int64));
  if (count == 0) return history::refuse("CUSTOMER_NOT_FOUND");
  if (count > 1) return history::refuse("CUSTOMER_ID_NOT_UNIQUE");
  return db::query_row(connection,
                       "SELECT id,name,loyalty_points FROM customers WHERE customer_id=?1 AND deleted_at IS NULL",
                       {customer_id}, [](const db::Row& row) -> Result<LoyaltyCustomer> {
                         return LoyaltyCustomer{TRY(row.get_int64(0)), TRY(row.get_text(1)), TRY(row.get_int64(2))};
                       });
}

Result<LoyaltyTransactionRecord> insert_ledger_entry(db::Connection& connection, const LedgerEntry& entry) {
  auto id = history::new_rewind_id("loyalty-tx");
  TRY(db::conn_execute(
      connection,
      "INSERT INTO loyalty_transactions(id,customer_row_id,customer_id,customer_name,transaction_type,points,"
      "balance_after,reference,sale_id,reward_id,created_at,created_by_user_id,created_by_name) "
      "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13)",
      {id, entry.customer_row_id, entry.customer_id, entry.customer_name, entry.type, entry.points,
       entry.balance_after, entry.reference, entry.sale_id, entry.reward_id, entry.created_at, entry.actor.user_id,
       entry.actor.name}));
  return LoyaltyTransactionRecord{.id = std::move(id),
                                  .customer_id = entry.customer_id,
                                  .customer_name = entry.customer_name,
                                  .type = entry.type,
                                  .points = entry.points,
                                  .balance_after = entry.balance_after,
                                  .reference = entry.reference,
                                  .sale_id = entry.sale_id,
                                  .reward_id = entry.reward_id,
                                  .created_at = entry.created_at,
                                  .created_by = entry.actor.name};
}

std::string loyalty_time(std::chrono::system_clock::time_point at) { return rfc3339_utc(at); }

std::string loyalty_request_hash(std::string_view request_text) { return sha256_hex(request_text); }

Result<std::optional<std::string>> find_loyalty_operation(db::Connection& connection, std::string_view key,
                                                          std::string_view kind, std::string_view hash) {
  struct Stored {
    std::string kind, hash, result;
  };
  const auto stored = TRY(db::query_optional_row(
      connection, "SELECT operation_kind,request_hash,result_json FROM loyalty_operations WHERE idempotency_key=?1",
      {key}, [](const db::Row& row) -> Result<Stored> {
        return Stored{TRY(row.get_text(0)), TRY(row.get_text(1)), TRY(row.get_text(2))};
      }));
  if (!stored) return std::optional<std::string>();
  if (stored->kind != kind || stored->hash != hash)
    return history::refuse("IDEMPOTENCY_KEY_REUSED_WITH_DIFFERENT_REQUEST");
  return std::optional<std::string>(stored->result);
}

Result<void> store_loyalty_operation(db::Connection& connection, std::string_view key, std::string_view kind,
                                     std::string_view hash, std::string_view result_json, std::string_view at) {
  TRY(db::conn_execute(connection,
                       "INSERT INTO loyalty_operations(idempotency_key,operation_kind,request_hash,result_json,"
                       "created_at) VALUES (?1,?2,?3,?4,?5)",
                       {key, kind, hash, result_json, at}));
  return {};
}

}  // namespace pos::customers
