#include "catalogs/stop_words.hpp"

#include <array>
#include <span>

namespace pos::catalogs {
namespace {

using W = std::string_view;

constexpr std::array kCaseWords{W("phone"),  W("case"),   W("cover"),  W("wallet"),    W("folio"),    W("shell"),
                                W("bumper"), W("clear"),  W("hybrid"), W("protector"), W("universal")};
constexpr std::array kBatteryWords{W("battery"), W("replacement"), W("universal"), W("mah"), W("cell"), W("pack")};
constexpr std::array kDisplayWords{W("display"), W("screen"), W("lcd"),    W("oled"),        W("combo"),
                                   W("folder"),  W("touch"),  W("incell"), W("replacement"), W("universal")};
constexpr std::array kChargingWords{W("flex"),        W("cable"),     W("subboard"),  W("sub"), W("board"),
                                    W("replacement"), W("universal"), W("connector"), W("dock")};
constexpr std::array kScreenProtectorWords{W("screenprotector"), W("temperedglass"), W("protector"),
                                           W("tempered"),        W("normale"),       W("normal"),
                                           W("standard"),        W("regular"),       W("glass")};

std::span<const std::string_view> words_of(CompatibilityCatalog catalog) {
  switch (catalog) {
    case CompatibilityCatalog::Case: return kCaseWords;
    case CompatibilityCatalog::Battery: return kBatteryWords;
    case CompatibilityCatalog::Display: return kDisplayWords;
    case CompatibilityCatalog::Charging: return kChargingWords;
    case CompatibilityCatalog::ScreenProtector: return kScreenProtectorWords;
  }
  return {};
}

// "phone" as the tail of "iphone" is the brand, not a stop word.
bool keeps_occurrence(CompatibilityCatalog catalog, std::string_view word, std::string_view key, std::size_t at) {
  return catalog == CompatibilityCatalog::Case && word == "phone" && at > 0 && key[at - 1] == 'i';
}

}  // namespace

std::string remove_stop_words(std::string_view key, CompatibilityCatalog catalog) {
  std::string current(key);
  for (std::string_view word : words_of(catalog)) {
    std::string next;
    next.reserve(current.size());
    std::size_t from = 0;
    for (std::size_t at = current.find(word); at != std::string::npos; at = current.find(word, from)) {
      if (keeps_occurrence(catalog, word, current, at)) {
        next.append(current, from, at + word.size() - from);
      } else {
        next.append(current, from, at - from);
      }
      from = at + word.size();
    }
    next.append(current, from, std::string::npos);
    current = std::move(next);
  }
  return current;
}

}  // namespace pos::catalogs
