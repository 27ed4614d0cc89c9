#include "json/errors.hpp"

#include "json/number_format.hpp"
#include "json/value.hpp"

namespace pos::json {

std::string found_of(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::Null: return found_null();
    case Value::Kind::Bool: return found_bool(value.as_bool());
    case Value::Kind::UInt: return found_u64(value.as_uint());
    case Value::Kind::Int: return found_i64(value.as_int());
    case Value::Kind::Real: return found_real(value.as_real());
    case Value::Kind::String: return found_string(value.as_string());
    case Value::Kind::Array: return found_sequence();
    case Value::Kind::Object: return found_map();
  }
  return found_null();
}

std::string found_null() { return "null"; }

std::string found_bool(bool b) { return b ? "boolean `true`" : "boolean `false`"; }

std::string found_u64(std::uint64_t u) {
  std::string out = "integer `";
  append_u64(out, u);
  out.push_back('`');
  return out;
}

std::string found_i64(std::int64_t i) {
  std::string out = "integer `";
  append_i64(out, i);
  out.push_back('`');
  return out;
}

std::string found_real(double d) {
  std::string out = "floating point `";
  append_real(out, d);
  out.push_back('`');
  return out;
}

std::string found_string(std::string_view text) {
  // Quotes, backslashes and control characters are escaped so that the
  // description stays on one line and shows what was sent.
  static constexpr char hex[] = "0123456789abcdef";
  std::string out = "string \"";
  out.reserve(out.size() + text.size() + 1);
  for (unsigned char c : text) {
    switch (c) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case '\t': out.append("\\t"); break;
      case '\r': out.append("\\r"); break;
      case '\n': out.append("\\n"); break;
      case '\0': out.append("\\0"); break;
      default:
        if (c < 0x20 || c == 0x7f) {
          out.append("\\u{");
          if (c >= 0x10) out.push_back(hex[c >> 4]);
          out.push_back(hex[c & 0xf]);
          out.push_back('}');
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out.push_back('"');
  return out;
}

std::string one_of(std::span<const std::string_view> names) {
  std::string out;
  auto quoted = [&](std::string_view name) {
    out.push_back('`');
    out.append(name);
    out.push_back('`');
  };
  if (names.size() == 1) {
    quoted(names[0]);
  } else if (names.size() == 2) {
    quoted(names[0]);
    out.append(" or ");
    quoted(names[1]);
  } else {
    out.append("one of ");
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (i) out.append(", ");
      quoted(names[i]);
    }
  }
  return out;
}

Error invalid_type(std::string_view found, std::string_view expected) {
  std::string text = "invalid type: ";
  text.append(found).append(", expected ").append(expected);
  return Error(std::move(text), ErrorKind::InvalidInput);
}

Error invalid_value(std::string_view found, std::string_view expected) {
  std::string text = "invalid value: ";
  text.append(found).append(", expected ").append(expected);
  return Error(std::move(text), ErrorKind::InvalidInput);
}

Error invalid_length(std::uint64_t n, std::string_view expected) {
  std::string text = "invalid length ";
  append_u64(text, n);
  text.append(", expected ").append(expected);
  return Error(std::move(text), ErrorKind::InvalidInput);
}

Error missing_field(std::string_view key) {
  return Error("missing field `" + std::string(key) + "`", ErrorKind::InvalidInput);
}

Error duplicate_field(std::string_view key) {
  return Error("duplicate field `" + std::string(key) + "`", ErrorKind::InvalidInput);
}

Error unknown_variant(std::string_view text, std::span<const std::string_view> names) {
  std::string out = "unknown variant `";
  out.append(text).append("`, ");
  if (names.empty()) {
    out.append("there are no variants");
  } else {
    out.append("expected ").append(one_of(names));
  }
  return Error(std::move(out), ErrorKind::InvalidInput);
}

Error unknown_field(std::string_view key, std::span<const std::string_view> names) {
  std::string out = "unknown field `";
  out.append(key).append("`, ");
  if (names.empty()) {
    out.append("there are no fields");
  } else {
    out.append("expected ").append(one_of(names));
  }
  return Error(std::move(out), ErrorKind::InvalidInput);
}

Error value_is_missing() { return Error("value is missing", ErrorKind::InvalidInput); }

Error at_position(std::string message, std::size_t line, std::size_t column) {
  message.append(" at line ");
  append_u64(message, line);
  message.append(" column ");
  append_u64(message, column);
  return Error(std::move(message), ErrorKind::InvalidInput);
}

}  // namespace pos::json
