# Run by CPack's External generator for the web build: the download is the
# staged page itself, named after the release.
set(page "${CPACK_TEMPORARY_DIRECTORY}/deret.html")
if(NOT EXISTS "${page}")
  message(FATAL_ERROR "CPack staged no deret.html in ${CPACK_TEMPORARY_DIRECTORY}")
endif()
set(out "${CPACK_TOPLEVEL_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.html")
file(COPY_FILE "${page}" "${out}")
set(CPACK_EXTERNAL_BUILT_PACKAGES "${out}")
