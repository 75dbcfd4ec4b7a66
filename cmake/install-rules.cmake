include(GNUInstallDirs)

if(WIN32)
  # The Windows download is a zip: the exe and the README at its top.
  install(TARGETS deret RUNTIME DESTINATION .)
  install(FILES README.md DESTINATION .)
else()
  install(TARGETS deret RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
endif()

set(CPACK_PACKAGE_NAME deret)
set(CPACK_PACKAGE_VENDOR deret)
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
include(CPack)
