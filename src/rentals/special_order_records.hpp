// A customer's order for a title the shop does not have, and a page of them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/record.hpp"
#include "rentals/bookstore_catalog_records.hpp"

namespace pos::rentals {

struct BookstoreSpecialOrder {
  std::optional<std::int64_t> id;
  std::optional<std::string> reference;
  std::optional<std::string> customer_id;
  std::string customer_name;
  std::optional<std::string> customer_phone;
  std::optional<std::string> customer_email;
  std::optional<std::int64_t> supplier_id;
  std::optional<std::string> product_barcode;
  std::optional<std::string> isbn13;
  std::string title;
  std::optional<std::string> author;
  std::int32_t quantity = 1;
  std::string status;
  std::int64_t deposit_cents = 0;
  std::optional<std::string> expected_date;
  std::string notification_method;
  std::string notification_status;
  std::optional<std::string> notified_at;
  std::optional<std::string> notes;
  std::optional<std::string> created_by;
  std::optional<std::string> requested_at;
  std::optional<std::string> ordered_at;
  std::optional<std::string> arrived_at;
  std::optional<std::string> ready_at;
  std::optional<std::string> completed_at;
  std::optional<std::string> cancelled_at;
  std::optional<std::string> created_at;
  std::optional<std::string> updated_at;
  std::int64_t version = 1;
};
POS_RECORD(BookstoreSpecialOrder, "BookstoreSpecialOrder",
           field("id", &BookstoreSpecialOrder::id, optional),
           field("reference", &BookstoreSpecialOrder::reference, optional),
           field("customer_id", &BookstoreSpecialOrder::customer_id, optional),
           field("customer_name", &BookstoreSpecialOrder::customer_name, required),
           field("customer_phone", &BookstoreSpecialOrder::customer_phone, optional),
           field("customer_email", &BookstoreSpecialOrder::customer_email, optional),
           field("supplier_id", &BookstoreSpecialOrder::supplier_id, optional),
           field("product_barcode", &BookstoreSpecialOrder::product_barcode, optional),
           field("isbn13", &BookstoreSpecialOrder::isbn13, optional),
           field("title", &BookstoreSpecialOrder::title, required),
           field("author", &BookstoreSpecialOrder::author, optional),
           field("quantity", &BookstoreSpecialOrder::quantity, required),
           field("status", &BookstoreSpecialOrder::status, required),
           field("deposit_cents", &BookstoreSpecialOrder::deposit_cents, required),
           field("expected_date", &BookstoreSpecialOrder::expected_date, optional),
           field("notification_method", &BookstoreSpecialOrder::notification_method, required),
           field("notification_status", &BookstoreSpecialOrder::notification_status, required),
           field("notified_at", &BookstoreSpecialOrder::notified_at, optional),
           field("notes", &BookstoreSpecialOrder::notes, optional),
           field("created_by", &BookstoreSpecialOrder::created_by, optional),
           field("requested_at", &BookstoreSpecialOrder::requested_at, optional),
           field("ordered_at", &BookstoreSpecialOrder::ordered_at, optional),
           field("arrived_at", &BookstoreSpecialOrder::arrived_at, optional),
           field("ready_at", &BookstoreSpecialOrder::ready_at, optional),
           field("completed_at", &BookstoreSpecialOrder::completed_at, optional),
           field("cancelled_at", &BookstoreSpecialOrder::cancelled_at, optional),
           field("created_at", &BookstoreSpecialOrder::created_at, optional),
           field("updated_at", &BookstoreSpecialOrder::updated_at, optional),
           field("version", &BookstoreSpecialOrder::version, defaulted_by(first_version)));

struct BookstoreSpecialOrderPage {
  std::vector<BookstoreSpecialOrder> items;
  std::int64_t total = 0;
};
POS_RECORD(BookstoreSpecialOrderPage, "BookstoreSpecialOrderPage",
           field("items", &BookstoreSpecialOrderPage::items, required),
           field("total", &BookstoreSpecialOrderPage::total, required));

}  // namespace pos::rentals
