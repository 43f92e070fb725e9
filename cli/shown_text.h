// Names as a terminal line or a UTF-8 document may hold them, whatever bytes they carry.
#pragma once

#include <string>
#include <string_view>

// Returns `bytes` for a line of a terminal: valid UTF-8 characters as they are, but control
// characters (C0, DEL, C1), backslashes and bytes that are not valid UTF-8 as "\n", "\t", "\\" or
// "\xNN", so that no name can move the cursor or forge a line.
std::string TerminalText(std::string_view bytes);

// Returns `bytes` as valid UTF-8: each byte that is not part of a valid UTF-8 sequence becomes
// U+FFFD, as do control characters other than tab and the
// non-characters U+FFFE and U+FFFF, so that the text is fit for XML 1.0.
std::string Utf8Text(std::string_view bytes);
