# Builds the exe again in another folder and fails unless the two are
# byte-identical.  Usage: cmake -DSOURCE=... -DBUILD=... -DEXE=... -P this file
file(REMOVE_RECURSE "${BUILD}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${BUILD}" --preset win32 -DBUILD_TESTING=OFF
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BUILD}" COMMAND_ERROR_IS_FATAL ANY)
get_filename_component(name "${EXE}" NAME)
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E compare_files "${EXE}" "${BUILD}/${name}"
  RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "${EXE} and ${BUILD}/${name} differ: the build is not reproducible")
endif()
message(STATUS "${name} built twice, byte-identical")
