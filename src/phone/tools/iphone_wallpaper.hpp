// An iPhone's wallpaper as a PNG, from its SpringBoard service: the device
// is found through usbmuxd, a lockdown session (label "brantel-wallpaper")
// starts "com.apple.springboardservices", and on that connection one request
// is framed by a 4-byte big-endian length and a binary property list. The
// reading tries the lock-screen preview, the home-screen preview, then the
// older home-screen call, and never fails: every problem ends in a status.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace pos::phone {

struct IphoneWallpaper {
  std::string data_url;
  std::string status;  // "read", "unavailable", "refused_by_device"
  std::string source;  // "lockscreen", "homescreen"
};
IphoneWallpaper read_iphone_wallpaper(const std::optional<std::string>& udid);

// The byte stream of a started service: send all, or receive exactly n.
struct ServiceStream {
  std::function<Result<void>(std::string_view)> send_all;
  std::function<Result<std::string>(std::size_t)> receive_exact;
};

// One request on a service connection: the framed request, the framed
// answer, its "pngData".
Result<std::string> exchange_wallpaper_request(ServiceStream& stream, std::string_view command,
                                               const std::optional<std::string>& wallpaper_name);

// The binary property list of the request dictionary.
std::string wallpaper_request_body(std::string_view command, const std::optional<std::string>& wallpaper_name);

// At least 256 bytes that begin with the PNG signature.
bool looks_like_png(std::string_view bytes);

}  // namespace pos::phone
