#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian packages, made by debian/ as a distribution makes them.
#
# usage: deb.sh build SOURCE_DIR OUT [dpkg-buildpackage option]...
#   copies the tree into OUT/src (a fresh clone's files, and the new ones
#   that git would not ignore) and runs dpkg-buildpackage -us -uc -b there,
#   which leaves the packages in OUT.
# usage: deb.sh check OUT [ROOT]
#   checks them as dpkg sees them: names, fields, the split of the files,
#   the debugging package, the runtime package's control files. With ROOT, installs them there, with dpkg --root when run
#   as root (which also checks their dependencies), otherwise by unpacking.
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }

if [ "$1" = build ]; then
  src=$(realpath "$2") out=$(realpath -m "$3")
  shift 3
  rm -rf "$out"
  mkdir -p "$out/src"
  if git -C "$src" rev-parse --show-toplevel >/dev/null 2>&1; then
    (cd "$src" && git ls-files -z --cached --others --exclude-standard |
      while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
      xargs -0 cp --parents -t "$out/src")
  else
    (cd "$src" && find . -path ./build -prune -o -type f -print0 | xargs -0 cp --parents -t "$out/src")
  fi
  (cd "$out/src" && dpkg-buildpackage -us -uc -b "$@") >"$out/build.log" 2>&1 \
    || { tail -n 60 "$out/build.log"; fail "dpkg-buildpackage $*"; }
  ls "$out"/*.deb
  exit 0
fi

[ "$1" = check ] || fail "unknown mode $1"
out=$2 root=${3:-}
cd "$out"
# The upstream version of debian/changelog is the header's, in the tree
# that was packaged.
version=$(for part in MAJOR MINOR PATCH; do
  sed -n "s/^#define SYSOUT_VERSION_$part \([0-9]*\)$/\1/p" src/include/sysout.h
done | paste -sd.)
[[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "no version in src/include/sysout.h: '$version'"
changelog=$(dpkg-parsechangelog -l src/debian/changelog -S Version)
[ "${changelog%-*}" = "$version" ] || fail "debian/changelog says $changelog, the header $version"
[ "$changelog" != "${changelog%-*}" ] || fail "debian/changelog's $changelog has no Debian revision"
runtime=(libsysout_"$changelog"_*.deb)
[ -f "${runtime[0]}" ] || fail "no runtime package: $(ls)"
arch=$(dpkg-deb -f "${runtime[0]}" Architecture)
libdir=usr/lib/$(dpkg-architecture -a"$arch" -qDEB_HOST_MULTIARCH 2>/dev/null)

for p in libsysout libsysout-dev libsysout-dbgsym; do
  deb=${p}_${changelog}_$arch.deb
  [ -f "$deb" ] || fail "no $deb: $(ls)"
  [ "$(dpkg-deb -f "$deb" Package Version Architecture Multi-Arch)" = "Package: $p
Version: $changelog
Architecture: $arch
Multi-Arch: same" ] || fail "$p: $(dpkg-deb -f "$deb")"
  case $p in
    libsysout) want= ;;
    *) want="libsysout (= $changelog)" ;;
  esac
  [ "$(dpkg-deb -f "$deb" Depends)" = "$want" ] || fail "$p depends on '$(dpkg-deb -f "$deb" Depends)', not '$want'"
  # dpkg runs no script of these packages: the trigger rebuilds the cache.
  rm -rf "control-$p" "tree-$p"
  dpkg-deb -e "$deb" "control-$p"
  for script in preinst postinst prerm postrm; do
    [ ! -e "control-$p/$script" ] || fail "$p has a $script"
  done
  dpkg-deb -x "$deb" "tree-$p"
  (cd "tree-$p" && find . ! -type d | sed 's|^\./||' | sort) >"files-$p"
done

# Each file in one package, the library alone (beside its documentation) in
# the runtime package.
[ -z "$(cat files-* | sort | uniq -d)" ] || fail "in two packages: $(cat files-* | sort | uniq -d)"
want_runtime="$libdir/libsysout.so
usr/share/doc/libsysout/changelog.Debian.gz
usr/share/doc/libsysout/changelog.gz
usr/share/doc/libsysout/copyright
usr/share/lintian/overrides/libsysout"
[ "$(cat files-libsysout)" = "$want_runtime" ] || fail "the runtime package holds: $(cat files-libsysout)"
want_dev=(
  "$libdir/libsysout.a"
  "$libdir/cmake/sysout/sysoutConfig.cmake"
  "$libdir/cmake/sysout/sysoutConfigVersion.cmake"
  "$libdir/cmake/sysout/sysoutTargets.cmake"
  "$libdir/pkgconfig/sysout.pc"
  "$libdir/pkgconfig/sysout-after-libc.pc"
  "$libdir/pkgconfig/sysout-meson.pc"
  usr/share/doc/libsysout-dev/changelog.Debian.gz
  usr/share/doc/libsysout-dev/changelog.gz
  usr/share/doc/libsysout-dev/copyright
)
# Every public header, and every page, from the tree that was packaged.
while IFS= read -r header; do want_dev+=("usr/include/$header"); done < <(cd src/include && find . -name '*.h' | sed 's|^\./||')
for page in src/man/*.[1-9]*; do
  page=${page##*/} section=${page##*.}
  want_dev+=("usr/share/man/man${section:0:1}/$page.gz")
done
[ "${#want_dev[@]}" -gt 12 ] || fail "no header or no page found in src/include and src/man"
for f in "${want_dev[@]}"; do
  grep -qx "$f" files-libsysout-dev || fail "libsysout-dev lacks $f"
done
# No page may hide the C library's own strlen(3).
if grep -q 'man3/strlen\.3\.gz' files-libsysout-dev; then fail "the package has a strlen(3)"; fi
# The archive keeps its symbols, stripped of its debugging information.
library=tree-libsysout/$libdir/libsysout.so
exports=$(nm -D --defined-only "$library" | awk '{ print $3 }' | sort)
archive_exports=$(readelf -sW "tree-libsysout-dev/$libdir/libsysout.a" |
  awk '$5 == "GLOBAL" && $6 == "DEFAULT" && $7 != "UND" { print $8 }' | sort)
[ "$exports" = "$archive_exports" ] || fail "the archive defines $(echo $archive_exports), the library $(echo $exports)"
if readelf -SW "tree-libsysout-dev/$libdir/libsysout.a" | grep -q '\.debug_info'; then fail "the archive keeps its debugging information"; fi

# The debugging package: the library's information, by its build ID, with
# compressed sections, and nothing of it left in the library.
build_id=$(readelf -n "$library" | sed -n 's/.*Build ID: \([0-9a-f]*\)/\1/p')
[ -n "$build_id" ] || fail "the library has no build ID"
debug=usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug
[ "$(cat files-libsysout-dbgsym)" = "$debug
usr/share/doc/libsysout-dbgsym" ] || fail "libsysout-dbgsym holds: $(cat files-libsysout-dbgsym)"
sections=$(readelf -SW "tree-libsysout-dbgsym/$debug")
grep -E '\.debug_info +PROGBITS .* C ' <<<"$sections" >/dev/null || fail "the debugging sections are not compressed: $sections"
if readelf -SW "$library" | grep -q '\.debug_'; then fail "the library keeps its debugging information"; fi

# The runtime package's control files: the trigger, and a symbols file that
# lists exactly the library's exports, each from the first release of this
# minor version, and bounds the dependency below the next minor version.
[ "$(cat control-libsysout/triggers)" = "activate-noawait ldconfig" ] || fail "triggers: $(cat control-libsysout/triggers)"
symbols=control-libsysout/symbols
[ -f "$symbols" ] || fail "the runtime package has no symbols file"
IFS=. read -r major minor _ <<<"$version"
[ "$(head -1 "$symbols")" = "libsysout.so libsysout #MINVER#, libsysout (<< $major.$((minor + 1))~)" ] \
  || fail "symbols starts: $(head -1 "$symbols")"
listed=$(sed -n 's/^ \([^@]*\)@Base .*/\1/p' "$symbols" | sort)
[ "$exports" = "$listed" ] || fail "the symbols file lists $(echo $listed), the library exports $(echo $exports)"
[ "$(sed -n 's/^ [^@]*@Base //p' "$symbols" | sort -u)" = "$major.$minor.0" ] || fail "symbols dated $(sed -n 's/^ [^@]*@Base //p' "$symbols" | sort -u)"

# Under /usr the .pc files name /usr plainly.
for pc in sysout sysout-after-libc sysout-meson; do
  grep -x 'prefix=/usr' "tree-libsysout-dev/$libdir/pkgconfig/$pc.pc" >/dev/null || fail "$pc.pc does not name /usr"
done

if [ -n "$root" ]; then
  rm -rf "$root"
  mkdir -p "$root"
  if [ "$(id -u)" = 0 ]; then
    mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
    touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
    dpkg --root="$root" --log=/dev/null -i ./*.deb >dpkg.log 2>&1 || { cat dpkg.log; fail "dpkg -i"; }
    dpkg --root="$root" --audit >audit.log 2>&1 || { cat audit.log; fail "dpkg --audit"; }
  else
    for deb in ./*.deb; do dpkg-deb -x "$deb" "$root"; done
  fi
fi
echo "ok: libsysout, libsysout-dev and libsysout-dbgsym $changelog for $arch"
