// What a terminal (or the web scanner page) sends when it connects to the
// main station: the name it is listed under and its program's version.
#pragma once

#include <string>
#include <string_view>

#include "json/json.hpp"

namespace pos::terminal {

struct ConnectRequest {
  std::string terminal_name;
  std::string version;
  friend bool operator==(const ConnectRequest&, const ConnectRequest&) = default;
};
POS_RECORD(ConnectRequest, "ConnectRequest", field("terminal_name", &ConnectRequest::terminal_name, required),
           field("version", &ConnectRequest::version, required));

// One JSON value making up the whole body (whitespace may follow).
inline Result<ConnectRequest> read_connect_request(std::string_view body) {
  return json::from_text<ConnectRequest>(body);
}

}  // namespace pos::terminal
