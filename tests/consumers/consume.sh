#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds one kind of consumer of an installed (or, for `subdirectory`, an
# added) sysout in a folder of its own, runs it and checks what it printed.
# usage: consume.sh KIND PREFIX WORKDIR SOURCE_DIR C_COMPILER CXX_COMPILER VERSION COMPILE_FLAGS LINK_FLAGS DEMO LIBDIR
# COMPILE_FLAGS, LINK_FLAGS: the build's flags for a program with no C
# library; DEMO: the demo built in the tree, which the libc-free consumers
# rebuild; LIBDIR: the library folder, relative to PREFIX (lib, or
# lib/<triple>). Against an installed Debian package, whose .pc files name
# /usr, the caller sets PKG_CONFIG_SYSROOT_DIR to the root it lies in.
set -euo pipefail
kind=$1 prefix=$2 work=$3 src=$4 cc=$5 cxx=$6 version=$7 compile_flags=$8 link_flags=$9 demo=${10} libdir_rel=${11}
read -r -a freestanding_flags <<<"$compile_flags"
read -r -a freestanding_link_flags <<<"$link_flags"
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

# A program linked statically against libsysout.a needs no loader at all.
check_loader_free() {
  local headers
  headers=$(readelf -lW "$1")
  if grep -qE '^ +(INTERP|DYNAMIC) ' <<<"$headers"; then fail "needs a loader: $headers"; fi
}

# A rebuilt demo must do what the demo built in the tree does (the Demo
# tests check that one against the lines it is written from).
run_like_the_demo() {
  set +e
  got=$("$1")
  local status=$?
  want=$("$demo")
  local want_status=$?
  set -e
  [ "$status" = "$want_status" ] || fail "exit status $status, not $want_status"
}

case "$kind" in
  find-package-c|find-package-cxx|find-package-static|subdirectory)
    static=OFF
    case "$kind" in
      find-package-c) project=find-package language=C ;;
      find-package-cxx) project=find-package language=CXX ;;
      find-package-static) project=find-package language=C static=ON ;;
      subdirectory) project=subdirectory language=C ;;
    esac
    cmake -S "$src/tests/consumers/$project" -B "$work" -DCONSUMER_LANGUAGE="$language" \
      -DCONSUMER_STATIC="$static" -DCONSUMER_COMPILE_FLAGS="$compile_flags" -DCONSUMER_LINK_FLAGS="$link_flags" \
      -DCMAKE_PREFIX_PATH="$prefix" -DSYSOUT_SOURCE_DIR="$src" -DSYSOUT_VERSION_WANTED="$version" \
      -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" >"$work.log" 2>&1 \
      || { cat "$work.log"; fail "configure"; }
    cmake --build "$work" >>"$work.log" 2>&1 || { cat "$work.log"; fail "build"; }
    if [ "$static" = ON ]; then
      # The demo, linked statically through sysout::static.
      check_loader_free "$work/consumer"
      run_like_the_demo "$work/consumer"
    else
      check_needed "$work/consumer"
      case "$kind" in
        find-package-c) want="hello from a C consumer" ;;
        find-package-cxx) want="hello from a C++ consumer" ;;
        subdirectory) want="hello from a parent project" ;;
      esac
      got=$("$work/consumer") || fail "exit status $?"
    fi
    ;;
  pkg-config|pkg-config-static)
    # A program with no C library, built from pkg-config's flags alone:
    # against libsysout.so, or with -static against libsysout.a.
    export PKG_CONFIG_PATH="$prefix/$libdir_rel/pkgconfig"
    [ "$(pkg-config --modversion sysout)" = "$version" ] || fail "sysout.pc says $(pkg-config --modversion sysout), not $version"
    read -r -a cflags <<<"$(pkg-config --cflags sysout)"
    header_version=$(printf '#include <sysout.h>\nsysout_version=SYSOUT_VERSION_MAJOR.SYSOUT_VERSION_MINOR.SYSOUT_VERSION_PATCH\n' \
      | "$cc" -E -P "${cflags[@]}" - | sed -n 's/^sysout_version=//p' | tr -d ' ')
    [ "$header_version" = "$version" ] || fail "the header found through sysout.pc says $header_version, not $version"
    if [ "$kind" = pkg-config ]; then
      read -r -a flags <<<"$(pkg-config --cflags --libs sysout)"
      flags+=(-Wl,-rpath,"$(pkg-config --variable=libdir sysout)")
    else
      read -r -a flags <<<"$(pkg-config --static --cflags --libs sysout)"
      flags+=(-static)
    fi
    "$cc" -std=c99 "${freestanding_flags[@]}" "${freestanding_link_flags[@]}" \
      -o "$work/demo" "$src/examples/demo.c" "${flags[@]}" || fail "compile"
    if [ "$kind" = pkg-config ]; then
      check_needed "$work/demo"
      [ "$(readelf -d "$work/demo" | grep -c '(NEEDED)')" = 1 ] || fail "needs more than libsysout.so"
    else
      check_loader_free "$work/demo"
    fi
    run_like_the_demo "$work/demo"
    # sysout/format.h, found through the same flags.
    "$cc" -std=c99 "${freestanding_flags[@]}" "${freestanding_link_flags[@]}" \
      -o "$work/powers" "$src/examples/powers.c" "${flags[@]}" || fail "compile the powers"
    [ "$("$work/powers" | tail -n 1)" = "2^63 = 9223372036854775808 = 0x8000000000000000, negated: -9223372036854775808" ] \
      || fail "the powers end wrong"
    ;;
  meson|pkg-config-cmake)
    # Meson through sysout-meson.pc, and CMake's pkg_check_modules through
    # sysout.pc, each recording the library by name. A Debian root's
    # sysout-meson.pc names /usr for the linker alone, where the sysroot
    # does not reach: the linker finds the root's library by LIBRARY_PATH.
    export PKG_CONFIG_PATH="$prefix/$libdir_rel/pkgconfig" LIBRARY_PATH="$prefix/$libdir_rel"
    rpath="-Wl,-rpath,$prefix/$libdir_rel"
    if [ "$kind" = meson ]; then
      CC="$cc" meson setup "$work" "$src/tests/consumers/meson" -Dc_link_args="$rpath" >"$work.log" 2>&1 \
        || { cat "$work.log"; fail "configure"; }
      meson compile -C "$work" >>"$work.log" 2>&1 || { cat "$work.log"; fail "build"; }
      want="hello from a Meson consumer"
    else
      cmake -S "$src/tests/consumers/pkg-config-cmake" -B "$work" -DCMAKE_C_COMPILER="$cc" \
        -DCMAKE_EXE_LINKER_FLAGS="$rpath" >"$work.log" 2>&1 || { cat "$work.log"; fail "configure"; }
      cmake --build "$work" >>"$work.log" 2>&1 || { cat "$work.log"; fail "build"; }
      want="hello from pkg_check_modules"
    fi
    if grep -E "^WARNING:|CMake Warning" "$work.log"; then fail "a warning"; fi
    check_needed "$work/consumer"
    got=$("$work/consumer") || fail "exit status $?"
    ;;
  readme)
    # The README's first program, as printed there, built as it says.
    export PKG_CONFIG_PATH="$prefix/$libdir_rel/pkgconfig"
    awk '/^## A first program/ { section = 1 } section && /^```c$/ { code = 1; next }
      code && /^```$/ { exit } code' "$src/README.md" >"$work/hello.c"
    [ -s "$work/hello.c" ] || fail "no C program under the README's 'A first program'"
    read -r -a flags <<<"$(pkg-config --cflags --libs sysout)"
    "$cc" -Wall -Wextra -Werror -o "$work/hello" "$work/hello.c" "${flags[@]}" \
      -Wl,-rpath,"$prefix/$libdir_rel" || fail "compile"
    check_needed "$work/hello"
    want="The answer is 42"
    got=$("$work/hello") || fail "exit status $?"
    ;;
  pkg-config-after-libc)
    # A program with the C library, from sysout-after-libc.pc: the C
    # library comes first in the loader's search, and with it its strlen.
    export PKG_CONFIG_PATH="$prefix/$libdir_rel/pkgconfig"
    read -r -a flags <<<"$(pkg-config --cflags --libs sysout-after-libc)"
    flags+=(-Wl,-rpath,"$(pkg-config --variable=libdir sysout-after-libc)")
    "$cc" -DCONSUMER_LINE='"hello after the C library"' -o "$work/hello" \
      "$src/tests/consumers/hello.c" "${flags[@]}" || fail "compile"
    check_needed "$work/hello"
    needed=$(readelf -d "$work/hello" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
    [[ "$needed" == "libc.so."*" libsysout.so " ]] || fail "needs $needed: the C library must come first"
    want="hello after the C library"
    got=$("$work/hello") || fail "exit status $?"
    ;;
  *) fail "unknown kind" ;;
esac

[ "$got" = "$want" ] || fail "printed '$got', not '$want'"
echo "ok ($kind): $got"
