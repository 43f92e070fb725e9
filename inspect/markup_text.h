// Texts put into the SVG sheets and the HTML index page: any bytes made safe for markup and URLs.
#pragma once

#include <string>
#include <string_view>

// Returns `text` with & < > " ' as character references, safe in XML and HTML text and in
// attribute values between either quote. Bytes that are not UTF-8 stay as they are (see
// Utf8Text).
std::string MarkupEscaped(std::string_view text);

// Returns `name` as a relative URL path segment: every byte but A-Z a-z 0-9 - . _ ~ as %XX, so
// that no name can read as a scheme, a query or a fragment, whatever bytes it holds.
std::string UrlEscaped(std::string_view name);
