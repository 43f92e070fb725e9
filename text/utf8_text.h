// Names as a UTF-8 document may hold them, whatever bytes they carry.
#pragma once

#include <string>
#include <string_view>

// Returns `bytes` as valid UTF-8: each byte that is not part of a valid UTF-8 sequence becomes
// U+FFFD, as do control characters other than tab and the
// non-characters U+FFFE and U+FFFF, so that the text is fit for XML 1.0.
std::string Utf8Text(std::string_view bytes);
