#include "education/receipt_numbers.hpp"

#include <cstdio>

#include "db/statement.hpp"

namespace pos::education {

std::string format_receipt_number(int year, std::int64_t number) {
  char text[48];
  std::snprintf(text, sizeof text, "EDU-%d-%06lld", year, static_cast<long long>(number));
  return text;
}

Result<std::string> take_receipt_number(db::Connection& connection, int year) {
  TRY(db::conn_execute(connection, "INSERT OR IGNORE INTO education_receipt_sequences(year,next_number) VALUES (?1,1)",
                       {std::int64_t{year}}));
  const std::int64_t number = TRY(db::query_row(
      connection, "SELECT next_number FROM education_receipt_sequences WHERE year=?1", {std::int64_t{year}},
      db::read_int64));
  TRY(db::conn_execute(connection, "UPDATE education_receipt_sequences SET next_number=next_number+1 WHERE year=?1",
                       {std::int64_t{year}}));
  return format_receipt_number(year, number);
}

}  // namespace pos::education
