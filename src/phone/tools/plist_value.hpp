// Property lists (XML or binary) as the iPhone tools and services send them,
// read with libplist into an owned tree.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pos::phone {

class PlistTree {
 public:
  // The parsed list, or none when `bytes` is neither form.
  static std::optional<PlistTree> parse(std::string_view bytes);
  ~PlistTree();
  PlistTree(PlistTree&&) noexcept;
  PlistTree& operator=(PlistTree&&) noexcept;
  PlistTree(const PlistTree&) = delete;
  PlistTree& operator=(const PlistTree&) = delete;

  // The root node (an opaque libplist node).
  void* root() const { return root_; }

 private:
  explicit PlistTree(void* root) : root_(root) {}
  void* root_ = nullptr;
};

// Small readers over libplist nodes; a node of another kind gives none.
void* plist_dict_child(void* node, const char* key);
bool plist_is_dict(void* node);
std::optional<std::string> plist_data_bytes(void* node);
std::optional<std::string> plist_string_text(void* node);

}  // namespace pos::phone
