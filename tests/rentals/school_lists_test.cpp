// School book lists through the command handler: the checks of a save, the
// items it replaces, versions, the listing order and the audit trail.
#include <tuple>
#include <vector>

#include "rentals_test_support.hpp"

namespace pos::test {
namespace {

class SchoolListsTest : public RentalsTest {
 protected:
  std::string save(const std::string& fields, const std::string& items = "[]") {
    return call_text("bookstore_save_school_list",
                     R"({"list":{"name":"CM2 list","status":"active","items":)" + items + fields + "}}");
  }
  static std::string item(const std::string& extra = "") {
    return R"({"required_title":"Atlas","quantity":1,"is_required":true,"sort_order":9)" + extra + "}";
  }
};

TEST_F(SchoolListsTest, ASaveRefusesWhatItCannotStore) {
  add_product("ATLAS", 3);
  const std::string items500 = [] {
    std::string s = "[";
    for (int i = 0; i < 500; ++i) s += (i ? "," : "") + item();
    return s + "]";
  }();
  struct Case {
    std::string fields, items, error;  // empty error: saved
  };
  const std::vector<Case> cases = {
      {R"(,"name":" )" + std::string(200, 'n') + " \"", "[]", ""},
      {R"(,"name":")" + std::string(201, 'n') + "\"", "[]", "School list name is required and must be under 200 characters"},
      {R"(,"name":"   ")", "[]", "School list name is required and must be under 200 characters"},
      {R"(,"grade":")" + std::string(250, 'g') + "\"", "[]", ""},
      {R"(,"curriculum":")" + std::string(251, 'c') + "\"", "[]", "School list field exceeds 250 characters"},
      {R"(,"notes":")" + std::string(5001, 'o') + "\"", "[]", "School list notes exceed 5000 characters"},
      {R"(,"status":"Active")", "[]", "Invalid school list status"},
      {"", items500, ""},
      {"", items500.substr(0, items500.size() - 1) + "," + item() + "]", "A school list cannot contain more than 500 items"},
      {"", "[" + item(R"(,"required_title":"  ")") + "]", "Every school list item needs a title and quantity between 1 and 999"},
      {"", "[" + item(R"(,"quantity":0)") + "]", "Every school list item needs a title and quantity between 1 and 999"},
      {"", "[" + item(R"(,"quantity":1000)") + "]", "Every school list item needs a title and quantity between 1 and 999"},
      {"", "[" + item(R"(,"quantity":999)") + "]", ""},
      {"", "[" + item(R"(,"required_title":" )" + std::string(500, 't') + "\"") + "]",
       "School list item title exceeds 500 characters"},
      {"", "[" + item(R"(,"product_barcode":")" + std::string(129, 'b') + "\"") + "]",
       "School list item barcode exceeds 128 characters"},
      {"", "[" + item(R"(,"notes":")" + std::string(2001, 'o') + "\"") + "]", "School list item notes exceed 2000 characters"},
      {"", "[" + item(R"(,"isbn13":"9780306406158")") + "]", "Invalid ISBN-13 checksum"},
      {"", "[" + item(R"(,"isbn13":"0306406152")") + "]", "Invalid ISBN-13 checksum"},
      {"", "[" + item(R"(,"product_barcode":" NOPE ")") + "]", "A school list item links to a product that does not exist"},
      {"", "[" + item(R"(,"product_barcode":"  ")") + "]", "FOREIGN KEY constraint failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields.substr(0, 40) + " " + c.items.substr(0, 80));
    const auto lists = scalar_int("SELECT COUNT(*) FROM bookstore_school_lists");
    const auto answer = save(c.fields, c.items);
    if (c.error.empty()) {
      EXPECT_EQ(answer, std::to_string(scalar_int("SELECT MAX(id) FROM bookstore_school_lists")));
    } else {
      EXPECT_EQ(answer, "ERR: " + c.error);
      EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM bookstore_school_lists"), lists);
    }
  }
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM bookstore_school_lists WHERE name = '" + std::string(200, 'n') + "'"), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM bookstore_school_list_items"), 501);
}

TEST_F(SchoolListsTest, ItemsVersionsListingAndAudit) {
  add_product("ATLAS", 3);
  const auto id = save(R"(,"school_name":"École Nord","created_by":"mallory","version":5)",
                       "[" + item(R"(,"product_barcode":"ATLAS","isbn13":"978-0-306-40615-7","sort_order":7)") + "," +
                           item(R"(,"required_title":"  Dictionnaire ","isbn13":"--","is_required":false,"notes":"n")") + "]");
  ASSERT_EQ(id, "1");
  const auto got = call_text("bookstore_get_school_list", R"({"id":1})");
  EXPECT_EQ(got.substr(0, got.find(R"(,"created_at")")),
            R"({"id":1,"name":"CM2 list","school_name":"École Nord","school_level":null,"grade":null,)"
            R"("curriculum":null,"academic_year":null,"status":"active","notes":null,"created_by":"boss")");
  EXPECT_NE(got.find(R"("version":1,"items":[{"id":1,"list_id":1,"product_barcode":"ATLAS","required_title":"Atlas",)"
                     R"("isbn13":"9780306406157","quantity":1,"is_required":true,"notes":null,"sort_order":0},)"
                     R"({"id":2,"list_id":1,"product_barcode":null,"required_title":"Dictionnaire","isbn13":null,)"
                     R"("quantity":1,"is_required":false,"notes":"n","sort_order":1}]})"),
            std::string::npos);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = 'bookstore.school_list.created' AND user = 'boss' "
                       "AND entity_type = 'bookstore_school_list' AND entity_id = '1' AND severity = 'info' AND details = "
                       "'{\"item_count\":2,\"name\":\"CM2 list\",\"status\":\"active\"}'"),
            1);
  // An update replaces the items; a stale version changes nothing.
  EXPECT_EQ(save(R"(,"id":1,"version":1,"status":"draft")", "[" + item() + "]"), "1");
  EXPECT_EQ(save(R"(,"id":1,"version":1,"status":"active")"), "ERR: School list changed elsewhere; reload before saving");
  EXPECT_EQ(save(R"(,"id":9,"version":1)"), "ERR: School list changed elsewhere; reload before saving");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM bookstore_school_list_items WHERE list_id = 1 AND id = 3"), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM bookstore_school_lists WHERE version = 2 AND status = 'draft' AND created_by = 'boss'"), 1);

  EXPECT_EQ(call_text("bookstore_archive_school_list", R"({"id":1,"version":1})"),
            "ERR: School list changed elsewhere; reload before archiving");
  EXPECT_EQ(call_text("bookstore_archive_school_list", R"({"id":1,"version":2})"), "null");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = 'bookstore.school_list.archived' AND "
                       "details = 'School list archived' AND severity = 'medium'"),
            1);
  EXPECT_EQ(call_text("bookstore_get_school_list", R"({"id":42})"), "null");

  // Listing: newest year first, no year last, names without regard to case.
  for (const auto& [name, year, school] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"b", "\"2025\"", "\"alpha\""}, {"A", "\"2025\"", "\"alpha\""}, {"c", "null", "\"zeta\""}, {"d", "\"2026\"", "\"Beta\""}}) {
    ASSERT_NE(save(R"(,"name":")" + name + R"(","academic_year":)" + year + R"(,"school_name":)" + school).substr(0, 3), "ERR");
  }
  const auto names = [&](bool archived) {
    const auto text = call_text("bookstore_list_school_lists", std::string(R"({"includeArchived":)") + (archived ? "true" : "false") + "}");
    std::string out;
    for (std::size_t at = text.find(R"("name":")"); at != std::string::npos; at = text.find(R"("name":")", at + 1)) {
      out += text.substr(at + 8, text.find('"', at + 8) - at - 8) + ";";
    }
    EXPECT_EQ(text.find(R"("items":[{)"), std::string::npos);
    return out;
  };
  EXPECT_EQ(names(false), "d;A;b;c;");
  // The first list lost its school in its last save: no school sorts first.
  EXPECT_EQ(names(true), "d;A;b;CM2 list;c;");
}

}  // namespace
}  // namespace pos::test
