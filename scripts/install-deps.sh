#!/usr/bin/env bash
# Installs, with apt-get, what building and testing deret needs and this
# machine lacks.  Takes the groups to check: native (build and test on
# Linux), win32 (cross-build the Windows exe and run it under Wine, in
# 64-bit and 32-bit prefixes and on a virtual display), arm64
# (cross-build for 64-bit ARM Linux and run it under qemu-aarch64), web
# (WebAssembly and the page, tested under node and in Chromium and Firefox,
# its steps through main against gdb's;
# it also installs the page's npm packages into web/node_modules, as
# web/package-lock.json pins them, and the compilers with which the page's
# source is built as the page tells), lint (clang++, clang-tidy, cppcheck).
# Fails, naming the packages, where they cannot be installed.
set -euo pipefail

missing=()
npm_ci=no
need() { # package, then the test that tells it is here
  local package=$1
  shift
  "$@" >/dev/null 2>&1 || missing+=("$package")
}

for group in "$@"; do
  case $group in
    native)
      need cmake command -v cmake
      need ninja-build command -v ninja
      need g++ command -v g++
      need python3 command -v python3
      need gcc command -v gcc
      need man-db command -v man
      need locales test -f /usr/share/i18n/locales/id_ID # the man page test's Indonesian locale
      need lintian command -v lintian
      need po4a command -v po4a
      ;;
    win32)
      need g++-mingw-w64-i686 command -v i686-w64-mingw32-g++
      need wine command -v wine
      need wine32:i386 test -x /usr/lib/wine/wine
      need wine64 test -x /usr/lib/wine/wine64
      need python3-pefile /usr/bin/python3 -c "import pefile"
      need xvfb command -v Xvfb
      need xdotool command -v xdotool
      need imagemagick command -v import
      ;;
    arm64)
      need g++-aarch64-linux-gnu command -v aarch64-linux-gnu-g++
      need qemu-user command -v qemu-aarch64
      need po4a command -v po4a
      ;;
    web)
      need clang command -v clang++
      need lld command -v wasm-ld
      need wasi-libc test -f /usr/lib/wasm32-wasi/libc.a
      need libc++-dev-wasm32 test -f /usr/lib/wasm32-wasi/libc++.a
      need libclang-rt-dev-wasm32 sh -c 'ls /usr/lib/llvm-*/lib/clang/*/lib/wasi/libclang_rt.builtins-wasm32.a'
      need binaryen command -v wasm-opt
      need zopfli command -v zopfli # what the page's module and later part are compressed with
      need llvm-14 command -v llvm-dwarfdump-14 # what web.dwarf-reference checks dwarf.js against
      need gdb command -v gdb # the trace of main the module's is checked against
      need nodejs command -v node
      need npm command -v npm
      need chromium command -v chromium
      need firefox-esr command -v firefox-esr
      # the page's source, built as the page tells: g++, clang++, MinGW-w64
      need g++ command -v g++
      need g++-mingw-w64-i686 command -v i686-w64-mingw32-g++
      npm_ci=yes
      ;;
    lint)
      need clang command -v clang++
      need clang-tidy command -v clang-tidy
      need cppcheck command -v cppcheck
      need po4a command -v po4a
      ;;
    *)
      echo "install-deps.sh: unknown group '$group' (native, win32, arm64, web, lint)" >&2
      exit 2
      ;;
  esac
done

# The page's npm packages, exactly as the lock file pins them, as whoever
# builds it; no package runs a script of its own as it installs.
web_packages() {
  [ $npm_ci = yes ] || return 0
  local web
  web=$(cd "$(dirname "$0")/../web" && pwd)
  if [ ! -f "$web/node_modules/.package-lock.json" ] ||
    [ "$web/package-lock.json" -nt "$web/node_modules/.package-lock.json" ]; then
    echo "install-deps.sh: npm ci in web/"
    (cd "$web" && npm ci --ignore-scripts --no-audit --no-fund) ||
      { echo "install-deps.sh: npm ci failed in web/" >&2; exit 1; }
  fi
}

if [ ${#missing[@]} -eq 0 ]; then
  web_packages
  exit 0
fi

echo "install-deps.sh: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "install-deps.sh: need root or sudo to install: ${missing[*]}" >&2
  exit 1
fi
if ! command -v apt-get >/dev/null 2>&1; then
  echo "install-deps.sh: no apt-get here; install these yourself: ${missing[*]}" >&2
  exit 1
fi

if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${as_root[@]}" dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update
if ! "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"; then
  echo "install-deps.sh: could not install: ${missing[*]}" >&2
  exit 1
fi
web_packages
