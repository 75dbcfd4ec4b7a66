#!/usr/bin/env bash
# Builds and tests deret from scratch for each platform it ships for:
# natively (which also makes the tar.gz), as the Windows exe under Wine (the
# zip), and for 64-bit ARM Linux under qemu-aarch64 (its tar.gz).  Installs
# what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh native win32 arm64
cmake --workflow --preset default --fresh
cmake --workflow --preset win32 --fresh
cmake --workflow --preset linux-arm64 --fresh
