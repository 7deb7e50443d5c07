#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A consumer package, made as a Debian package build makes one: a program
# linked with -lsysout against the installed packages, in a debian/ tree
# beside the unpacked runtime package, gets its dependency on libsysout
# from dpkg-shlibdeps, through the runtime package's symbols file.
# usage: shlibdeps.sh WORKDIR PACKAGES ROOT SOURCE_DIR C_COMPILER VERSION LIBDIR
# PACKAGES: where deb.sh made the packages; ROOT: where it installed them.
set -euo pipefail
work=$1 packages=$2 root=$3 src=$4 cc=$5 version=$6 libdir=$7
rm -rf "$work"
mkdir -p "$work/debian/sysout-consumer/usr/bin" "$work/debian/sysout-consumer/DEBIAN"
cd "$work"

fail() { echo "FAIL: $*" >&2; exit 1; }

cat >debian/control <<'END'
Source: sysout-consumer
Maintainer: the sysout authors <sysout@example.org>

Package: sysout-consumer
Architecture: any
Depends: ${shlibs:Depends}
Description: a program that writes through sysout
 It checks that its package depends on libsysout.
END
cat >debian/changelog <<'END'
sysout-consumer (1.0) unstable; urgency=medium

  * A consumer of sysout.

 -- the sysout authors <sysout@example.org>  Fri, 18 Dec 2026 00:00:00 +0000
END
dpkg-deb -R "$packages"/libsysout_"$version"-*_*.deb debian/libsysout

# Linked by name, as pkg-config links: the program records libsysout.so.
export PKG_CONFIG_SYSROOT_DIR=$root PKG_CONFIG_LIBDIR=$root/usr/$libdir/pkgconfig
read -r -a flags <<<"$(pkg-config --cflags --libs sysout)"
"$cc" -DCONSUMER_LINE='"hello from a consumer package"' -o debian/sysout-consumer/usr/bin/hello \
  "$src/tests/consumers/hello.c" "${flags[@]}" || fail "compile"

dpkg-shlibdeps -Tdebian/substvars debian/sysout-consumer/usr/bin/hello 2>shlibdeps.log \
  || { cat shlibdeps.log; fail "dpkg-shlibdeps"; }
dpkg-gencontrol -psysout-consumer -Pdebian/sysout-consumer 2>gencontrol.log \
  || { cat gencontrol.log; fail "dpkg-gencontrol"; }
dpkg-deb --root-owner-group --build debian/sysout-consumer consumer.deb >/dev/null
depends=$(dpkg-deb -f consumer.deb Depends)
# The first release of the library's minor version, which every program
# built against this one needs at least, and below the next minor version,
# which may change the interface.
IFS=. read -r major minor _ <<<"$version"
want="libsysout (>= $major.$minor.0), libsysout (<< $major.$((minor + 1))~)"
grep -qF "$want" <<<"$depends" || fail "the consumer depends on '$depends', not on $want"
echo "ok: Depends: $depends"
