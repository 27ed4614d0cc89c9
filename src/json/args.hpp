// Reading one named argument of a command call from the call's argument object.
// Every refusal reaches the page as
//   "invalid args `{key}` for command `{command}`: {reason}".
#pragma once

#include <string>
#include <string_view>

#include "json/json.hpp"

namespace pos::json {

// The arguments of one call: a value tree (normally an object), or a raw
// bytes payload, which carries no named arguments.
struct CommandArgs {
  const Value* object = nullptr;
  bool bytes_payload = false;
};

Error invalid_args(std::string_view command, std::string_view key, std::string_view reason);

namespace detail {
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
}  // namespace detail

// Reads argument `key` of `command` as a T. An optional T reads an absent key
// (or null) as none; any other T refuses an absent key.
template <class T, class C = Codec<T>>
Result<T> read_arg(std::string_view command, const CommandArgs& args, std::string_view key) {
  constexpr bool optional = detail::IsOptional<T>::value;
  if (args.bytes_payload) {
    return std::unexpected(invalid_args(command, key,
                                        "command " + std::string(command) + " expected a value for key " +
                                            std::string(key) + " but the IPC call used a bytes payload"));
  }
  if (key.empty()) {
    if constexpr (optional) return T{};
    return std::unexpected(invalid_args(
        command, key, "command " + std::string(command) + " has an argument with no name with a non-optional value"));
  }
  const Value* value = args.object ? args.object->get(key) : nullptr;
  if (value == nullptr) {
    if constexpr (optional) return T{};
    return std::unexpected(invalid_args(
        command, key, "command " + std::string(command) + " missing required key " + std::string(key)));
  }
  auto result = C::from_value(*value);
  if (!result) return std::unexpected(invalid_args(command, key, result.error().message));
  return result;
}

}  // namespace pos::json
