#!/usr/bin/env bash
# Compares two release folders made by scripts/release.sh: they must hold
# the same files with the same bytes.  Prints each file that is missing from
# one or differs, and, where diffoscope is installed, what differs inside.
#
#     scripts/compare-releases.sh DIST OTHER-DIST
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 DIST OTHER-DIST" >&2; exit 2; }
differ=0
names=$( (ls -A "$1" && ls -A "$2") | LC_ALL=C sort -u)
while read -r name; do
  if [ ! -f "$1/$name" ] || [ ! -f "$2/$name" ]; then
    echo "compare-releases.sh: $name is in only one of them" >&2
    differ=1
  elif ! cmp -s "$1/$name" "$2/$name"; then
    echo "compare-releases.sh: $name differs" >&2
    differ=1
    if command -v diffoscope >/dev/null 2>&1; then
      diffoscope --text - "$1/$name" "$2/$name" || true
    fi
  fi
done <<<"$names"
if [ $differ -ne 0 ]; then
  echo "compare-releases.sh: the two releases differ" >&2
  exit 1
fi
echo "compare-releases.sh: $(wc -l <<<"$names") files, byte-identical"
