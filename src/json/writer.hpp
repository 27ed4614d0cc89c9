// Compact JSON writing: no whitespace, value-tree objects in key order, the
// system's real-number form, non-finite reals as null.
#pragma once

#include <string>
#include <string_view>

#include "json/value.hpp"

namespace pos::json {

void write_string(std::string& out, std::string_view text);
void write_real(std::string& out, double value);
void write_value(std::string& out, const Value& value);

std::string json_value_to_text(const Value& value);

}  // namespace pos::json
