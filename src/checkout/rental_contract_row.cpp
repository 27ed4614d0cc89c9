#include "checkout/rental_contract_row.hpp"

#include "db/row_reading.hpp"

namespace pos::checkout {

Result<RentalContract> rental_contract_from_row(const db::Row& row) {
  return db::read_record_row<RentalContract>(row);
}

}  // namespace pos::checkout
