#include "phone/tools/iphone_wallpaper.hpp"

#include <cstdlib>
#include <algorithm>
#include <limits>
#include <system_error>
#include <variant>

#include <fmt/format.h>
#include <libimobiledevice/libimobiledevice.h>
#include <libimobiledevice/lockdown.h>
#include <libimobiledevice/service.h>
#include <plist/plist.h>
#include <usbmuxd.h>

#include "base/base64.hpp"
#include "base/log.hpp"
#include "db/value_helpers.hpp"
#include "phone/tools/plist_value.hpp"

#include <spdlog/spdlog.h>

namespace pos::phone {
namespace {

constexpr std::uint32_t kMaxResponse = 33554432;
constexpr const char* kLabel = "brantel-wallpaper";
constexpr const char* kService = "com.apple.springboardservices";

auto wallpaper_log() { return log::target("app_lib::iphone_wallpaper"); }

// A failure of the device services, marked when the device was not found.
struct DeviceFailure {
  std::string description;
  bool device_not_found = false;
};

std::string big_endian(std::uint32_t n) {
  return {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8), static_cast<char>(n)};
}

// One request over a fresh device connection and lockdown session.
std::variant<std::string, DeviceFailure> request_springboard_wallpaper(const std::string& udid, std::string_view command,
                                                                       const std::optional<std::string>& name) {
  idevice_t device = nullptr;
  if (auto rc = idevice_new_with_options(&device, udid.c_str(), IDEVICE_LOOKUP_USBMUX); rc != IDEVICE_E_SUCCESS)
    return DeviceFailure{fmt::format("device connection failed ({})", static_cast<int>(rc)), rc == IDEVICE_E_NO_DEVICE};
  lockdownd_client_t lockdown = nullptr;
  lockdownd_service_descriptor_t descriptor = nullptr;
  service_client_t client = nullptr;
  std::variant<std::string, DeviceFailure> outcome = DeviceFailure{"", false};
  if (auto rc = lockdownd_client_new_with_handshake(device, &lockdown, kLabel); rc != LOCKDOWN_E_SUCCESS) {
    outcome = DeviceFailure{fmt::format("lockdown session failed ({})", static_cast<int>(rc))};
  } else if (auto started = lockdownd_start_service(lockdown, kService, &descriptor); started != LOCKDOWN_E_SUCCESS) {
    outcome = DeviceFailure{fmt::format("StartService failed ({})", static_cast<int>(started))};
  } else if (auto opened = service_client_new(device, descriptor, &client); opened != SERVICE_E_SUCCESS) {
    outcome = DeviceFailure{fmt::format("service connection failed ({})", static_cast<int>(opened))};
  } else {
    ServiceStream stream{
        [client](std::string_view bytes) -> Result<void> {
          std::size_t done = 0;
          while (done < bytes.size()) {
            uint32_t sent = 0;
            const auto chunk = static_cast<uint32_t>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
            if (auto rc = service_send(client, bytes.data() + done, chunk, &sent); rc != SERVICE_E_SUCCESS || sent == 0)
              return fail(fmt::format("service send failed ({})", static_cast<int>(rc)));
            done += sent;
          }
          return {};
        },
        [client](std::size_t n) -> Result<std::string> {
          std::string bytes(n, '\0');
          std::size_t done = 0;
          while (done < n) {
            uint32_t received = 0;
            const auto chunk = static_cast<uint32_t>(std::min<std::size_t>(n - done, 1u << 20));
            if (auto rc = service_receive_with_timeout(client, bytes.data() + done, chunk, &received, 10000);
                rc != SERVICE_E_SUCCESS || received == 0)
              return fail(fmt::format("service receive failed ({})", static_cast<int>(rc)));
            done += received;
          }
          return bytes;
        }};
    auto png = exchange_wallpaper_request(stream, command, name);
    if (png)
      outcome = std::move(*png);
    else
      outcome = DeviceFailure{png.error().message};
  }
  if (client != nullptr) service_client_free(client);
  if (descriptor != nullptr) lockdownd_service_descriptor_free(descriptor);
  if (lockdown != nullptr) lockdownd_client_free(lockdown);
  idevice_free(device);
  return outcome;
}

IphoneWallpaper read_result(std::string_view png, const char* source) {
  return {"data:image/png;base64," + base64_encode(png), "read", source};
}

}  // namespace

std::string wallpaper_request_body(std::string_view command, const std::optional<std::string>& wallpaper_name) {
  plist_t dict = plist_new_dict();
  plist_dict_set_item(dict, "command", plist_new_string(std::string(command).c_str()));
  if (wallpaper_name) plist_dict_set_item(dict, "wallpaperName", plist_new_string(wallpaper_name->c_str()));
  char* bin = nullptr;
  uint32_t length = 0;
  plist_to_bin(dict, &bin, &length);
  std::string body(bin != nullptr ? bin : "", bin != nullptr ? length : 0);
  plist_to_bin_free(bin);
  plist_free(dict);
  return body;
}

Result<std::string> exchange_wallpaper_request(ServiceStream& stream, std::string_view command,
                                               const std::optional<std::string>& wallpaper_name) {
  const auto body = wallpaper_request_body(command, wallpaper_name);
  if (body.size() > std::numeric_limits<std::uint32_t>::max()) return fail("wallpaper request is too large");
  TRY(stream.send_all(big_endian(static_cast<std::uint32_t>(body.size())) + body));
  const auto header = TRY(stream.receive_exact(4));
  if (header.size() != 4) return fail("invalid wallpaper response header");
  const std::uint32_t length = static_cast<std::uint32_t>(static_cast<unsigned char>(header[0])) << 24 |
                               static_cast<std::uint32_t>(static_cast<unsigned char>(header[1])) << 16 |
                               static_cast<std::uint32_t>(static_cast<unsigned char>(header[2])) << 8 |
                               static_cast<std::uint32_t>(static_cast<unsigned char>(header[3]));
  if (length == 0 || length > kMaxResponse) return fail(fmt::format("invalid wallpaper response length: {}", length));
  const auto answer = TRY(stream.receive_exact(length));
  const auto tree = PlistTree::parse(answer);
  if (!tree) return fail("wallpaper response is not a property list");
  if (!plist_is_dict(tree->root())) return fail("wallpaper response was not a dictionary");
  auto png = plist_data_bytes(plist_dict_child(tree->root(), "pngData"));
  if (!png) return fail("missing pngData in wallpaper response");
  return std::move(*png);
}

bool looks_like_png(std::string_view bytes) {
  return bytes.size() >= 256 && bytes.starts_with(std::string_view("\x89PNG\r\n\x1a\n", 8));
}

IphoneWallpaper read_iphone_wallpaper(const std::optional<std::string>& udid) {
  const IphoneWallpaper unavailable{"", "unavailable", ""};
  const IphoneWallpaper refused{"", "refused_by_device", ""};
  usbmuxd_device_info_t* list = nullptr;
  const int count = usbmuxd_get_device_list(&list);
  if (count < 0) {
    wallpaper_log()->debug("usbmuxd unavailable for wallpaper: {}", std::error_code(-count, std::system_category()).message());
    return unavailable;
  }
  const std::string wanted(udid ? db::trim_unicode(*udid) : std::string_view());
  std::optional<std::string> chosen;
  for (int i = 0; i < count && !chosen; ++i)
    if (wanted.empty() || wanted == list[i].udid) chosen = std::string(list[i].udid);
  usbmuxd_device_list_free(&list);
  if (!chosen) return unavailable;

  struct Step {
    const char* command;
    std::optional<std::string> name;
    const char* source;
    const char* not_png;
    const char* failed;
  };
  const Step steps[] = {
      {"getWallpaperPreviewImage", "lockscreen", "lockscreen", "lock-screen wallpaper response was not a PNG ({} bytes)",
       "lock-screen wallpaper request failed: {}"},
      {"getWallpaperPreviewImage", "homescreen", "homescreen", "home-screen preview response was not a PNG ({} bytes)",
       "home-screen preview request failed: {}"},
      {"getHomeScreenWallpaperPNGData", std::nullopt, "homescreen", "legacy wallpaper response was not a PNG ({} bytes)",
       "legacy home-screen wallpaper request failed: {}"},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const auto& step = steps[i];
    const bool last = i + 1 == std::size(steps);
    auto outcome = request_springboard_wallpaper(*chosen, step.command, step.name);
    if (const auto* png = std::get_if<std::string>(&outcome)) {
      if (looks_like_png(*png)) return read_result(*png, step.source);
      wallpaper_log()->debug(fmt::runtime(step.not_png), png->size());
      if (last) return refused;
    } else {
      const auto& failure = std::get<DeviceFailure>(outcome);
      wallpaper_log()->debug(fmt::runtime(step.failed), failure.description);
      if (last) return failure.device_not_found ? unavailable : refused;
    }
  }
  return refused;
}

}  // namespace pos::phone
