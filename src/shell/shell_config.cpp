#include "shell/shell_config.hpp"

namespace pos::shell {
namespace {

constexpr std::string_view kDefaultSrc[] = {"'self'"};
constexpr std::string_view kMediaSrc[] = {"'self'", "blob:", "http://127.0.0.1:45462", "http://localhost:45462"};
constexpr std::string_view kImgSrc[] = {"'self'", "data:", "blob:", "asset:", "http://asset.localhost",
                                        "https://asset.localhost"};
constexpr std::string_view kObjectSrc[] = {"'none'"};
constexpr std::string_view kStyleSrc[] = {"'self'", "'unsafe-inline'"};
constexpr std::string_view kConnectSrc[] = {"'self'",
                                            "ipc:",
                                            "http://ipc.localhost",
                                            "asset:",
                                            "http://asset.localhost",
                                            "https://asset.localhost",
                                            "ws://localhost:1420",
                                            "http://localhost:1420",
                                            "http://127.0.0.1:45462",
                                            "http://localhost:45462",
                                            "ws://127.0.0.1:45462",
                                            "ws://localhost:45462"};
constexpr std::string_view kFrameSrc[] = {"'self'"};
constexpr std::string_view kFontSrc[] = {"'self'", "data:"};
constexpr std::string_view kScriptSrc[] = {"'self'"};
constexpr std::string_view kFormAction[] = {"'self'"};
constexpr std::string_view kBaseUri[] = {"'self'"};

constexpr PolicyDirective kDirectives[] = {
    {"default-src", kDefaultSrc}, {"media-src", kMediaSrc},     {"img-src", kImgSrc},
    {"object-src", kObjectSrc},   {"style-src", kStyleSrc},     {"connect-src", kConnectSrc},
    {"frame-src", kFrameSrc},     {"font-src", kFontSrc},       {"script-src", kScriptSrc},
    {"form-action", kFormAction}, {"base-uri", kBaseUri},
};

}  // namespace

std::span<const PolicyDirective> content_policy_directives() { return kDirectives; }

std::string content_policy_for_page(const EmbeddedTable& table, std::string_view key) {
  std::string out;
  for (const auto& directive : kDirectives) {
    if (!out.empty()) out += "; ";
    out += directive.name;
    for (auto source : directive.sources) {
      out += ' ';
      out += source;
    }
    if (directive.name == "script-src") {
      for (auto hash : table.script_hashes) {
        out += ' ';
        out += hash;
      }
      for (auto hash : page_script_hashes(table, key)) {
        out += ' ';
        out += hash;
      }
    }
  }
  return out;
}

}  // namespace pos::shell
