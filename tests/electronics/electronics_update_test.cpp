// Updating items under their version: the patch rules, refusals, the audit
// row, and the product stock that follows the item.
#include <future>
#include <vector>

#include "electronics_item_fixture.hpp"

namespace pos::electronics {
namespace {

using test::ElectronicsItemTest;

class ElectronicsUpdate : public ElectronicsItemTest {
 protected:
  // A fully described item, version 1; each gets its own IMEI unless one
  // is given.
  std::int64_t seeded(const std::string& serial, std::string imei = "") {
    if (imei.empty()) imei = "7700" + std::to_string(++imeis_);
    return create_ok(R"({"brand":"Lenovo","model":"T14","serial_number":")" + serial + R"(","imei":")" + imei +
                     R"(","condition":"good","supplier_name":"Sup","seller_name":"Sel",)"
                     R"("seller_phone":"0600","seller_cin":"AB1","notes":"keep","purchase_price":10,)"
                     R"("selling_price":20,"warranty_months":6,"customer_id":5,"supplier_id":8,)"
                     R"("listed_at":"L0","sold_at":"S0","returned_at":"R0","product_barcode":"BC-)" + serial +
                     R"("})");
  }
  int imeis_ = 0;
};

TEST_F(ElectronicsUpdate, PatchRulesForTextsPricesLinksAndDates) {
  sign_in("Tess", "technician");
  struct Case {
    const char* patch;
    const char* expression;
    const char* expected;
  } cases[] = {
      // Texts: a value replaces; missing, null, empty or blank keeps.
      {R"({"notes":"new","condition":" fair "})", "notes || '|' || condition", "new|fair"},
      {R"({"notes":"","condition":"  ","supplier_name":null,"seller_name":"","seller_phone":" ","seller_cin":""})",
       "notes || condition || supplier_name || seller_name || seller_phone || seller_cin", "keepgoodSupSel0600AB1"},
      {R"({"brand":"  ","model":"","device_type":" ","serial_number":"","imei":" "})",
       "brand || model || device_type || (serial_number LIKE 'S-%') || (imei LIKE '7700%')", "LenovoT14other11"},
      {R"({"brand":42,"model":{"a":1},"device_type":"Phone case"})", "brand || '|' || model || '|' || device_type",
       R"(42|{"a":1}|Phone case)"},
      {R"({"lifecycle_status":"Sold"})", "lifecycle_status", "Sold"},
      // Prices: absent keeps; a number or decimal text sets; anything else clears.
      {R"({"purchase_price":null,"selling_price":"abc"})",
       "COALESCE(purchase_price_cents, 'N') || COALESCE(selling_price_cents, 'N')", "NN"},
      {R"({"purchase_price":true})", "COALESCE(purchase_price_cents, 'N') || '|' || selling_price_cents", "N|2000"},
      {R"({"purchase_price":"12.5","selling_price":0.125})", "purchase_price_cents || '|' || selling_price_cents",
       "1250|13"},
      {R"({"purchase_price":-0.125,"selling_price":" 3"})",
       "purchase_price_cents || '|' || COALESCE(selling_price_cents, 'N')", "-13|N"},
      // Integers and links: a value sets, an explicit null clears a link, else kept.
      {R"({"customer_id":null,"supplier_id":"17","warranty_months":"24"})",
       "COALESCE(customer_id, 'N') || '|' || supplier_id || '|' || warranty_months", "N|17|24"},
      {R"({"customer_id":"x","supplier_id":true,"warranty_months":null})",
       "customer_id || '|' || supplier_id || '|' || warranty_months", "5|8|6"},
      // Dates: a value sets, an explicit null clears, blank keeps.
      {R"({"listed_at":" L1 ","sold_at":null,"returned_at":""})",
       "listed_at || '|' || COALESCE(sold_at, 'N') || '|' || returned_at", "L1|N|R0"},
      // Identifiers: new keys, computed from the merged values.
      {R"({"serial_number":" sn-x ","imei":"22-33","mac_address":"0a:0b"})",
       "serial_number || '|' || serial_norm || '|' || imei_norm || '|' || mac_norm", "sn-x|SN-X|2233|0A0B"},
      // Keys the patch does not read, the deletion marks among them, are ignored.
      {R"({"deleted_at":"t","version":9,"created_by_id":"x"})",
       "COALESCE(deleted_at, 'N') || '|' || version || '|' || created_by_name", "N|2|Tess"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const auto id = seeded("S-" + std::to_string(++n));
    const std::string answer = update(id, c.patch, 1);
    ASSERT_EQ(member(answer, "version"), "2") << c.patch << " -> " << answer;
    EXPECT_EQ(item_text(id, c.expression), c.expected) << c.patch;
  }
}

TEST_F(ElectronicsUpdate, AnEmptyPatchTouchesOnlyTheBookkeepingAndIsAudited) {
  const auto creator = sign_in("Tess", "technician");
  const auto id = seeded("E-1");
  const std::string before = item_text(id, "brand || notes || purchase_price_cents || listed_at || customer_id");
  // A stale key left by an older release is recomputed from the identifier.
  exec("UPDATE electronics_register SET serial_norm='STALE', updated_at='old' WHERE id=" + std::to_string(id));
  add_product("BC-E-1", 7);
  const auto editor = sign_in("Ed", "admin");
  for (const char* patch : {R"({"reason":"  checked  "})", "[1,2]", R"("text")"}) {
    const std::int64_t version = scalar_int("SELECT version FROM electronics_register WHERE id=" + std::to_string(id));
    const std::string answer = update(id, patch, version);
    EXPECT_EQ(member(answer, "version"), std::to_string(version + 1)) << answer;
  }
  EXPECT_EQ(item_text(id, "brand || notes || purchase_price_cents || listed_at || customer_id"), before);
  EXPECT_EQ(item_text(id, "serial_norm || '|' || created_by_id || '|' || updated_by_id || '|' || updated_by_name || "
                          "'|' || (updated_at <> 'old')"),
            "E-1|" + std::to_string(creator.id) + "|" + std::to_string(editor.id) + "|Ed|1");
  EXPECT_EQ(stock_of("BC-E-1"), 7);  // neither the state nor the barcode moved

  const std::string audit = "SELECT action || '|' || reason || '|' || request_json || '|' || actor_name || '|' || "
                            "json_extract(snapshot_json, '$.version') || '|' || json_extract(result_json, '$.version') "
                            "FROM electronics_register_audit WHERE action='update' ORDER BY rowid";
  EXPECT_EQ(text(audit), R"(update|checked|{"reason":"  checked  "}|Ed|1|2)");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM electronics_register_audit WHERE action='update' AND reason IS NULL "
                       "AND request_json IN ('[1,2]', '\"text\"')"),
            2);
  const std::string last = update(id, "{}", 4);
  EXPECT_EQ(text("SELECT result_json FROM electronics_register_audit ORDER BY rowid DESC LIMIT 1"), last);
}

TEST_F(ElectronicsUpdate, RefusalsChangeNothing) {
  sign_in("Tess", "technician");
  const auto id = seeded("R-1", "111");
  seeded("R-2", "999");
  const std::int64_t audits = scalar_int("SELECT COUNT(*) FROM electronics_register_audit");
  struct Case {
    std::int64_t id;
    const char* patch;
    std::int64_t version;
    const char* error;
  } cases[] = {
      {id, R"({"notes":"x"})", 2, "version conflict: expected 2, current 1"},
      {id, R"({"notes":"x"})", 0, "version conflict: expected 0, current 1"},
      {424242, R"({"notes":"x"})", 1, "electronics register 424242 not found"},
      {id, R"({"device_type":" PHONE "})", 1, "device_type 'phone' is refused — use Phone Register for handsets"},
      {id, R"({"imei":"9-9-9"})", 1, "duplicate active imei_norm '999' already exists"},
      {id, R"({"serial_number":"r-2"})", 1, "duplicate active serial_norm 'R-2' already exists"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(update(c.id, c.patch, c.version), std::string("ERR: Invalid parameter name: ") + c.error) << c.patch;
  }
  EXPECT_EQ(item_text(id, "version || '|' || notes || '|' || imei"), "1|keep|111");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM electronics_register_audit"), audits);
  // Its own identifiers do not block the item; the right version succeeds.
  EXPECT_EQ(member(update(id, R"({"serial_number":"r-1","imei":"111"})", 1), "version"), "2");
  EXPECT_EQ(update(id, "{}", 1), "ERR: Invalid parameter name: version conflict: expected 1, current 2");

  EXPECT_EQ(call_text("electronics_register_update", R"({"id":1,"patch":{}})")
                .rfind("ERR: invalid args `expectedVersion` for command `electronics_register_update`", 0),
            0u);
  EXPECT_EQ(call_text("electronics_register_update", R"({"id":1.5,"patch":{},"expectedVersion":1})")
                .rfind("ERR: invalid args `id`", 0),
            0u);
  EXPECT_EQ(call_text("electronics_register_update", R"({"id":1,"expectedVersion":1})")
                .rfind("ERR: invalid args `patch`", 0),
            0u);
}

TEST_F(ElectronicsUpdate, OfUpdatesSentAtOnceAtOneVersionOnlyOneWins) {
  sign_in("Tess", "technician");
  const auto id = seeded("C-1");
  std::vector<std::future<std::string>> calls;
  for (int i = 0; i < 4; ++i) {
    calls.push_back(std::async(std::launch::async, [&, i] {
      return update(id, R"({"notes":"n)" + std::to_string(i) + R"("})", 1);
    }));
  }
  int won = 0;
  for (auto& call : calls) {
    const std::string answer = call.get();
    if (answer.rfind("ERR: ", 0) == 0) {
      EXPECT_EQ(answer, "ERR: Invalid parameter name: version conflict: expected 1, current 2");
    } else {
      ++won;
      EXPECT_EQ(member(answer, "notes"), "\"" + item_text(id, "notes") + "\"");
    }
  }
  EXPECT_EQ(won, 1);
  EXPECT_EQ(item_text(id, "version"), "2");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM electronics_register_audit WHERE action='update'"), 1);
}

TEST_F(ElectronicsUpdate, ProductStockFollowsTheItem) {
  sign_in("Tess", "technician");
  add_product("A", 1);
  add_product("B", 0);
  add_product("C", 5);
  const auto item = create_ok(R"({"brand":"B","model":"M","serial_number":"st-1","product_barcode":"A"})");
  const std::string id = std::to_string(item);
  auto version = [&] { return scalar_int("SELECT version FROM electronics_register WHERE id=" + id); };

  // Moving to B: B follows the state, A has no item on hand left.
  update(item, R"({"product_barcode":"B"})", version());
  EXPECT_EQ(stock_of("A") * 10 + stock_of("B"), 1);

  // With another on-hand item under B, moving away keeps B's stock.
  create_ok(R"({"brand":"B","model":"M","serial_number":"st-2","product_barcode":"B","lifecycle_status":"listed"})");
  update(item, R"({"product_barcode":"C"})", version());
  EXPECT_EQ(stock_of("B"), 1);
  EXPECT_EQ(stock_of("C"), 1);

  // Each step starts from a stock of 5: a state the register knows writes
  // 0 or 1, any other text (exact case) and a patch that moves nothing write none.
  struct Step {
    const char* patch;
    std::int64_t stock_c;
  } steps[] = {
      {R"({"lifecycle_status":"sold"})", 0},     {R"({"lifecycle_status":"returned"})", 1},
      {R"({"lifecycle_status":"lost"})", 0},     {R"({"lifecycle_status":"listed"})", 1},
      {R"({"lifecycle_status":"Sold"})", 5},     {R"({"lifecycle_status":"warranty_claim"})", 5},
      {R"({"lifecycle_status":"in_stock"})", 1}, {R"({"notes":"no move"})", 5},
      {R"({"lifecycle_status":"sold"})", 0},
  };
  for (const auto& step : steps) {
    exec("UPDATE products SET stock_quantity=5 WHERE barcode='C'");
    EXPECT_EQ(member(update(item, step.patch, version()), "product_barcode"), R"("C")");
    EXPECT_EQ(stock_of("C"), step.stock_c) << step.patch;
  }

  // A sold item moving off C to A: A gets none (sold), C has no item on hand.
  exec("UPDATE products SET stock_quantity=9 WHERE barcode IN ('A','C')");
  update(item, R"({"product_barcode":"A"})", version());
  EXPECT_EQ(stock_of("A") * 10 + stock_of("C"), 0);
}

TEST_F(ElectronicsUpdate, ASoftDeletedItemCanStillBeUpdatedAndStaysDeleted) {
  sign_in("Tess", "technician");
  const auto id = seeded("D-1");
  exec("UPDATE electronics_register SET deleted_at='t', deleted_reason='why' WHERE id=" + std::to_string(id));
  EXPECT_EQ(member(update(id, R"({"notes":"after"})", 1), "deleted_at"), R"("t")");
  EXPECT_EQ(item_text(id, "notes || '|' || deleted_reason || '|' || version"), "after|why|2");
}

}  // namespace
}  // namespace pos::electronics
