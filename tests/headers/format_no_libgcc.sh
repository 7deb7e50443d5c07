#!/bin/bash
# SPDX-License-Identifier: MIT
# sysout/format.h needs nothing from libgcc on processors that no row of
# cmake/processors.txt builds for but a user may: each libc-free format
# program is compiled (-c) for m68k CPUs whose 64-bit product GCC or clang
# would make a call of __muldi3 (or, on the 68000, a 32-bit one of
# __mulsi3), at -O0, -O2 and -Os, and its object may leave nothing
# undefined but the library's own five functions.
#
#   format_no_libgcc.sh <include dir> <examples dir> <program source>...
# (C sources end in .c, C++ sources in .cpp.)
set -u
include=$1 examples=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

exports="syscall_write syscall_exit buffered_syscall_write buffered_syscall_flush strlen"
common=(-ffreestanding -fno-builtin -nostdinc -fno-stack-protector -I"$include" -I"$examples"
  -Wall -Wextra -Wpedantic -Werror)
cxx_only=(-std=c++11 -fno-exceptions -fno-rtti -fno-threadsafe-statics)
# <C compiler> <C++ compiler> <its own flags>, one line each.
compilers=(
  "m68k-linux-gnu-gcc m68k-linux-gnu-g++ -mcpu=68000 -fno-tree-loop-distribute-patterns"
  "m68k-linux-gnu-gcc m68k-linux-gnu-g++ -mcpu=68010 -fno-tree-loop-distribute-patterns"
  "m68k-linux-gnu-gcc m68k-linux-gnu-g++ -mcpu=cpu32 -fno-tree-loop-distribute-patterns"
  "m68k-linux-gnu-gcc m68k-linux-gnu-g++ -mcpu=5475 -fno-tree-loop-distribute-patterns"
  "m68k-linux-gnu-gcc m68k-linux-gnu-g++ -mcpu=68060 -fno-tree-loop-distribute-patterns"
  "m68k-linux-gnu-gcc m68k-linux-gnu-g++ -mcpu=68020 -fno-tree-loop-distribute-patterns"
  "clang-19 clang++-19 --target=m68k-linux-gnu -mcpu=68000"
  "clang-19 clang++-19 --target=m68k-linux-gnu -mcpu=68020"
  "clang-19 clang++-19 --target=m68k-linux-gnu -mcpu=68040"
)
nm=m68k-linux-gnu-nm
for tool in m68k-linux-gnu-gcc m68k-linux-gnu-g++ clang-19 clang++-19 $nm; do
  if ! command -v $tool >/dev/null; then
    echo "$tool not found (Debian: gcc-m68k-linux-gnu, g++-m68k-linux-gnu, clang-19): not checked"
    exit 77
  fi
done

failed=0 checked=0
for line in "${compilers[@]}"; do
  read -r cc cxx flags <<<"$line"
  for level in O0 O2 Os; do
    for source in "$@"; do
      if [[ $source == *.c ]]; then
        command=($cc -std=c99 $flags -$level "${common[@]}" -c "$source")
      else
        command=($cxx "${cxx_only[@]}" $flags -$level "${common[@]}" -c "$source")
      fi
      object="$work/$checked.o"
      checked=$((checked + 1))
      if ! "${command[@]}" -o "$object"; then
        echo "does not compile: ${command[*]}"
        failed=$((failed + 1))
        continue
      fi
      extra=$($nm -u "$object" | awk '{print $2}' | grep -vxF -f <(tr ' ' '\n' <<<"$exports"))
      if [ -n "$extra" ]; then
        echo "undefined $(echo $extra): ${command[*]}"
        failed=$((failed + 1))
      fi
    done
  done
done
echo "$checked objects, $failed with a call that a libc-free program lacks"
[ $failed -eq 0 ]
