// Names as a UTF-8 document may hold them, whatever bytes they carry.
#pragma once

#include <string>
#include <string_view>

// Returns `bytes` as valid UTF-8: each byte that is not part of a valid UTF-8 sequence becomes
// U+FFFD, as do control characters other than tab and the
// non-characters U+FFFE and U+FFFF, so that the text is fit for XML 1.0.
std::string Utf8Text(std::string_view bytes);

// Returns `bytes` with each ill-formed part (Unicode's maximal subpart: the bytes of a sequence
// cut short count once) replaced by U+FFFD, every character kept, controls too: a name as
// info --json writes it.
std::string Utf8Replaced(std::string_view bytes);
