// Storage zones and where products are kept, through the command handler.
#include <gtest/gtest.h>

#include <algorithm>

#include "levels_test_support.hpp"
#include "stock/storage_zone_store.hpp"

namespace pos::stock {
namespace {

using test::LevelsTest;

class StorageZones : public LevelsTest {
 protected:
  std::string zone_ids(bool include_archived = false) {
    const auto zones = call_value("list_storage_zones", include_archived ? R"({"includeArchived":true})" : "{}");
    std::string ids;
    for (const auto& zone : zones.as_array()) ids += zone.get("id")->as_string() + ",";
    return ids;
  }
  std::int64_t placements(const std::string& zone) {
    return scalar_int("SELECT COUNT(*) FROM product_storage WHERE zone_id = '" + zone + "'");
  }
};

TEST_F(StorageZones, NewShopListsTheFourSeedZonesToSignedInUsers) {
  EXPECT_EQ(call_text("list_storage_zones"), "ERR: Authentication required");
  sign_in("Nadia", "cashier");
  EXPECT_EQ(call_text("list_storage_zones"),
            R"([{"archived_at":null,"id":"sales-floor","kind":"display","name":"Sales Floor","product_count":0,)"
            R"("sort_order":0,"target_temp_c":null},)"
            R"({"archived_at":null,"id":"cold-storage","kind":"fridge","name":"Cold Storage","product_count":0,)"
            R"("sort_order":1,"target_temp_c":4.0},)"
            R"({"archived_at":null,"id":"freezer","kind":"freezer","name":"Freezer","product_count":0,)"
            R"("sort_order":2,"target_temp_c":-18.0},)"
            R"({"archived_at":null,"id":"back-stock","kind":"warehouse","name":"Back Stock","product_count":0,)"
            R"("sort_order":3,"target_temp_c":null}])");
}

TEST_F(StorageZones, DerivedIdsFollowTheLowerCasedName) {
  struct Case {
    std::string name, id;
  };
  for (const auto& c : std::vector<Case>{
           {"Cold Room", "cold-room"},
           {"Cold Room (2)", "cold-room--2"},
           {"Rayon Crèmerie", "rayon-cr-merie"},
           {"İzmir Shelf", "i-zmir-shelf"},  // full lower-casing: İ becomes i and a combining dot
           {"ثلاجة", "zone"},
           {"--Back.Room--", "back-room"},
       })
    EXPECT_EQ(zone_id_from_name(c.name), c.id) << c.name;
}

TEST_F(StorageZones, UpsertCreatesUpdatesAndRefusesNamelessZones) {
  const auto user = sign_in("Karim", "cashier");
  set_override(user.id, "inventory.manage", false);
  EXPECT_EQ(call_text("upsert_storage_zone", R"({"zone":{"name":"Cold Room"}})"),
            "ERR: Permission denied: inventory.manage");
  EXPECT_EQ(denied_rows(), 1);
  sign_in("Amel", "admin");

  // The same name again (within one second) gets the seconds, then a counter.
  EXPECT_EQ(call_text("upsert_storage_zone", R"({"zone":{"name":"  Cold Room "}})"), R"("cold-room")");
  EXPECT_EQ(call_text("upsert_storage_zone", R"({"zone":{"name":"Cold Room"}})"), R"("cold-room-1772359200")");
  EXPECT_EQ(call_text("upsert_storage_zone", R"({"zone":{"name":"Cold Room"}})"), R"("cold-room-1772359200-2")");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM storage_zones WHERE name = 'Cold Room'"), 3);
  EXPECT_EQ(call_text("upsert_storage_zone", R"({"zone":{"name":"ثلاجة"}})"), R"("zone")");

  for (const auto* body : {R"({"zone":{"name":12}})", R"({"zone":{"name":"   "}})", R"({"zone":"Fridge"})",
                           R"({"zone":null})", R"({"zone":{}})"})
    EXPECT_EQ(call_text("upsert_storage_zone", body), "ERR: Storage zone name is required") << body;
  EXPECT_EQ(call_text("upsert_storage_zone", "{}").rfind("ERR: invalid args `zone`", 0), 0u);

  // Fields of the wrong type fall back; an update keeps the creation time.
  exec("UPDATE storage_zones SET created_at = '2020-01-01 00:00:00' WHERE id = 'cold-room'");
  EXPECT_EQ(call_text("upsert_storage_zone",
                      R"({"zone":{"id":"cold-room","name":"Cold Room","kind":"","sort_order":2.0,"target_temp_c":4}})"),
            R"("cold-room")");
  const auto zones = call_value("list_storage_zones");
  const auto& cold = *std::ranges::find_if(zones.as_array(), [](const json::Value& z) {
    return z.get("id")->as_string() == "cold-room";
  });
  EXPECT_EQ(json::json_value_to_text(cold),
            R"({"archived_at":null,"id":"cold-room","kind":"","name":"Cold Room","product_count":0,)"
            R"("sort_order":0,"target_temp_c":4.0})");
  EXPECT_EQ(scalar_int("SELECT created_at = '2020-01-01 00:00:00' FROM storage_zones WHERE id = 'cold-room'"), 1);
  EXPECT_EQ(call_text("upsert_storage_zone", R"({"zone":{"id":"cold-room","name":"Cold Room","kind":"x","sort_order":7}})"),
            R"("cold-room")");
  EXPECT_EQ(scalar_int("SELECT sort_order FROM storage_zones WHERE id = 'cold-room'"), 7);
  EXPECT_EQ(scalar_int("SELECT target_temp_c IS NULL FROM storage_zones WHERE id = 'cold-room'"), 1);
}

TEST_F(StorageZones, ArchivingEmptiesTheZoneAndAnUpsertBringsItBack) {
  sign_in("Amel", "admin");
  EXPECT_EQ(call_text("assign_products_to_zone", R"({"barcodes":["A","B"],"zoneId":"freezer"})"), "2");
  EXPECT_EQ(call_text("assign_products_to_zone", R"({"barcodes":["C"],"zoneId":"back-stock"})"), "1");

  EXPECT_EQ(call_text("archive_storage_zone", R"({"id":"freezer"})"), "null");
  EXPECT_EQ(placements("freezer"), 0);
  EXPECT_EQ(placements("back-stock"), 1);
  EXPECT_EQ(zone_ids(), "sales-floor,cold-storage,back-stock,");
  EXPECT_EQ(zone_ids(true), "sales-floor,cold-storage,freezer,back-stock,");
  EXPECT_EQ(scalar_int("SELECT archived_at IS NOT NULL FROM storage_zones WHERE id = 'freezer'"), 1);

  // Nothing to archive is said so, and changes nothing.
  EXPECT_EQ(call_text("archive_storage_zone", R"({"id":"no-such-zone"})"), "ERR: Query returned no rows");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM storage_zones"), 4);

  // Products may still be placed in an archived zone.
  EXPECT_EQ(call_text("assign_products_to_zone", R"({"barcodes":["D"],"zoneId":"freezer"})"), "1");
  EXPECT_EQ(call_text("upsert_storage_zone", R"({"zone":{"id":"freezer","name":"Freezer","kind":"freezer","sort_order":2}})"),
            R"("freezer")");
  EXPECT_EQ(zone_ids(), "sales-floor,cold-storage,freezer,back-stock,");
  EXPECT_EQ(placements("freezer"), 1);  // D only: A and B stay unplaced
}

TEST_F(StorageZones, PlacingIsAllOrNothing) {
  sign_in("Amel", "admin");
  EXPECT_EQ(call_text("assign_products_to_zone", R"({"barcodes":["A","A","B"],"zoneId":"freezer"})"), "3");
  EXPECT_EQ(placements("freezer"), 2);
  EXPECT_EQ(call_text("assign_products_to_zone", R"({"barcodes":["A"],"zoneId":"back-stock"})"), "1");
  EXPECT_EQ(call_text("assign_products_to_zone", R"({"barcodes":[],"zoneId":"freezer"})"), "0");

  for (const auto* body : {R"({"barcodes":["B","C"],"zoneId":"nowhere"})", R"({"barcodes":[],"zoneId":"nowhere"})",
                           R"({"barcodes":["B"],"zoneId":" freezer"})"})
    EXPECT_EQ(call_text("assign_products_to_zone", body), "ERR: Unknown storage zone") << body;
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM product_storage"), 2);
  EXPECT_EQ(placements("back-stock"), 1);

  // Without a zone the listed products are unplaced.
  EXPECT_EQ(call_text("assign_products_to_zone", R"({"barcodes":["A","X"],"zoneId":""})"), "1");
  EXPECT_EQ(call_text("assign_products_to_zone", R"({"barcodes":["B"],"zoneId":null})"), "1");
  EXPECT_EQ(call_text("assign_products_to_zone", R"({"barcodes":["B"]})"), "0");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM product_storage"), 0);

  EXPECT_EQ(call_text("assign_products_to_zone", R"({"barcodes":"A","zoneId":"freezer"})").rfind("ERR: invalid args `barcodes`", 0), 0u);
}

TEST_F(StorageZones, ThePlacementPageFiltersSortsAndPages) {
  insert_product({.barcode = "M1", .stock = 3, .category = "Dairy", .name = std::string("Milk")});
  insert_product({.barcode = "Y1", .stock = 0, .category = "Dairy", .name = std::string("Yogurt")});
  insert_product({.barcode = "B1", .stock = 7, .category = "Bakery", .name = std::string("Bread")});
  insert_product({.barcode = "C1", .stock = 2, .category = "Dairy", .name = std::string("Cheese")});
  sign_in("Amel", "admin");
  EXPECT_EQ(call_text("upsert_storage_zone", R"({"zone":{"id":"all","name":"Fridge"}})"), R"("all")");
  EXPECT_EQ(call_text("assign_products_to_zone", R"({"barcodes":["M1","Y1"],"zoneId":"all"})"), "2");
  EXPECT_EQ(call_text("assign_products_to_zone", R"({"barcodes":["B1"],"zoneId":"back-stock"})"), "1");

  const auto barcodes = [&](const std::string& body) {
    const auto page = call_value("get_product_storage_page", body);
    std::string out;
    for (const auto& p : page.get("products")->as_array()) out += p.get("barcode")->as_string() + ",";
    return out + " total " + json::json_value_to_text(*page.get("total"));
  };
  struct Case {
    std::string body, expected;
  };
  for (const auto& c : std::vector<Case>{
           // In stock first, then by category and name.
           {"{}", "B1,C1,M1,Y1, total 4"},
           {R"({"zoneId":"unassigned"})", "C1, total 1"},
           {R"({"zoneId":" __none__ "})", "C1, total 1"},
           {R"({"onlyUnassigned":true})", "C1, total 1"},
           {R"({"onlyUnassigned":true,"zoneId":"back-stock"})", "B1, total 1"},
           {R"({"zoneId":"   "})", "B1,C1,M1,Y1, total 4"},
           {R"({"zoneId":"all"})", "M1,Y1, total 2"},
           {R"({"search":" fri "})", "M1,Y1, total 2"},
           {R"({"search":"dairy","zoneId":"all"})", "M1,Y1, total 2"},
           {R"({"search":"Bread"})", "B1, total 1"},
           {R"({"limit":0})", "B1, total 4"},
           {R"({"limit":2,"offset":-5})", "B1,C1, total 4"},
           {R"({"limit":2,"offset":2})", "M1,Y1, total 4"},
       })
    EXPECT_EQ(barcodes(c.body), c.expected) << c.body;

  EXPECT_EQ(json::json_value_to_text(*call_value("get_product_storage_page", R"({"search":"Milk"})").get("products")),
            R"([{"barcode":"M1","category":"Dairy","image_url":null,"name":"Milk","stock_quantity":3.0,)"
            R"("zone_id":"all","zone_name":"Fridge"}])");
  EXPECT_EQ(call_text("get_product_storage_page", R"({"limit":"5"})").rfind("ERR: invalid args `limit`", 0), 0u);
  session_.clear();
  EXPECT_EQ(call_text("get_product_storage_page"), "ERR: Authentication required");
}

TEST_F(StorageZones, APageHoldsAtMostThreeHundredProducts) {
  exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 320) "
       "INSERT INTO products (barcode, name, price, stock_quantity) SELECT 'P' || i, 'Product ' || i, 1, 1 FROM n");
  sign_in("Nadia", "cashier");
  const auto page = call_value("get_product_storage_page", R"({"limit":1000})");
  EXPECT_EQ(page.get("products")->as_array().size(), 300u);
  EXPECT_EQ(json::json_value_to_text(*page.get("total")), "320");
}

}  // namespace
}  // namespace pos::stock
