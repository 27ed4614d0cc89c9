// The JSON module's entry points: read records and values from value trees and
// from text, write them as compact text, turn them into value trees.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/codec.hpp"
#include "json/enumeration.hpp"
#include "json/record.hpp"

namespace pos::json {

// Reads a T from a value tree (the argument path): failures carry no position.
template <class T>
Result<T> from_value(const Value& value) {
  return Codec<T>::from_value(value);
}

// Reads exactly one T from JSON text; only whitespace may follow it. Failures
// end with " at line L column C".
template <class T>
Result<T> from_text(std::string_view text) {
  TextReader reader(text);
  T out = TRY(Codec<T>::from_text(reader));
  TRY(reader.finish());
  return out;
}

template <class T>
void write(std::string& out, const T& value) {
  Codec<T>::write(out, value);
}

// Compact JSON text: records in declaration order, value-tree objects in key order.
template <class T>
std::string to_text(const T& value) {
  std::string out;
  Codec<T>::write(out, value);
  return out;
}

template <class T>
Value to_value(const T& value) {
  return Codec<T>::to_value(value);
}

// Whole-text readers shared by many modules.
Result<Value> parse_json_value_text(std::string_view text);
// Bytes from outside (HTTP bodies, device messages); UTF-8 is checked in strings.
Result<Value> parse_json_value_bytes(std::span<const std::uint8_t> bytes);
Result<std::vector<Value>> parse_json_value_list(std::string_view text);
Result<std::vector<std::string>> parse_json_string_list(std::string_view text);
Result<bool> parse_json_bool(std::string_view text);
Result<std::vector<std::map<std::string, Value>>> parse_json_map_list(std::string_view text);
Result<std::vector<std::int64_t>> parse_json_int_list(std::string_view text);

// Command result writers: none is written as null.
std::string json_text_from_opt_value(const std::optional<Value>& value);
std::string json_text_from_opt_string(const std::optional<std::string>& text);

}  // namespace pos::json
