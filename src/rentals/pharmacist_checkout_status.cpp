#include "rentals/pharmacist_checkout_status.hpp"

#include "pharmacy/pharmacist_store.hpp"

namespace pos::rentals {

Result<bool> db_pharmacist_checkout_status(const db::Database& db, std::int64_t pharmacist_id) {
  const auto profile = TRY(pharmacy::get_pharmacist(db, pharmacist_id));
  if (!profile) return false;
  return pharmacy::is_active_at_checkout(*profile);
}

}  // namespace pos::rentals
