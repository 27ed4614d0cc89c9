// Small catalogue packages for the tests, and a database with the five
// catalogues' tables.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "db/db_test_support.hpp"
#include "json/value.hpp"

namespace pos::test {

// A valid case package: types "clear" and "shell", one group per id given
// (type "shell"), under `version`.
std::string case_package(std::string_view version, std::initializer_list<std::string_view> group_ids);
// Valid one-group packages of the other catalogues.
std::string battery_package();
std::string screen_protector_package();

// The package with `edit` applied to its value tree (keys then come sorted).
std::string edited(std::string_view package, const std::function<void(json::Value&)>& edit);
// The first group of a package's value tree.
json::Value& first_group(json::Value& package);

class CatalogTest : public DbTest {
 protected:
  void SetUp() override;

  // Every row of the case catalogue's three tables, as one text, to show
  // that a refused or failed install changed nothing.
  std::string case_catalog_rows();
};

}  // namespace pos::test
