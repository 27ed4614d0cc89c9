#include "phone/handset_stock_count.hpp"

#include "phone/handset_guards.hpp"

namespace pos::phone {

Result<void> reconcile_handset_stock_count(db::Connection& connection, std::string_view barcode,
                                           std::int32_t count, std::string_view /*note*/) {
  TRY(guard_handset_quantity(connection, barcode, count));
  // Without the "written_off" event a zero count would drop a held phone
  // from the shelf with no trail, so it is refused like the catalogue does.
  TRY(guard_handset_zero_stock(connection, barcode, count));
  return {};
}

}  // namespace pos::phone
