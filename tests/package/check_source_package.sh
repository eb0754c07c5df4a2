#!/usr/bin/env bash
# Builds the Debian source package as a packager does (dpkg-buildpackage -us -uc, from a
# clean copy of the source tree), checks it with lintian, runs its autopkgtest scripts on the
# unpacked binary packages, and builds it a second time in a folder of another name, with
# another time zone, locale, umask and fonts: the binary packages must be the same byte for
# byte.
# Usage: check_source_package.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The tree as a clean clone has it: the files git knows, with their changes not yet committed.
copy_tree() {
    mkdir -p "$1"
    git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
        (cd "$source_dir" && xargs -0 tar -cf - --no-recursion) | tar -xf - -C "$1"
}
jobs=$(nproc)

# The packages' times are the changelog's (SOURCE_DATE_EPOCH), which only lowers later times:
# a changelog dated in the future leaves each file the time it was built at.
changed=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Timestamp)
((changed <= $(date +%s))) || fail "debian/changelog is dated in the future: $(date -d "@$changed")"

copy_tree "$work/one/kelvane-sse"
echo "==> the first build, with its tests"
(cd "$work/one/kelvane-sse" &&
    DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc >"$work/one.log" 2>&1) ||
    { tail -50 "$work/one.log"; fail "dpkg-buildpackage"; }
grep -q '100% tests passed' "$work/one.log" || { tail -50 "$work/one.log"; fail "dh_auto_test"; }
grep -E 'tests passed|Total Test time' "$work/one.log"
changes=$(ls "$work"/one/kelvane-sse_*_amd64.changes)
echo "built: $(cd "$work/one" && ls ./*.deb ./*.dsc ./*.tar.* | tr '\n' ' ')"

# Debian's checks of everything an upload holds, the source and the binary packages: no tag
# at any level, but those the overrides explain.
lintian --fail-on none --pedantic -I -E --tag-display-limit 0 "$changes" >"$work/lintian.log" 2>&1 ||
    { cat "$work/lintian.log"; fail "lintian did not run"; }
grep -v 'running with root' "$work/lintian.log" || true
grep -q '^[EWIPXO]: ' "$work/lintian.log" && fail "lintian"
echo "lintian: clean"

deb=$(ls "$work"/one/kelvane-sse_*_amd64.deb)
cli_deb=$(ls "$work"/one/kelvane-sse-cli_*_amd64.deb)
[[ $(dpkg-deb -f "$cli_deb" Depends) != *qt* ]] || fail "the terminal tool depends on Qt"
[[ $(dpkg-deb -f "$deb" Recommends) == *qt6-translations-l10n* ]] || fail "Qt's own German words"
for package in "$deb" "$cli_deb"; do
    name=$(dpkg-deb -f "$package" Package)
    dpkg-deb -c "$package" | grep "usr/share/doc/$name/copyright$" >/dev/null ||
        fail "$name has no copyright file"
done

# The autopkgtest scripts, on the programs of the unpacked packages.
root=$work/root
dpkg-deb -x "$deb" "$root"
dpkg-deb -x "$cli_deb" "$root"
for test in terminal-tool window; do
    mkdir "$work/$test"
    AUTOPKGTEST_TMP=$work/$test PATH="$root/usr/bin:$PATH" \
        sh "$work/one/kelvane-sse/debian/tests/$test" >"$work/$test.log" 2>&1 ||
        { cat "$work/$test.log"; fail "autopkgtest $test"; }
    tail -1 "$work/$test.log"
done

# The second build sees other fonts than the first: fontconfig's fonts there are Liberation
# alone, so that its default faces (sans, monospace) are others than the machine's.
[[ -d /usr/share/fonts/truetype/liberation ]] || fail "no Liberation fonts (fonts-liberation)"
cat >"$work/other-fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/liberation</dir>
  <cachedir>$work/other-fonts-cache</cachedir>
  <include ignore_missing="yes">/etc/fonts/conf.d</include>
</fontconfig>
EOF
copy_tree "$work/another/folder-of-another-name"
echo "==> the second build, elsewhere, with other fonts, without its tests"
(cd "$work/another/folder-of-another-name" && umask 0002 &&
    FONTCONFIG_FILE=$work/other-fonts.conf \
    TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 DEB_BUILD_OPTIONS="parallel=$jobs nocheck" \
        dpkg-buildpackage -us -uc >"$work/another.log" 2>&1) ||
    { tail -50 "$work/another.log"; fail "the second dpkg-buildpackage"; }
for package in "$work"/one/*.deb; do
    name=$(basename "$package")
    cmp "$package" "$work/another/$name" ||
        fail "$name differs between the two builds"
done
echo "reproducible: $(cd "$work/one" && ls ./*.deb | wc -l) binary packages the same byte for byte"
