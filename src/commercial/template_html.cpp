#include "commercial/template_html.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include <gumbo.h>

namespace pos::commercial {
namespace {

// <pre> is left out: the parser drops its first line feed, so writing it
// back would not be stable.
constexpr std::string_view kKeptElements[] = {
    "p",     "br",    "span", "div",   "strong", "b",     "em",      "i",        "u",  "small",
    "sub",   "sup",   "hr",   "blockquote", "h1", "h2",   "h3",      "h4",       "h5", "h6",
    "ul",    "ol",    "li",   "dl",    "dt",     "dd",    "table",   "thead",    "tbody", "tfoot",
    "tr",    "th",    "td",   "caption", "colgroup", "col", "img",   "address"};
constexpr std::string_view kVoidElements[] = {"br", "hr", "img", "col"};
constexpr std::string_view kKeptAttributes[] = {"class", "align", "colspan", "rowspan", "width", "height"};
// Elements whose content is not text a reader should see.
constexpr std::string_view kDroppedWithBody[] = {"script", "style", "template", "noscript"};

template <std::size_t N>
bool in(const std::string_view (&list)[N], std::string_view name) {
  return std::find(std::begin(list), std::end(list), name) != std::end(list);
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool safe_style(std::string_view style) {
  const auto text = lower(style);
  return text.find("url(") == std::string::npos && text.find("expression") == std::string::npos &&
         text.find('@') == std::string::npos && text.find('\\') == std::string::npos;
}

void escape_into(std::string& out, std::string_view text, bool attribute) {
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"':
        if (attribute) out += "&quot;";
        else out += c;
        break;
      default: out += c;
    }
  }
}

std::string element_name(const GumboElement& element) {
  if (element.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(element.tag);
  GumboStringPiece original = element.original_tag;
  gumbo_tag_from_original_text(&original);
  return lower(std::string_view(original.data, original.length));
}

void write_children(std::string& out, const GumboVector& children);

void write_node(std::string& out, const GumboNode& node) {
  switch (node.type) {
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_WHITESPACE:
    case GUMBO_NODE_CDATA: escape_into(out, node.v.text.text, false); return;
    case GUMBO_NODE_COMMENT:
    case GUMBO_NODE_DOCUMENT: return;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE: break;
  }
  const auto& element = node.v.element;
  const auto name = element_name(element);
  if (in(kDroppedWithBody, name)) return;
  // Foreign content (SVG, MathML) is never kept as markup.
  if (!in(kKeptElements, name) || element.tag_namespace != GUMBO_NAMESPACE_HTML) {
    write_children(out, element.children);
    return;
  }
  out += '<';
  out += name;
  for (unsigned i = 0; i < element.attributes.length; ++i) {
    const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
    const auto key = lower(attribute->name);
    const std::string_view value = attribute->value;
    const bool keep = in(kKeptAttributes, key) || (key == "style" && safe_style(value)) ||
                      (key == "src" && name == "img" && is_image_data_url(value));
    if (!keep) continue;
    out += ' ';
    out += key;
    out += "=\"";
    escape_into(out, value, true);
    out += '"';
  }
  out += '>';
  if (in(kVoidElements, name)) return;
  write_children(out, element.children);
  out += "</";
  out += name;
  out += '>';
}

void write_children(std::string& out, const GumboVector& children) {
  for (unsigned i = 0; i < children.length; ++i) write_node(out, *static_cast<const GumboNode*>(children.data[i]));
}

const GumboNode* find_body(const GumboNode* node) {
  if (node->type != GUMBO_NODE_ELEMENT) return nullptr;
  if (node->v.element.tag == GUMBO_TAG_BODY) return node;
  const auto& children = node->v.element.children;
  for (unsigned i = 0; i < children.length; ++i)
    if (const auto* body = find_body(static_cast<const GumboNode*>(children.data[i]))) return body;
  return nullptr;
}

}  // namespace

bool is_image_data_url(std::string_view text) {
  constexpr std::array<std::string_view, 4> kPrefixes = {"data:image/png;base64,", "data:image/jpeg;base64,",
                                                         "data:image/gif;base64,", "data:image/webp;base64,"};
  for (auto prefix : kPrefixes) {
    if (!text.starts_with(prefix)) continue;
    const auto payload = text.substr(prefix.size());
    if (payload.empty()) return false;
    return std::all_of(payload.begin(), payload.end(), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=';
    });
  }
  return false;
}

std::string sanitize_template_html(std::string_view html) {
  if (html.empty()) return {};
  // A fragment in a <div> context: head-only tags such as <title> and <meta>
  // are not moved elsewhere, so what the page sent stays in place.
  GumboOptions options = kGumboDefaultOptions;
  options.fragment_context = GUMBO_TAG_DIV;
  options.fragment_namespace = GUMBO_NAMESPACE_HTML;
  GumboOutput* output = gumbo_parse_with_options(&options, html.data(), html.size());
  std::string out;
  if (const auto* root = output->root; root && root->type == GUMBO_NODE_ELEMENT) {
    const auto* body = find_body(root);
    write_children(out, (body ? body : root)->v.element.children);
  }
  gumbo_destroy_output(&options, output);
  return out;
}

}  // namespace pos::commercial
