#!/usr/bin/env bash
# The plant's setup finds what the plant's build needs with Node.js, npm and
# any browser out of reach: every program on the PATH is offered but those.
# It must then succeed at once, fetching nothing, and name none of them.
set -euo pipefail
setup=$1
work=$2
rm -rf "$work"
mkdir -p "$work/bin"
IFS=: read -r -a dirs <<<"$PATH"
for dir in "${dirs[@]}"; do
  for program in "$dir"/*; do
    name=${program##*/}
    case $name in npm | npx | node | nodejs | chromium* | google-chrome* | firefox*) continue ;; esac
    [ -e "$work/bin/$name" ] || ln -s "$program" "$work/bin/$name"
  done
done
if ! out=$(env PATH="$work/bin" "$setup" --plant 2>&1); then
  echo "tools/setup --plant failed without npm on the PATH:"
  echo "$out"
  exit 1
fi
if echo "$out" | grep -Eqi 'npm|node|chromium|installing'; then
  echo "tools/setup --plant, with everything installed, should install nothing; it said:"
  echo "$out"
  exit 1
fi
rm -rf "$work"
