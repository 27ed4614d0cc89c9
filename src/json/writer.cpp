#include "json/writer.hpp"

#include <array>
#include <cmath>

#include "json/number_format.hpp"

namespace pos::json {

namespace {

// 0: copy as is; otherwise the letter of a short escape, or 'u' for \u00XX.
constexpr std::array<char, 256> make_escape_table() {
  std::array<char, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[static_cast<std::size_t>(c)] = 'u';
  t['"'] = '"';
  t['\\'] = '\\';
  t[0x08] = 'b';
  t[0x09] = 't';
  t[0x0A] = 'n';
  t[0x0C] = 'f';
  t[0x0D] = 'r';
  return t;
}

constexpr auto kEscape = make_escape_table();

}  // namespace

void write_string(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out.push_back('"');
  const char* p = text.data();
  const char* end = p + text.size();
  const char* run = p;
  for (; p < end; ++p) {
    char esc = kEscape[static_cast<unsigned char>(*p)];
    if (esc == 0) [[likely]] continue;
    out.append(run, static_cast<std::size_t>(p - run));
    run = p + 1;
    out.push_back('\\');
    out.push_back(esc);
    if (esc == 'u') {
      unsigned char c = static_cast<unsigned char>(*p);
      out.append("00");
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 0xf]);
    }
  }
  out.append(run, static_cast<std::size_t>(end - run));
  out.push_back('"');
}

void write_real(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out.append("null");
    return;
  }
  append_real(out, value);
}

void write_value(std::string& out, const Value& value) {
  switch (value.kind()) {
    case Value::Kind::Null: out.append("null"); return;
    case Value::Kind::Bool: out.append(value.as_bool() ? "true" : "false"); return;
    case Value::Kind::UInt: append_u64(out, value.as_uint()); return;
    case Value::Kind::Int: append_i64(out, value.as_int()); return;
    case Value::Kind::Real: write_real(out, value.as_real()); return;
    case Value::Kind::String: write_string(out, value.as_string()); return;
    case Value::Kind::Array: {
      out.push_back('[');
      bool first = true;
      for (const auto& element : value.as_array()) {
        if (!first) out.push_back(',');
        first = false;
        write_value(out, element);
      }
      out.push_back(']');
      return;
    }
    case Value::Kind::Object: {
      out.push_back('{');
      bool first = true;
      for (const auto& member : value.as_object()) {
        if (!first) out.push_back(',');
        first = false;
        write_string(out, member.key);
        out.push_back(':');
        write_value(out, member.value);
      }
      out.push_back('}');
      return;
    }
  }
}

std::string json_value_to_text(const Value& value) {
  std::string out;
  write_value(out, value);
  return out;
}

}  // namespace pos::json
