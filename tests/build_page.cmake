# Builds the page of another program into a build folder of its own, as
# the web build builds deret's, with the program alone changed:
#     cmake -DPROJECT=... -DSOURCE=program.cpp -DBINARY=folder -P build_page.cmake
# The folder is kept, so that a second run builds only what changed.
foreach(name IN ITEMS PROJECT SOURCE BINARY)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "build_page.cmake needs -D${name}=...")
  endif()
endforeach()
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${PROJECT}" -B "${BINARY}" -G Ninja -DBUILD_TESTING=OFF
    -DCMAKE_BUILD_TYPE=Release "-DDERET_MAIN=${SOURCE}" "--toolchain=${PROJECT}/cmake/wasm32-wasi.cmake"
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BINARY}" --target page COMMAND_ERROR_IS_FATAL ANY)
