#include "phone/deals/phone_deal_line_link.hpp"

#include "db/statement.hpp"
#include "phone/deals/phone_deal_detail_store.hpp"
#include "phone/deals/phone_deal_operation.hpp"
#include "phone/legacy_json.hpp"

namespace pos::phone {

Result<json::Value> link_deal_line_phone(DealWork& work, const LineLinkInput& input) {
  db::Connection& c = work.connection;
  TRY(check_phone_deal_version(c, input.deal_id, input.expected_version));
  TRY(ensure_phone_deal_mutable(c, input.deal_id));
  if (input.phone_register_id < 1) return refuse("phone registration id must be positive");
  auto registered = TRY(db::query_optional_row(
      c, "SELECT product_barcode FROM phone_registrations WHERE id=?1 AND deleted_at IS NULL",
      {input.phone_register_id}, db::read_optional_text));
  if (!registered) return refuse("phone registration not found");

  // The registration's barcode wins; a given one must agree with it up to
  // surrounding blanks. Without one on the registration the given text is
  // stored as it came, or the line keeps its own.
  std::optional<std::string> barcode = input.product_barcode;
  if (const auto& own = *registered) {
    if (input.product_barcode && trim_unicode(*input.product_barcode) != trim_unicode(*own))
      return refuse("product barcode does not match the phone registration");
    barcode = *own;
  }
  const auto changed = TRY(db::conn_execute(
      c,
      "UPDATE phone_deal_lines SET phone_register_id=?1,product_barcode=COALESCE(?2,product_barcode),version=version+1,"
      "updated_at=?3,updated_by_id=?4,updated_by_name=?5 WHERE id=?6 AND deal_id=?7 AND kind='phone'",
      {input.phone_register_id, barcode, work.now_text(), work.actor.id, work.actor.name, input.line_id,
       input.deal_id}));
  if (changed != 1) return refuse("phone deal line not found");
  TRY(update_phone_deal_status(work, input.deal_id, input.expected_version, std::nullopt, SettledAtChange{}));
  return load_phone_deal_result(c, input.deal_id);
}

}  // namespace pos::phone
