// Product photos found on the internet travel as "data:" URLs carrying the
// image bytes. Only small photos (1 to 400,000 bytes) are taken, typed by
// their own bytes before the type the server declared.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/base64.hpp"
#include "catalog/barcode_lookup_client.hpp"

namespace pos::catalog {

inline constexpr std::size_t kMaxPhotoBytes = 400'000;

struct PhotoFetchLimits {
  // Addresses come from outside replies: public hosts only, unless a caller
  // on this machine's own behalf says otherwise.
  AddressPolicy address_policy = public_addresses_only();
  std::optional<LookupClock::time_point> give_up_at;
};

// The photo at `url` ("https://" or "http://", exact bytes) as a data URL;
// none for any failure, without a message.
std::optional<std::string> fetch_image_as_data_url(std::string_view url, const PhotoFetchLimits& limits = {});

// "image/jpeg", "image/png", "image/webp" or "image/gif": the signature of
// the bytes, else the declared type when it is exactly one of the last
// three, else "image/jpeg".
std::string sniff_image_mime(std::string_view body, const std::optional<std::string>& declared_type);

using pos::base64_encode;

}  // namespace pos::catalog
