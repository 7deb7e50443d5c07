#!/usr/bin/env bash
# Builds one kind of consumer of an installed (or, for `subdirectory`, an
# added) sysout in a folder of its own, runs it and checks what it printed.
# usage: consume.sh KIND PREFIX WORKDIR SOURCE_DIR C_COMPILER CXX_COMPILER VERSION FREESTANDING_FLAGS DEMO LIBDIR
# FREESTANDING_FLAGS: the build's flags for a program with no C library;
# DEMO: the demo built in the tree, which the pkg-config consumer rebuilds;
# LIBDIR: the library folder, relative to PREFIX (lib, or lib/<triple>).
set -euo pipefail
kind=$1 prefix=$2 work=$3 src=$4 cc=$5 cxx=$6 version=$7 freestanding=$8 demo=$9 libdir_rel=${10}
rm -rf "$work"
mkdir -p "$work"

fail() { echo "FAIL ($kind): $*" >&2; exit 1; }

# A library without an embedded name must be recorded by name alone.
check_needed() {
  local needed
  needed=$(readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  grep -qx 'libsysout.so' <<<"$needed" || fail "libsysout.so is not needed by name: $needed"
  if grep -q / <<<"$needed"; then fail "a path is recorded as needed: $needed"; fi
}

case "$kind" in
  find-package-c|find-package-cxx|subdirectory)
    case "$kind" in
      find-package-c) project=find-package language=C ;;
      find-package-cxx) project=find-package language=CXX ;;
      subdirectory) project=subdirectory language=C ;;
    esac
    cmake -S "$src/tests/consumers/$project" -B "$work" -DCONSUMER_LANGUAGE="$language" \
      -DCMAKE_PREFIX_PATH="$prefix" -DSYSOUT_SOURCE_DIR="$src" -DSYSOUT_VERSION_WANTED="$version" \
      -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" >"$work.log" 2>&1 \
      || { cat "$work.log"; fail "configure"; }
    cmake --build "$work" >>"$work.log" 2>&1 || { cat "$work.log"; fail "build"; }
    check_needed "$work/consumer"
    case "$kind" in
      find-package-c) want="hello from a C consumer" ;;
      find-package-cxx) want="hello from a C++ consumer" ;;
      subdirectory) want="hello from a parent project" ;;
    esac
    got=$("$work/consumer") || fail "exit status $?"
    ;;
  pkg-config)
    # A program with no C library, built from pkg-config's flags alone: it
    # must do what the demo built in the tree does (the Demo tests check
    # that one against the lines it is written from).
    export PKG_CONFIG_PATH="$prefix/$libdir_rel/pkgconfig"
    [ "$(pkg-config --modversion sysout)" = "$version" ] || fail "sysout.pc says $(pkg-config --modversion sysout), not $version"
    read -r -a cflags <<<"$(pkg-config --cflags sysout)"
    header_version=$(printf '#include <sysout.h>\nsysout_version=SYSOUT_VERSION_MAJOR.SYSOUT_VERSION_MINOR.SYSOUT_VERSION_PATCH\n' \
      | "$cc" -E -P "${cflags[@]}" - | sed -n 's/^sysout_version=//p' | tr -d ' ')
    [ "$header_version" = "$version" ] || fail "the header found through sysout.pc says $header_version, not $version"
    read -r -a flags <<<"$(pkg-config --cflags --libs sysout)"
    read -r -a freestanding_flags <<<"$freestanding"
    libdir=$(pkg-config --variable=libdir sysout)
    "$cc" -std=c99 "${freestanding_flags[@]}" \
      -o "$work/demo" "$src/examples/demo.c" "${flags[@]}" -Wl,-rpath,"$libdir" \
      || fail "compile"
    check_needed "$work/demo"
    [ "$(readelf -d "$work/demo" | grep -c '(NEEDED)')" = 1 ] || fail "needs more than libsysout.so"
    set +e
    got=$("$work/demo")
    status=$?
    want=$("$demo")
    want_status=$?
    set -e
    [ "$status" = "$want_status" ] || fail "exit status $status, not $want_status"
    ;;
  *) fail "unknown kind" ;;
esac

[ "$got" = "$want" ] || fail "printed '$got', not '$want'"
echo "ok ($kind): $got"
