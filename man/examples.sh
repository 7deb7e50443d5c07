#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Compiles the code between .EX and .EE of each manual page as a C program
# against the library, and runs it: it must build without a warning and
# exit with status 0.
# usage: examples.sh C_COMPILER INCLUDE_DIR LIBRARY_DIR WORKDIR PAGE...
set -euo pipefail
cc=$1 include=$2 libdir=$3 work=$4
shift 4
rm -rf "$work"
mkdir -p "$work"
status=0
for page in "$@"; do
  name=$(basename "$page")
  src="$work/$name.c"
  # The roff escapes used in the examples, back to C.
  sed -n '/^\.EX$/,/^\.EE$/p' "$page" | sed '/^\.E[XE]$/d' \
    | sed -e 's/\\-/-/g' -e "s/\\\\(aq/'/g" -e 's/\\e/\\/g' >"$src"
  if [ ! -s "$src" ]; then
    echo "FAIL $name: no example"
    status=1
    continue
  fi
  # A program that brings its own entry point has no C library at all.
  flags=()
  if grep -q '<sysout/start.h>' "$src"; then
    flags=(-ffreestanding -fno-builtin -fno-stack-protector -nostdlib -static)
  fi
  if ! "$cc" -std=c99 -Wall -Wextra -Werror "${flags[@]}" -o "$work/$name" "$src" \
       -I"$include" -L"$libdir" -Wl,-rpath,"$libdir" -lsysout; then
    echo "FAIL $name: the example does not compile"
    status=1
    continue
  fi
  "$work/$name" >"$work/$name.out" 2>&1 && ran=0 || ran=$?
  if [ "$ran" != 0 ]; then
    echo "FAIL $name: the example exits with status $ran"
    status=1
    continue
  fi
  echo "ok $name"
done
exit $status
