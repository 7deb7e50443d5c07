#!/bin/bash
# SPDX-License-Identifier: MIT
# sysout/format.h needs nothing from libgcc where a user's compiler would
# reach for it, on processors or at levels that no row of
# cmake/processors.txt builds the format programs for: each source is
# compiled (-c) at -O0, -O2 and -Os, and its object may leave nothing
# undefined but the library's own five functions.
# - m68k: CPUs whose 64-bit product GCC or clang would make a call of
#   __muldi3 (or, on the 68000, a 32-bit one of __mulsi3); the sources
#   are the libc-free format programs.
# - powerpc: GCC for 32-bit powerpc at -Os saves and restores registers
#   through libgcc's _savegpr_* and _restgpr_*; the source holds every
#   function of the header out of line and none of its own, so that only
#   the header's own level (not the programs' own_code.h) can keep them
#   out.
#
#   format_no_libgcc.sh m68k|powerpc <include dir> <examples dir> <source>...
# (C sources end in .c, C++ sources in .cpp.)
set -u
processor=$1 include=$2 examples=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

exports="syscall_write syscall_exit buffered_syscall_write buffered_syscall_flush strlen"
common=(-ffreestanding -fno-builtin -nostdinc -fno-stack-protector -I"$include" -I"$examples"
  -Wall -Wextra -Wpedantic -Werror)
cxx_only=(-std=c++11 -fno-exceptions -fno-rtti -fno-threadsafe-statics)
# <C compiler> <C++ compiler> <its own flags>, one line each.
case $processor in
  m68k)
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
    nm=m68k-linux-gnu-nm tools="m68k-linux-gnu-gcc m68k-linux-gnu-g++ clang-19 clang++-19"
    packages="gcc-m68k-linux-gnu, g++-m68k-linux-gnu, clang-19" ;;
  powerpc)
    # -fno-inline: every function of the header is compiled on its own, at
    # the level that the header gives it.
    compilers=("powerpc-linux-gnu-gcc powerpc-linux-gnu-g++ -fno-inline -fno-tree-loop-distribute-patterns")
    nm=powerpc-linux-gnu-nm tools="powerpc-linux-gnu-gcc powerpc-linux-gnu-g++"
    packages="gcc-powerpc-linux-gnu, g++-powerpc-linux-gnu" ;;
  *)
    echo "usage: $0 m68k|powerpc <include dir> <examples dir> <source>..." >&2
    exit 2 ;;
esac
for tool in $tools $nm; do
  if ! command -v $tool >/dev/null; then
    echo "$tool not found (Debian: $packages): not checked"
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
