#include "json/args.hpp"

namespace pos::json {

Error invalid_args(std::string_view command, std::string_view key, std::string_view reason) {
  std::string text = "invalid args `";
  text.append(key).append("` for command `").append(command).append("`: ").append(reason);
  return Error(std::move(text), ErrorKind::InvalidInput);
}

}  // namespace pos::json
