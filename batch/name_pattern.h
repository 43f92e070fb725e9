// Shell patterns on file names, as `find -name` takes them in the C locale: `*` any bytes, `?` one
// byte, `[...]` one byte of a set (ranges such as `a-z`, classes such as `[:digit:]`, `!` or `^`
// first for the bytes not in it, `]` first for itself), `\` before a byte for that byte alone (a
// pattern ending in a lone `\` matches nothing). A `[` with no `]` to close it is itself. Names are
// matched byte by byte, on every platform, so that a pattern means the same wherever it runs (on
// Windows the name's UTF-8 bytes: `?` is one byte).
#pragma once

#include <cstddef>
#include <string_view>

// Returns whether all of `name` matches `pattern`.
bool MatchesNamePattern(std::string_view pattern, std::string_view name);

// As above; adds to `steps` the work done, which grows as the pattern's length plus its length
// times the name's, whatever the pattern holds.
bool MatchesNamePattern(std::string_view pattern, std::string_view name, std::size_t& steps);
