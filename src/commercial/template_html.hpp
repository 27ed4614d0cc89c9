// Print-template HTML from the page is printed later inside our own document
// view, so it is cleaned on the way in and again on the way out: parsed as
// HTML5 and written back with only layout elements and harmless attributes.
#pragma once

#include <string>
#include <string_view>

namespace pos::commercial {

// Text, heading, list and table elements and img survive with class, align,
// colspan, rowspan, width, height, a style free of url(, expression, @ and
// CSS escapes, and (img only) a src that is an image data URL. Every other
// element goes but its text stays, escaped; script and style bodies go with
// their element. Cleaning cleaned HTML changes nothing.
std::string sanitize_template_html(std::string_view html);

// "data:image/png|jpeg|gif|webp;base64," followed by base64 text.
bool is_image_data_url(std::string_view text);

}  // namespace pos::commercial
