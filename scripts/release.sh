#!/usr/bin/env bash
# Makes a release of the commit checked out, in dist/ at the top of the
# clone: every download built from clean build trees with every suite run
# (scripts/test.sh), the source archive, the SBOM and SHA256SUMS.
#
#     scripts/release.sh [--suites "PRESET..."]
#
# --suites is scripts/test.sh's: only those suites run (a release made
# again to be compared with one made with every suite).
#
# Every timestamp comes from SOURCE_DATE_EPOCH, the commit's date unless the
# caller sets it, so that two releases of one commit are byte-identical,
# whoever makes them, wherever, whenever.  dist/ is written elsewhere first
# and moved into place only once it is complete and checked.
set -euo pipefail
cd "$(dirname "$0")/.."

die() {
  echo "release.sh: $*" >&2
  exit 1
}

missing=()
for tool in git cmake python3 gzip sha256sum; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
[ ${#missing[@]} -eq 0 ] || die "missing tools: ${missing[*]}"
git rev-parse --verify --quiet HEAD >/dev/null || die "not in a clone with a commit"
[ -z "$(git status --porcelain)" ] ||
  die "the tree has uncommitted changes; a release is made of a commit: commit or stash them"

export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}"
version=$(sed -n 's/^  VERSION \([0-9][0-9.]*\)$/\1/p' CMakeLists.txt)
[ -n "$version" ] || die "no project version found in CMakeLists.txt"

rm -rf build/default build/linux-arm64 build/win32 build/web
scripts/test.sh "$@"

stage=build/release
rm -rf "$stage"
mkdir -p "$stage"
for file in build/default/deret-"$version"-linux-x86_64.tar.gz \
  build/default/deret_"$version"_amd64.deb \
  build/linux-arm64/deret-"$version"-linux-aarch64.tar.gz \
  build/linux-arm64/deret_"$version"_arm64.deb \
  build/win32/deret-"$version"-win32.zip \
  build/web/deret-"$version"-web.html \
  build/web/deret-"$version"-compiler.css \
  build/web/deret-"$version"-compiler-notices.txt; do
  [ -f "$file" ] || die "the build made no $file"
  cp "$file" "$stage/"
done
git -c tar.umask=0022 archive --format=tar --prefix="deret-$version/" HEAD |
  gzip -9n >"$stage/deret-$version.tar.gz"

x86=deret-$version-linux-x86_64
arm=deret-$version-linux-aarch64
python3 scripts/sbom.py "$version" "$stage" "deret-$version.tar.gz" \
  "$x86.tar.gz" "$x86/bin/deret" build/default/libraries.json \
  "deret_${version}_amd64.deb" usr/bin/deret build/default/libraries.json \
  "$arm.tar.gz" "$arm/bin/deret" build/linux-arm64/libraries.json \
  "deret_${version}_arm64.deb" usr/bin/deret build/linux-arm64/libraries.json \
  "deret-$version-win32.zip" "deret-$version-win32/deret.exe" build/win32/libraries.json \
  "deret-$version-web.html" deret.wasm build/web/libraries.json \
  --bundled "deret-$version-web.html" build/web/web-components.json \
  --beside "deret-$version-compiler.css" build/web/compiler-components.json \
  --beside "deret-$version-compiler-notices.txt" - \
  >"$stage/deret-$version.spdx.json"
(
  cd "$stage"
  export LC_ALL=C # the order of the files, whatever the caller's locale
  sha256sum -- * >../SHA256SUMS
  mv ../SHA256SUMS .
)
python3 tests/release.py "$stage" "$version"

chmod 755 "$stage"
rm -rf dist
mv "$stage" dist
echo "release.sh: dist/ holds deret $version:"
(cd dist && LC_ALL=C ls -l)
