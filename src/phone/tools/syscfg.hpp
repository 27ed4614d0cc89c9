// An iPhone's factory identity from its SysCfg data, which
// "idevicediagnostics" returns among its MobileGestalt answers as a
// dictionary ("SysCfgDict") or as one binary record ("SysCfg"); devices that
// withhold both still name the display's panel serial. The binary record is
// checked against its declared bounds before any entry is read.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "phone/tools/tool_maps.hpp"

namespace pos::phone {

struct FactoryIdentityReading {
  std::string status;  // "read", "unavailable", "invalid", "tool_unsupported"
  std::string source;  // "syscfg_dict", "syscfg_raw", "mobilegestalt_sysconfig"
  std::string detail;
  TextMap fields;
};

FactoryIdentityReading read_iphone_factory_identity(const std::optional<std::string>& udid);

// Reads the tool's answer (standard output) as `read_iphone_factory_identity`
// does after the tool ended with exit code 0.
FactoryIdentityReading factory_identity_from_answer(std::string_view answer);

// Decodes a binary SysCfg record (the checks run in order; the first failure
// is status "invalid").
FactoryIdentityReading factory_identity_from_record(std::string_view record, const std::optional<std::string>& panel_serial);

// Raw entries (four-character key to value bytes) as named fields.
TextMap syscfg_identity_fields(const std::map<std::string, std::string>& entries);

// Fills `display_serial` from the panel serial when it has none.
void merge_display_serial(TextMap& fields, const std::optional<std::string>& panel_serial);

// Base64 of printable ASCII decoded; anything else unchanged.
std::string decode_serial_text(std::string_view text);

}  // namespace pos::phone
