#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the packages of a build with cpack, checks the Debian package's name
# and contents, and unpacks it with dpkg-deb into ROOT, where the consumers
# are then built against ROOT/usr.
# usage: deb.sh CPACK CPACK_CONFIG WORKDIR ROOT VERSION LIBDIR WITH_ARCHIVE
set -euo pipefail
cpack=$1 config=$2 work=$3 root=$4 version=$5 libdir=$6 with_archive=$7
rm -rf "$work" "$root"
mkdir -p "$work"

fail() { echo "FAIL: $*" >&2; exit 1; }

"$cpack" --config "$config" -B "$work" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
ls "$work"/sysout-"$version"-*.tar.gz >/dev/null 2>&1 || fail "no .tar.gz: $(ls "$work")"
debs=("$work"/*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "not one .deb: $(ls "$work")"
deb=${debs[0]}
arch=$(dpkg-deb -f "$deb" Architecture)
[ "$(basename "$deb")" = "sysout_${version}_${arch}.deb" ] || fail "named $(basename "$deb")"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version $(dpkg-deb -f "$deb" Version)"

dpkg-deb -x "$deb" "$root"
want=(
  "usr/$libdir/libsysout.so"
  usr/include/sysout.h
  "usr/$libdir/cmake/sysout/sysoutConfig.cmake"
  "usr/$libdir/cmake/sysout/sysoutConfigVersion.cmake"
  "usr/$libdir/pkgconfig/sysout.pc"
  usr/share/man/man3/syscall_write.3.gz
  usr/share/man/man3/syscall_exit.3.gz
  usr/share/man/man3/buffered_syscall_write.3.gz
  usr/share/man/man3/buffered_syscall_flush.3.gz
  usr/share/man/man7/sysout.7.gz
  usr/share/doc/sysout/copyright
  usr/share/doc/sysout/changelog.gz
)
[ "$with_archive" = 1 ] && want+=("usr/$libdir/libsysout.a")
for f in "${want[@]}"; do
  [ -f "$root/$f" ] || fail "the package lacks $f"
done
# No page may hide the C library's own strlen(3).
[ ! -e "$root/usr/share/man/man3/strlen.3.gz" ] || fail "the package has a strlen(3)"
echo "ok: $(basename "$deb"), ${#want[@]} files checked"
