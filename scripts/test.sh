#!/usr/bin/env bash
# Builds and tests deret twice from scratch: natively, and as the Windows
# exe under Wine (which also makes the zip).  Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh native win32
cmake --workflow --preset default --fresh
cmake --workflow --preset win32 --fresh
