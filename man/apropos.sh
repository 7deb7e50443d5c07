#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Indexes the pages with mandb in a scratch manual tree, as a system
# indexes installed ones, and checks that `apropos sysout` lists every page
# by its name and section, and that `man 3sysout strlen` finds the
# library's strlen page.
# usage: apropos.sh WORKDIR PAGE...
set -euo pipefail
work=$1
shift
rm -rf "$work"
status=0
for page in "$@"; do
  name=$(basename "$page")
  section=${name##*.}
  mkdir -p "$work/man${section:0:1}"
  cp "$page" "$work/man${section:0:1}/"
done
mandb --quiet "$work"
found=$(apropos -M "$work" sysout)
for page in "$@"; do
  name=$(basename "$page")
  if ! grep -q "^${name%.*} (${name##*.}) " <<<"$found"; then
    echo "FAIL: apropos sysout does not list ${name%.*}(${name##*.}); it lists:"
    echo "$found"
    status=1
  fi
done
where=$(man -M "$work" -w 3sysout strlen) || { echo "FAIL: man 3sysout strlen finds nothing"; status=1; }
[ "$status" != 0 ] || echo "ok: $(wc -l <<<"$found") pages listed; man 3sysout strlen reads $(basename "$where")"
exit $status
