// A school's book list for one class and year, with its items.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/record.hpp"
#include "rentals/bookstore_catalog_records.hpp"

namespace pos::rentals {

struct BookstoreSchoolListItem {
  std::optional<std::int64_t> id;
  std::optional<std::int64_t> list_id;
  std::optional<std::string> product_barcode;
  std::string required_title;
  std::optional<std::string> isbn13;
  std::int32_t quantity = 1;
  bool is_required = true;
  std::optional<std::string> notes;
  std::int32_t sort_order = 0;
};
POS_RECORD(BookstoreSchoolListItem, "BookstoreSchoolListItem",
           field("id", &BookstoreSchoolListItem::id, optional),
           field("list_id", &BookstoreSchoolListItem::list_id, optional),
           field("product_barcode", &BookstoreSchoolListItem::product_barcode, optional),
           field("required_title", &BookstoreSchoolListItem::required_title, required),
           field("isbn13", &BookstoreSchoolListItem::isbn13, optional),
           field("quantity", &BookstoreSchoolListItem::quantity, required),
           field("is_required", &BookstoreSchoolListItem::is_required, required),
           field("notes", &BookstoreSchoolListItem::notes, optional),
           field("sort_order", &BookstoreSchoolListItem::sort_order, required));

struct BookstoreSchoolList {
  std::optional<std::int64_t> id;
  std::string name;
  std::optional<std::string> school_name;
  std::optional<std::string> school_level;
  std::optional<std::string> grade;
  std::optional<std::string> curriculum;
  std::optional<std::string> academic_year;
  std::string status;
  std::optional<std::string> notes;
  std::optional<std::string> created_by;
  std::optional<std::string> created_at;
  std::optional<std::string> updated_at;
  std::int64_t version = 1;
  std::vector<BookstoreSchoolListItem> items;
};
POS_RECORD(BookstoreSchoolList, "BookstoreSchoolList",
           field("id", &BookstoreSchoolList::id, optional),
           field("name", &BookstoreSchoolList::name, required),
           field("school_name", &BookstoreSchoolList::school_name, optional),
           field("school_level", &BookstoreSchoolList::school_level, optional),
           field("grade", &BookstoreSchoolList::grade, optional),
           field("curriculum", &BookstoreSchoolList::curriculum, optional),
           field("academic_year", &BookstoreSchoolList::academic_year, optional),
           field("status", &BookstoreSchoolList::status, required),
           field("notes", &BookstoreSchoolList::notes, optional),
           field("created_by", &BookstoreSchoolList::created_by, optional),
           field("created_at", &BookstoreSchoolList::created_at, optional),
           field("updated_at", &BookstoreSchoolList::updated_at, optional),
           field("version", &BookstoreSchoolList::version, defaulted_by(first_version)),
           field("items", &BookstoreSchoolList::items, default_value));

}  // namespace pos::rentals
