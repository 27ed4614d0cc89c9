#include "db/shared_queries.hpp"

#include "db/statement.hpp"

namespace pos::db {

Result<PhoneBrandModelSeller> select_phone_brand_model_seller(Connection& connection, std::int64_t registration_id) {
  return query_row(connection,
                   "SELECT COALESCE(brand,''), COALESCE(model,''), COALESCE(seller_name,'') "
                   "FROM phone_registrations WHERE id=?1",
                   {registration_id}, [](const Row& row) -> Result<PhoneBrandModelSeller> {
                     return PhoneBrandModelSeller{TRY(row.get_text(0)), TRY(row.get_text(1)), TRY(row.get_text(2))};
                   });
}

Result<std::optional<std::int64_t>> select_products_cost_price_cents(Connection& connection, std::string_view barcode) {
  return query_row(connection, "SELECT cost_price_cents FROM products WHERE barcode = ?1", {barcode},
                   read_optional_int64);
}

}  // namespace pos::db
