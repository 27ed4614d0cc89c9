// Soft and hard deletion of items: the marks, the audit row, the stock of
// the product the item leaves, and items that warranty claims name.
#include "electronics_item_fixture.hpp"

namespace pos::electronics {
namespace {

using test::ElectronicsItemTest;

class ElectronicsDelete : public ElectronicsItemTest {
 protected:
  std::int64_t item(const std::string& serial, const std::string& barcode, const std::string& state = "in_stock") {
    return create_ok(R"({"brand":"B","model":"M","serial_number":")" + serial + R"(","product_barcode":")" + barcode +
                     R"(","lifecycle_status":")" + state + R"("})");
  }
  void add_claim(std::int64_t id) {
    exec("INSERT INTO electronics_warranty_claims (electronics_id, opened_at) VALUES (" + std::to_string(id) +
         ", 't')");
  }
  std::string audit_of(std::int64_t id) {
    return text("SELECT action || '|' || COALESCE(reason, 'NULL') || '|' || json_extract(request_json, "
                "'$.deleted_reason') || '|' || json_extract(request_json, '$.deleted_by') || '|' || "
                "json_extract(result_json, '$.version') || '|' || COALESCE(json_extract(result_json, "
                "'$.deleted_at') = json_extract(request_json, '$.deleted_at'), 'N') FROM electronics_register_audit "
                "WHERE electronics_id=" + std::to_string(id) + " AND action='update'");
  }
};

TEST_F(ElectronicsDelete, SoftDeleteMarksTheItemFreesItsKeysAndReleasesItsProduct) {
  sign_in("Tess", "technician");
  add_product("SOLO", 1);
  add_product("SHARED", 1);
  const auto solo = item("soft-1", "SOLO");
  const auto shared = item("soft-2", "SHARED");
  item("soft-3", "SHARED", "returned");

  const std::string answer = remove(solo, 1, false);
  EXPECT_EQ(member(answer, "deleted_by"), R"("Tess")");
  EXPECT_EQ(member(answer, "deleted_reason"), R"("soft-delete")");
  EXPECT_EQ(member(answer, "version"), "2");
  EXPECT_NE(member(answer, "deleted_at"), "null");
  EXPECT_EQ(member(answer, "lifecycle_status"), R"("in_stock")");
  EXPECT_EQ(audit_of(solo), "update|NULL|soft-delete|Tess|2|1");
  EXPECT_EQ(stock_of("SOLO"), 0);

  // Another item on hand still carries SHARED; an empty reason stays empty.
  EXPECT_EQ(member(remove(shared, 1, false, ""), "deleted_reason"), R"("")");
  EXPECT_EQ(stock_of("SHARED"), 1);

  // Its serial no longer blocks a new registration, and a stale delete is refused.
  EXPECT_EQ(member(create(R"({"brand":"B","model":"M","serial_number":"SOFT-1"})"), "version"), "1");
  EXPECT_EQ(remove(solo, 1, false), "ERR: Invalid parameter name: version conflict: expected 1, current 2");
  EXPECT_EQ(item_text(solo, "version"), "2");
}

TEST_F(ElectronicsDelete, HardDeleteRemovesTheRowInOneAuditedChange) {
  const auto user = sign_in("Tess", "technician");
  add_product("HARD", 1);
  const auto id = item("hard-1", "HARD");
  EXPECT_EQ(remove(id, 2, true), "ERR: Invalid parameter name: version conflict: expected 2, current 1");
  EXPECT_EQ(item_text(id, "version || COALESCE(deleted_at, 'live')"), "1live");
  EXPECT_EQ(stock_of("HARD"), 1);

  EXPECT_EQ(remove(id, 1, true), R"({"deleted":true,"hard":true,"id":)" + std::to_string(id) + "}");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM electronics_register WHERE id=" + std::to_string(id)), 0);
  EXPECT_EQ(audit_of(id), "update|NULL|hard-delete-requested|Tess|2|1");
  EXPECT_EQ(text("SELECT actor_id FROM electronics_register_audit WHERE action='update'"), std::to_string(user.id));
  EXPECT_EQ(stock_of("HARD"), 0);

  // An explicit reason is kept in the request; a soft-deleted item can be removed.
  const auto soft_first = item("hard-2", "HARD");
  remove(soft_first, 1, false);
  EXPECT_EQ(member(remove(soft_first, 2, true, "typo"), "hard"), "true");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM electronics_register"), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM electronics_register_audit WHERE electronics_id=" +
                       std::to_string(soft_first) + " AND json_extract(request_json, '$.deleted_reason')='typo'"),
            1);
}

TEST_F(ElectronicsDelete, AnItemWithWarrantyClaimsIsOnlySoftDeleted) {
  sign_in("Tess", "technician");
  add_product("CLAIMED", 1);
  const auto id = item("claim-1", "CLAIMED");
  add_claim(id);
  const std::int64_t audits = scalar_int("SELECT COUNT(*) FROM electronics_register_audit");
  // Refused before the version is looked at, and nothing changes.
  for (std::int64_t version : {1, 9}) {
    EXPECT_EQ(remove(id, version, true),
              "ERR: Invalid parameter name: electronics register " + std::to_string(id) +
                  " has warranty claims; use a soft delete");
  }
  EXPECT_EQ(item_text(id, "version || COALESCE(deleted_at, 'live')"), "1live");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM electronics_register_audit"), audits);
  EXPECT_EQ(stock_of("CLAIMED"), 1);

  EXPECT_EQ(member(remove(id, 1, false), "deleted_reason"), R"("soft-delete")");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM electronics_warranty_claims WHERE electronics_id=" + std::to_string(id)),
            1);
}

TEST_F(ElectronicsDelete, ArgumentsAndPermission) {
  sign_in("Tess", "technician");
  const auto id = item("perm-1", "P");
  EXPECT_EQ(call_text("electronics_register_delete", R"({"id":1,"expectedVersion":1})")
                .rfind("ERR: invalid args `hard` for command `electronics_register_delete`", 0),
            0u);
  EXPECT_EQ(call_text("electronics_register_delete", R"({"id":1,"expectedVersion":1,"hard":false,"reason":3})")
                .rfind("ERR: invalid args `reason`", 0),
            0u);
  EXPECT_EQ(remove(424242, 1, false), "ERR: Invalid parameter name: electronics register 424242 not found");
  sign_in("Cal", "cashier");
  EXPECT_EQ(remove(id, 1, true), "ERR: Permission denied: electronics_register");
  EXPECT_EQ(denied_rows(), 1);
  EXPECT_EQ(item_text(id, "version"), "1");
}

}  // namespace
}  // namespace pos::electronics
