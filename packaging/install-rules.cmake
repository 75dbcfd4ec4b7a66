# What `cmake --install` puts where, and the download that CPack makes of it.
include(GNUInstallDirs)

if(WIN32)
  # The Windows download is a zip: the exe and the README at its top.
  install(TARGETS deret RUNTIME DESTINATION .)
  install(FILES README.md DESTINATION .)
  set(CPACK_GENERATOR ZIP)
else()
  # The Linux download is a tar.gz with the usual tree below one top folder.
  configure_file(man/deret.1.in man/deret.1 @ONLY)
  install(TARGETS deret RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
  install(FILES "${PROJECT_BINARY_DIR}/man/deret.1" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
  install(FILES README.md DESTINATION "${CMAKE_INSTALL_DOCDIR}")
  set(CPACK_GENERATOR TGZ)
  string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" CPACK_SYSTEM_NAME)
endif()

set(CPACK_PACKAGE_NAME deret)
set(CPACK_PACKAGE_VENDOR deret)
set(CPACK_STRIP_FILES ON)
include(CPack)
