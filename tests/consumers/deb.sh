#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the packages of a build with cpack and checks the Debian packages as
# dpkg sees them: names, fields, the split of the files, the control files
# of the runtime package; then installs them into ROOT, with dpkg --root
# when run as root (which also checks their dependencies), otherwise by
# unpacking them. The consumers are then built against ROOT/usr.
# usage: deb.sh CPACK CPACK_CONFIG WORKDIR ROOT VERSION LIBDIR WITH_ARCHIVE LIBRARY INCLUDE_DIR MAN_DIR
# LIBDIR: the packages' library folder, relative to /usr; LIBRARY: the
# library as built, which has debugging information for -dbgsym or not;
# INCLUDE_DIR: the public headers; MAN_DIR: the pages as built.
set -euo pipefail
cpack=$1 config=$2 work=$3 root=$4 version=$5 libdir=$6 with_archive=$7 library=$8 include=$9 man=${10}
rm -rf "$work" "$root"
mkdir -p "$work"

fail() { echo "FAIL: $*" >&2; exit 1; }

"$cpack" --config "$config" -B "$work" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
ls "$work"/sysout-"$version"-*.tar.gz >/dev/null 2>&1 || fail "no .tar.gz: $(ls "$work")"
runtime=("$work"/libsysout_"$version"_*.deb)
[ -f "${runtime[0]}" ] || fail "no runtime package: $(ls "$work")"
arch=$(dpkg-deb -f "${runtime[0]}" Architecture)
packages=(libsysout libsysout-dev)
if readelf -S "$library" | grep '\.debug_info' >/dev/null; then packages+=(libsysout-dbgsym); fi
for p in "${packages[@]}"; do
  suffix=deb
  [ "$p" = libsysout-dbgsym ] && suffix=ddeb
  deb="$work/${p}_${version}_${arch}.$suffix"
  [ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$work")"
  [ "$(dpkg-deb -f "$deb" Package Version Multi-Arch)" = "Package: $p
Version: $version
Multi-Arch: same" ] || fail "$p: $(dpkg-deb -f "$deb")"
  case $p in
    libsysout) [ -z "$(dpkg-deb -f "$deb" Depends)" ] || fail "$p depends on $(dpkg-deb -f "$deb" Depends)" ;;
    *) [ "$(dpkg-deb -f "$deb" Depends)" = "libsysout (= $version)" ] || fail "$p depends on $(dpkg-deb -f "$deb" Depends)" ;;
  esac
  # dpkg runs no script of these packages: the trigger rebuilds the cache.
  dpkg-deb -e "$deb" "$work/control-$p"
  for script in preinst postinst prerm postrm; do
    [ ! -e "$work/control-$p/$script" ] || fail "$p has a $script"
  done
  dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./||' | grep -v -e '/$' -e '^$' | sort >"$work/files-$p"
done
if [ "${#packages[@]}" = 2 ] && ls "$work"/*.ddeb >/dev/null 2>&1; then fail "a -dbgsym package from a build without debugging information"; fi

# Each file in one package, the library alone (beside its documentation) in
# the runtime package.
[ -z "$(cat "$work"/files-* | sort | uniq -d)" ] || fail "in two packages: $(cat "$work"/files-* | sort | uniq -d)"
want_runtime="usr/$libdir/libsysout.so
usr/share/doc/libsysout/changelog.gz
usr/share/doc/libsysout/copyright
usr/share/lintian/overrides/libsysout"
[ "$(cat "$work/files-libsysout")" = "$want_runtime" ] || fail "the runtime package holds: $(cat "$work/files-libsysout")"
want_dev=(
  "usr/$libdir/cmake/sysout/sysoutConfig.cmake"
  "usr/$libdir/cmake/sysout/sysoutConfigVersion.cmake"
  "usr/$libdir/cmake/sysout/sysoutTargets.cmake"
  "usr/$libdir/pkgconfig/sysout.pc"
  "usr/$libdir/pkgconfig/sysout-after-libc.pc"
  usr/share/doc/libsysout-dev/copyright
  usr/share/doc/libsysout-dev/changelog.gz
)
# Every public header, and every page.
while IFS= read -r header; do want_dev+=("usr/include/$header"); done < <(cd "$include" && find . -name '*.h' | sed 's|^\./||')
while IFS= read -r page; do want_dev+=("usr/share/$page"); done < <(cd "$man/.." && find man/man* -name '*.gz')
[ "${#want_dev[@]}" -gt 9 ] || fail "no header or no page found in $include and $man"
[ "$with_archive" = 1 ] && want_dev+=("usr/$libdir/libsysout.a")
for f in "${want_dev[@]}"; do
  grep -qx "$f" "$work/files-libsysout-dev" || fail "libsysout-dev lacks $f"
done
# No page may hide the C library's own strlen(3).
if grep -q 'man3/strlen\.3\.gz' "$work/files-libsysout-dev"; then fail "the package has a strlen(3)"; fi

# The runtime package's control files: the trigger, and a symbols file that
# lists exactly the library's exports.
[ "$(cat "$work/control-libsysout/triggers")" = "activate-noawait ldconfig" ] || fail "triggers: $(cat "$work/control-libsysout/triggers")"
symbols=$work/control-libsysout/symbols
[ "$(head -1 "$symbols")" = "libsysout.so libsysout #MINVER#" ] || fail "symbols starts: $(head -1 "$symbols")"
dpkg-deb -x "${runtime[0]}" "$work/runtime"
exports=$(nm -D --defined-only "$work/runtime/usr/$libdir/libsysout.so" | awk '{ print $3 }' | sort)
listed=$(sed -n 's/^ \([^@]*\)@Base .*/\1/p' "$symbols" | sort)
[ "$exports" = "$listed" ] || fail "the symbols file lists $(echo $listed), the library exports $(echo $exports)"

# Under /usr the .pc files name /usr plainly.
for pc in sysout sysout-after-libc; do
  dpkg-deb --fsys-tarfile "$work/libsysout-dev_${version}_${arch}.deb" \
    | tar -xOf - "./usr/$libdir/pkgconfig/$pc.pc" | grep -x 'prefix=/usr' >/dev/null || fail "$pc.pc does not name /usr"
done

# The changelog's newest entry is this version's.
changelog=$(gzip -dc "$work/runtime/usr/share/doc/libsysout/changelog.gz" | dpkg-parsechangelog -l - -S Version)
[ "$changelog" = "$version" ] || fail "the changelog's newest entry is $changelog, not $version"

mkdir -p "$root"
if [ "$(id -u)" = 0 ]; then
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
  touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
  dpkg --root="$root" --log=/dev/null -i "$work"/*.deb >"$work/dpkg.log" 2>&1 \
    || { cat "$work/dpkg.log"; fail "dpkg -i"; }
  dpkg --root="$root" --audit >"$work/audit.log" 2>&1 || { cat "$work/audit.log"; fail "dpkg --audit"; }
else
  for deb in "$work"/*.deb; do dpkg-deb -x "$deb" "$root"; done
fi
echo "ok: ${packages[*]} for $arch"
