#!/usr/bin/env bash
# Builds and tests deret from scratch for each platform it ships for:
# natively (which also makes the tar.gz and the .deb), as the Windows exe
# under Wine (the zip), for 64-bit ARM Linux under qemu-aarch64 (its
# tar.gz and .deb), and as the web page, in Chromium, Firefox and under
# node's WASI; then the native suite again with warnings as errors
# under g++ and clang++, and under the sanitizers.  Installs what is missing
# first.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh native win32 arm64 web lint
for preset in default win32 linux-arm64 web ci-gcc ci-clang asan; do
  cmake --workflow --preset "$preset" --fresh
done
