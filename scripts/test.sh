#!/usr/bin/env bash
# Builds and tests deret from scratch for each platform it ships for:
# natively (which also makes the tar.gz and the .deb), as the Windows exe
# under Wine (the zip), for 64-bit ARM Linux under qemu-aarch64 (its
# tar.gz and .deb), and as the web page, in Chromium, Firefox and under
# node's WASI; then the native suite again with warnings as errors
# under g++ and clang++, and under the sanitizers.  Installs what is missing
# first.  Each suite runs as many tests at once as the machine has cores
# (CTEST_PARALLEL_LEVEL, where it is set).
#
#     scripts/test.sh [--suites "PRESET..."]
#
# --suites runs only those presets' suites: each other download is still
# built and packed, untested, and the other checks are left out.
set -euo pipefail
cd "$(dirname "$0")/.."
downloads=(default win32 linux-arm64 web)
checks=(ci-gcc ci-clang asan)
suites=" ${downloads[*]} ${checks[*]} "
if [ "${1:-}" = --suites ]; then
  suites=" ${2:?--suites takes a list of presets} "
  for preset in $suites; do
    [[ " ${downloads[*]} ${checks[*]} " == *" $preset "* ]] ||
      { echo "test.sh: no suite $preset (${downloads[*]} ${checks[*]})" >&2; exit 2; }
  done
fi
scripts/install-deps.sh native win32 arm64 web lint
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
for preset in "${downloads[@]}" "${checks[@]}"; do
  if [[ $suites == *" $preset "* ]]; then
    cmake --workflow --preset "$preset" --fresh
  elif [[ " ${downloads[*]} " == *" $preset "* ]]; then
    cmake --preset "$preset" --fresh
    cmake --build --preset "$preset"
    cpack --preset "$preset"
  fi
done
