// Finding live customers: the search, the full list and the loyalty card.
#include <string>

#include "customers/customer_row.hpp"
#include "customers/customer_store.hpp"
#include "db/statement.hpp"

namespace pos::customers {
namespace {

// Every row of `sql` as a customer, each read in its place in the list.
Result<std::vector<Customer>> customer_list(db::Database& database, const std::string& sql,
                                            std::initializer_list<db::Param> params) {
  std::vector<Customer> customers;
  auto guard = TRY(database.conn());
  TRY(db::for_each_row(*guard, sql, db::Statement::as_span(params), [&](const db::Row& row) -> Result<void> {
    return read_customer_row_into(row, customers.emplace_back());
  }));
  return customers;
}

}  // namespace

Result<std::vector<Customer>> db_search_customers(db::Database& database, std::string_view query) {
  static const std::string sql =
      "SELECT " + std::string(kCustomerColumns) +
      " FROM customers WHERE deleted_at IS NULL AND (name LIKE ?1 OR phone LIKE ?1 OR email LIKE ?1 OR customer_id "
      "LIKE ?1 OR loyalty_barcode LIKE ?1 OR phones_json LIKE ?1) ORDER BY name";
  const std::string pattern = "%" + std::string(query) + "%";
  return customer_list(database, sql, {pattern});
}

Result<std::vector<Customer>> db_get_all_customers(db::Database& database) {
  static const std::string sql =
      "SELECT " + std::string(kCustomerColumns) + " FROM customers WHERE deleted_at IS NULL ORDER BY updated_at DESC";
  return customer_list(database, sql, {});
}

Result<std::optional<Customer>> db_find_customer_by_loyalty_barcode(db::Database& database,
                                                                    std::string_view barcode) {
  static const std::string sql = "SELECT " + std::string(kCustomerColumns) +
                                 " FROM customers WHERE loyalty_barcode = ?1 AND deleted_at IS NULL LIMIT 1";
  auto guard = TRY(database.conn());
  return db::query_optional_row(*guard, sql, {barcode}, read_customer_row);
}

}  // namespace pos::customers
