#include "phone/tools/plist_value.hpp"

#include <cstdlib>
#include <limits>
#include <utility>

#include <plist/plist.h>

namespace pos::phone {

std::optional<PlistTree> PlistTree::parse(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  plist_t root = nullptr;
  plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &root);
  if (root == nullptr) return std::nullopt;
  return PlistTree(root);
}

PlistTree::~PlistTree() {
  if (root_ != nullptr) plist_free(static_cast<plist_t>(root_));
}

PlistTree::PlistTree(PlistTree&& other) noexcept : root_(std::exchange(other.root_, nullptr)) {}

PlistTree& PlistTree::operator=(PlistTree&& other) noexcept {
  if (this != &other) {
    if (root_ != nullptr) plist_free(static_cast<plist_t>(root_));
    root_ = std::exchange(other.root_, nullptr);
  }
  return *this;
}

bool plist_is_dict(void* node) { return node != nullptr && plist_get_node_type(static_cast<plist_t>(node)) == PLIST_DICT; }

void* plist_dict_child(void* node, const char* key) {
  if (!plist_is_dict(node)) return nullptr;
  return plist_dict_get_item(static_cast<plist_t>(node), key);
}

std::optional<std::string> plist_data_bytes(void* node) {
  if (node == nullptr || plist_get_node_type(static_cast<plist_t>(node)) != PLIST_DATA) return std::nullopt;
  char* data = nullptr;
  uint64_t length = 0;
  plist_get_data_val(static_cast<plist_t>(node), &data, &length);
  std::string bytes(data != nullptr ? data : "", data != nullptr ? length : 0);
  std::free(data);
  return bytes;
}

std::optional<std::string> plist_string_text(void* node) {
  if (node == nullptr || plist_get_node_type(static_cast<plist_t>(node)) != PLIST_STRING) return std::nullopt;
  char* text = nullptr;
  plist_get_string_val(static_cast<plist_t>(node), &text);
  std::string value(text != nullptr ? text : "");
  std::free(text);
  return value;
}

}  // namespace pos::phone
