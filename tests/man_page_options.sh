#!/usr/bin/env bash
# Usage: man_page_options.sh TEZCONV PAGE
# Fails when the "Options of <command>" section of PAGE lacks a long option that the command's
# --help lists, names one that --help does not, or when PAGE names an environment variable of
# the program's (those are for its tests).
set -euo pipefail
tezconv=$1
page=$2
failed=0

# The long options of a text, one a line, sorted.
long_options() { grep -oE -- '--[a-z][a-z-]*' | sed 's/-$//' | sort -u; }

for command in convert info plot sync; do
  from_help=$("$tezconv" "$command" --help | grep -E '^ +-' | long_options | grep -vx -- '--help' || true)
  section=$(awk -v heading=".SS Options of $command" '
    $0 == heading { inside = 1; next }
    inside && /^\.S[SH] / { exit }
    inside' "$page" | sed 's/\\-/-/g; s/\\f[BIRP]//g')
  # Each option is the line after a .TP (or a .TQ, for another option of the same entry).
  from_page=$(echo "$section" | awk 'tagged { print } { tagged = ($0 == ".TP" || $0 == ".TQ") }' | long_options || true)
  missing=$(comm -23 <(echo "$from_help") <(echo "$from_page"))
  extra=$(comm -13 <(echo "$from_help") <(echo "$from_page"))
  if [ -n "$missing" ]; then
    printf '%s: "Options of %s" lacks: %s\n' "$page" "$command" "$(echo $missing)"
    failed=1
  fi
  if [ -n "$extra" ]; then
    printf '%s: "Options of %s" names what --help does not: %s\n' "$page" "$command" "$(echo $extra)"
    failed=1
  fi
done
if grep -n 'TEZCONV_' "$page"; then
  printf '%s names an environment variable meant for tests\n' "$page"
  failed=1
fi
[ $failed -eq 0 ] && echo "$page lists every option of every command, and those alone"
exit $failed
