// What a command answers: a value tree, the text of a record writer, or the
// promise that a task answers later.
#pragma once

#include <string>
#include <utility>

#include "json/json.hpp"
#include "json/value.hpp"
#include "json/writer.hpp"

namespace pos::commands {

// What a command answers. A value tree is written with its object keys in
// byte order; a record is written by its own writer, with its keys in
// declaration order, so a command that answers a record keeps that order.
class CommandAnswer {
 public:
  CommandAnswer(json::Value value) : value_(std::move(value)) {}
  // JSON text that a record writer made.
  static CommandAnswer json_text(std::string text) {
    CommandAnswer answer{json::Value()};
    answer.text_ = std::move(text);
    answer.is_text_ = true;
    return answer;
  }
  template <class Record>
  static CommandAnswer record(const Record& record) {
    return json_text(json::to_text(record));
  }
  // Marks a call that a task answers later (CommandContext::answer_from_pool):
  // the dispatcher then sends nothing itself.
  static CommandAnswer deferred() {
    CommandAnswer answer{json::Value()};
    answer.deferred_ = true;
    return answer;
  }
  bool is_deferred() const { return deferred_; }

  // The compact JSON text handed to the page.
  std::string text() const { return is_text_ ? text_ : json::json_value_to_text(value_); }

 private:
  json::Value value_;
  std::string text_;
  bool is_text_ = false;
  bool deferred_ = false;
};

}  // namespace pos::commands
