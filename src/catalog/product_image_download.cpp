#include "catalog/product_image_download.hpp"

#include <algorithm>

#include "db/value_helpers.hpp"

namespace pos::catalog {
namespace {

bool is_visible_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == '\t' || (c >= 32 && c <= 126); });
}

}  // namespace

std::string sniff_image_mime(std::string_view body, const std::optional<std::string>& declared_type) {
  if (body.starts_with("\xFF\xD8\xFF")) return "image/jpeg";
  if (body.size() >= 8 && body.starts_with("\x89PNG")) return "image/png";
  if (body.size() >= 12 && body.starts_with("RIFF") && body.substr(8, 4) == "WEBP") return "image/webp";
  if (body.starts_with("GIF8")) return "image/gif";
  if (declared_type) {
    const std::string_view declared(*declared_type);
    const auto type = db::trim_unicode(declared.substr(0, declared.find(';')));
    if (type == "image/png" || type == "image/gif" || type == "image/webp") return std::string(type);
  }
  return "image/jpeg";
}

std::optional<std::string> fetch_image_as_data_url(std::string_view url, const PhotoFetchLimits& limits) {
  if (!url.starts_with("https://") && !url.starts_with("http://")) return std::nullopt;
  HttpRequest request;
  request.url = std::string(url);
  request.head_limit = std::chrono::seconds(4);
  request.body_limit = std::chrono::seconds(4);
  request.max_body_bytes = kMaxPhotoBytes;
  request.give_up_at = limits.give_up_at;
  request.address_policy = limits.address_policy;
  auto reply = barcode_lookup_client().fetch(std::move(request));
  if (!reply || reply->body.empty() || reply->body.size() > kMaxPhotoBytes) return std::nullopt;
  std::optional<std::string> declared;
  if (reply->content_type && is_visible_ascii(*reply->content_type)) declared = reply->content_type;
  return "data:" + sniff_image_mime(reply->body, declared) + ";base64," + base64_encode(reply->body);
}

}  // namespace pos::catalog
