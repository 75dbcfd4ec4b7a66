# Cross-builds deret for 64-bit ARM Linux with Debian's aarch64 compilers.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# The built program runs here under user-mode emulation, tests included.
find_program(DERET_QEMU NAMES qemu-aarch64 qemu-aarch64-static)
if(DERET_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${DERET_QEMU}")
endif()
