#!/usr/bin/env bash
# Usage: man_page_check.sh PAGE VERSION
# Fails when man-db's renderer warns about PAGE (as Debian's package checks do), or when its title
# line names another version than VERSION.
set -euo pipefail
page=$1
version=$2

command -v man >/dev/null || { echo "man is missing (Debian: man-db, groff-base)"; exit 1; }
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
  printf '%s renders with warnings:\n%s\n' "$page" "$warnings"
  exit 1
fi

title=$(grep -m 1 '^\.TH ' "$page")
case $title in
  *"\"tezconv $version\""*) ;;
  *) printf '%s: the title line should name "tezconv %s": %s\n' "$page" "$version" "$title"; exit 1 ;;
esac
echo "$page renders without warnings and names version $version"
