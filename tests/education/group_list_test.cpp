// The paged group list: filters, search and the keyset cursor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "education/group_query.hpp"
#include "education/group_test_support.hpp"

namespace pos::test {
namespace {

class GroupList : public GroupsTest {
 protected:
  // Groups inserted directly, so their update times and ids are chosen.
  void seed(const std::string& id, const std::string& name, const std::string& updated_at,
            const std::string& status = "active", const std::string& room = "", const std::string& teacher = "") {
    exec(
        "INSERT INTO education_groups(id,name,subject,education_level,teacher_name,room,capacity,start_date,"
        "end_date,billing_mode,fee_amount_cents,status,created_by_name,created_at,updated_at) VALUES ('" +
        id + "','" + name + "','Physics','Terminale','" + teacher + "','" + room +
        "',10,'2025-01-06','2025-06-27','monthly',0,'" + status + "','seed','" + updated_at + "','" + updated_at +
        "')");
  }

  education::EducationGroupPage page(education::GroupListFilter filter) {
    auto p = education::db_education_list_groups(database(), filter);
    EXPECT_TRUE(p) << p.error().message;
    return p.value_or(education::EducationGroupPage{});
  }

  static std::vector<std::string> ids(const education::EducationGroupPage& p) {
    std::vector<std::string> out;
    for (const auto& g : p.groups) out.push_back(g.id);
    return out;
  }
};

TEST_F(GroupList, WalksEveryPageOnceNewestFirst) {
  seed("g-a", "Algebra", "2025-03-01T10:00:00+00:00");
  seed("g-b", "Biology", "2025-03-02T10:00:00+00:00");
  seed("g-c", "Chemistry", "2025-03-02T10:00:00+00:00");  // same time as g-b: larger id first
  seed("g-d", "Drawing", "2025-03-03T10:00:00+00:00");
  seed("g-e", "English", "2025-02-01T10:00:00+00:00", "archived");

  auto first = page({.limit = 2});
  EXPECT_EQ(ids(first), (std::vector<std::string>{"g-d", "g-c"}));
  EXPECT_EQ(first.total_matching, 5);
  ASSERT_TRUE(first.next_before_id);
  EXPECT_EQ(*first.next_before_id, "g-c");
  EXPECT_EQ(first.next_before_updated_at.value_or(""), "2025-03-02T10:00:00+00:00");

  auto second =
      page({.before_updated_at = first.next_before_updated_at, .before_id = first.next_before_id, .limit = 2});
  EXPECT_EQ(ids(second), (std::vector<std::string>{"g-b", "g-a"}));
  EXPECT_EQ(second.total_matching, 5);
  auto last =
      page({.before_updated_at = second.next_before_updated_at, .before_id = second.next_before_id, .limit = 2});
  EXPECT_EQ(ids(last), (std::vector<std::string>{"g-e"}));
  EXPECT_FALSE(last.next_before_id);
  EXPECT_FALSE(last.next_before_updated_at);

  // Exactly a page's worth: no cursor.
  EXPECT_FALSE(page({.limit = 5}).next_before_id);
  // The limit is brought into 1..100.
  EXPECT_EQ(page({.limit = 0}).groups.size(), 1u);
  EXPECT_EQ(page({.limit = -7}).groups.size(), 1u);
  EXPECT_EQ(page({.limit = 500}).groups.size(), 5u);
  // A time without an id lists only what changed strictly before it.
  EXPECT_EQ(ids(page({.before_updated_at = "2025-03-02T10:00:00+00:00"})), (std::vector<std::string>{"g-a", "g-e"}));
}

TEST_F(GroupList, StatusAndSearchFilters) {
  seed("g-1", "Algebra", "2025-03-01T10:00:00+00:00");
  seed("g-2", "Physics", "2025-03-02T10:00:00+00:00", "active", "ALGO lab");
  seed("g-3", "Reading", "2025-03-03T10:00:00+00:00", "suspended", "", "Mr Falgo");
  seed("g-4", "Poetry", "2025-03-04T10:00:00+00:00", "draft");
  seed("g-5", "50% off", "2025-03-05T10:00:00+00:00", "draft");

  struct Case {
    education::GroupListFilter filter;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {{.search = "alg"}, {"g-3", "g-2", "g-1"}},
      {{.search = "  ALG  "}, {"g-3", "g-2", "g-1"}},
      {{.status = " active ", .search = "alg"}, {"g-2", "g-1"}},
      {{.status = "ACTIVE"}, {}},
      {{.status = "draft"}, {"g-5", "g-4"}},
      {{.search = "%"}, {"g-5", "g-4", "g-3", "g-2", "g-1"}},  // the user's % stays a wildcard
      {{.search = "p_e"}, {"g-4"}},
      {{.search = "nothing"}, {}},
  };
  for (const Case& c : cases) {
    auto p = page(c.filter);
    EXPECT_EQ(ids(p), c.expected) << c.filter.status.value_or("") << "/" << c.filter.search.value_or("");
    EXPECT_EQ(p.total_matching, static_cast<std::int64_t>(c.expected.size()));
  }
}

}  // namespace
}  // namespace pos::test
