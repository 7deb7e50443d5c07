#!/bin/bash
# SPDX-License-Identifier: MIT
# What sysout::print refuses must not compile, with a message that says
# why; and the same snippet with an argument that print takes compiles, so
# that a failure is the refusal and nothing else.
#
#   format_refused.sh <C++ compiler> <include dir> [<compiler flag>...]
set -u
cxx=$1 include=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# <expression printed> | <what the compiler must say>, one case a line.
cases=(
  "&Holder::member|pointer to member has no text"
  "&Holder::method|pointer to member has no text"
  "0.5L|deleted function"
  "static_cast<__int128>(1)|deleted function"
  "static_cast<unsigned __int128>(1)|deleted function"
)
failed=0
compile() {
  cat >"$work/snippet.cpp" <<SNIPPET
#include <sysout/format.h>
struct Holder {
    int member;
    void method();
};
sysout_ssize_t use() { return sysout::print(1, $1); }
SNIPPET
  shift
  "$cxx" -std=c++17 "$@" -fsyntax-only -I"$include" "$work/snippet.cpp" >"$work/out" 2>&1
}
extra=("$@")
if ! compile 42 "${extra[@]}"; then
  echo "the control snippet, which prints 42, does not compile:"
  cat "$work/out"
  exit 1
fi
for c in "${cases[@]}"; do
  expression=${c%%|*} message=${c#*|}
  if compile "$expression" "${extra[@]}"; then
    echo "compiles, but must not: sysout::print(1, $expression)"
    failed=$((failed + 1))
  elif ! grep -q "$message" "$work/out"; then
    echo "refused without saying \"$message\": sysout::print(1, $expression)"
    head -5 "$work/out"
    failed=$((failed + 1))
  fi
done
echo "${#cases[@]} refusals, $failed wrong"
[ $failed -eq 0 ]
