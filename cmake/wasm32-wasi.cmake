# Builds deret as a WebAssembly command module (wasm32-wasi) with Debian's
# clang, wasi-libc and libc++ for wasm32.  CMake 3.25 knows no WASI
# platform: the module is built as for a generic system.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)

set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# wasi-libc's headers and libraries are in /usr/include/wasm32-wasi and
# /usr/lib/wasm32-wasi, where clang looks under this sysroot.
set(CMAKE_SYSROOT /usr)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# clang runs binaryen's wasm-opt on its own output whenever the link line
# has an -O option and wasm-opt is on PATH, and that strips the function
# names that the build's own wasm-opt step needs.  So the link line carries
# no compile flags.
set(CMAKE_CXX_LINK_EXECUTABLE "<CMAKE_CXX_COMPILER> --target=${CMAKE_CXX_COMPILER_TARGET} \
--sysroot=${CMAKE_SYSROOT} <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")

# The module runs here as a command line program under node's WASI.
find_program(DERET_NODE NAMES node nodejs)
if(DERET_NODE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${DERET_NODE}" --no-warnings
    "${CMAKE_CURRENT_LIST_DIR}/../web/tools/wasi-run.mjs")
endif()
