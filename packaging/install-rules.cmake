# What `cmake --install` puts where, and the downloads CPack makes of it.
#
# Three components: Runtime (the program, its guides and, where libraries
# are linked in, their notices), Archive (what only the tar.gz and zip hold)
# and Debian (what only the .deb holds).  `cmake --install` installs
# Runtime and Archive (Debian's are excluded from it);
# packaging/cpack-options.cmake.in picks the components for each package.
include(GNUInstallDirs)
find_package(Python3 3.9 REQUIRED COMPONENTS Interpreter)

# Directories are created with these modes whatever the umask, so that a
# package's bytes do not depend on who builds it.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME Runtime)

if(WIN32)
  set(bin_dir .)
  set(doc_dir .)
else()
  set(bin_dir "${CMAKE_INSTALL_BINDIR}")
  set(doc_dir "${CMAKE_INSTALL_DOCDIR}")
endif()
if(DERET_WEB)
  # The web download is the page alone: it carries the module and notices.
  install(FILES "${PROJECT_BINARY_DIR}/deret.html" DESTINATION . COMPONENT Runtime)
else()
  install(TARGETS deret RUNTIME DESTINATION "${bin_dir}" COMPONENT Runtime)
endif()

# The user's guide, in English (the master) and Indonesian (README.id.md,
# which po4a writes from po/id.po; the build checks it, below and in the
# tests): as Markdown on Linux, and for Windows as plain text that Notepad
# opens with a double-click.
if(WIN32)
  set(guides "${PROJECT_BINARY_DIR}/README.txt" "${PROJECT_BINARY_DIR}/BACA-SAYA.txt")
  add_custom_command(OUTPUT ${guides}
    COMMAND "${Python3_EXECUTABLE}" "${PROJECT_SOURCE_DIR}/packaging/text_guide.py"
      "${PROJECT_SOURCE_DIR}/README.md" README.txt
    COMMAND "${Python3_EXECUTABLE}" "${PROJECT_SOURCE_DIR}/packaging/text_guide.py"
      "${PROJECT_SOURCE_DIR}/README.id.md" BACA-SAYA.txt
    DEPENDS README.md README.id.md packaging/text_guide.py
    WORKING_DIRECTORY "${PROJECT_BINARY_DIR}"
    VERBATIM)
  add_custom_target(guides ALL DEPENDS ${guides})
  install(FILES ${guides} DESTINATION . COMPONENT Runtime)
elseif(NOT DERET_WEB)
  install(FILES README.md README.id.md DESTINATION "${doc_dir}" COMPONENT Runtime)
  # The pictures the guides show, where their relative links find them.
  install(FILES screenshots/stepping.png screenshots/stepping.id.png screenshots/editing.png screenshots/editing.id.png
    DESTINATION "${doc_dir}/screenshots" COMPONENT Runtime)
endif()

if(DERET_STATIC_RUNTIME)
  # The libraries linked into the program, read from the linker's map and
  # looked up in the Debian packages they came from: NOTICES.txt for people
  # (CR LF for Windows), libraries.json for the release's SBOM, and the
  # .deb's copyright file.
  find_program(DERET_DPKG_QUERY dpkg-query)
  if(NOT DERET_DPKG_QUERY)
    message(FATAL_ERROR "The downloads name each library linked into deret by its Debian "
      "package, which needs dpkg-query; elsewhere configure with -DDERET_STATIC_RUNTIME=OFF")
  endif()
  set(notices_options)
  set(notices_outputs NOTICES.txt libraries.json)
  if(WIN32)
    list(APPEND notices_options --crlf)
  else()
    list(APPEND notices_options --copyright debian/copyright)
    list(APPEND notices_outputs debian/copyright)
  endif()
  list(TRANSFORM notices_outputs PREPEND "${PROJECT_BINARY_DIR}/")
  string(TOLOWER "linux-${CMAKE_SYSTEM_PROCESSOR}" notices_target)
  if(WIN32)
    set(notices_target win32)
  elseif(DERET_WEB)
    set(notices_target web)
  endif()
  string(TIMESTAMP year "%Y" UTC)  # from SOURCE_DATE_EPOCH where it is set
  add_custom_command(OUTPUT ${notices_outputs}
    COMMAND "${CMAKE_COMMAND}" -E make_directory debian
    COMMAND "${Python3_EXECUTABLE}" "${PROJECT_SOURCE_DIR}/packaging/notices.py"
      --map "${DERET_LINK_MAP}" --version "${PROJECT_VERSION}" --target "${notices_target}"
      --year "${year}" --notices NOTICES.txt --json libraries.json ${notices_options}
    DEPENDS deret "${PROJECT_SOURCE_DIR}/packaging/notices.py"
    WORKING_DIRECTORY "${PROJECT_BINARY_DIR}"
    COMMENT "Listing the libraries linked into deret and their licences"
    VERBATIM)
  add_custom_target(notices ALL DEPENDS ${notices_outputs})
  if(NOT DERET_WEB)
    install(FILES "${PROJECT_BINARY_DIR}/NOTICES.txt" DESTINATION "${doc_dir}" COMPONENT Runtime)
  endif()
endif()

if(DERET_WEB)
  # deret-VERSION-web.html, a copy of the page under the release's name.
  set(CPACK_GENERATOR External)
  set(CPACK_EXTERNAL_ENABLE_STAGING ON)
  set(CPACK_EXTERNAL_PACKAGE_SCRIPT "${PROJECT_SOURCE_DIR}/packaging/web-page.cmake")
  set(CPACK_SYSTEM_NAME web)
elseif(WIN32)
  # The Windows download is a zip: the exe, both guides and the notices at
  # its top.
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win32)
else()
  # The Linux download is a tar.gz with the usual tree below one top
  # folder, and a .deb; only the .deb's man page is compressed.
  # The man page is in English and in Indonesian, translated by po4a with
  # po/id.po (packaging/translate.cmake), which also writes README.id.md
  # into the build folder: a paragraph without a current translation fails
  # the build here, and a README.id.md that is not what po4a writes fails
  # the test docs.translated.
  configure_file(man/deret.1.in man/deret.1 @ONLY)
  add_custom_command(OUTPUT man/deret.id.1 README.id.md
    COMMAND "${CMAKE_COMMAND}" "-DSOURCE=${PROJECT_SOURCE_DIR}"
      "-DVERSION=${PROJECT_VERSION}" -P "${PROJECT_SOURCE_DIR}/packaging/translate.cmake"
    DEPENDS man/deret.1.in README.md po/id.po po/po4a.cfg packaging/translate.cmake
    WORKING_DIRECTORY "${PROJECT_BINARY_DIR}"
    VERBATIM)
  install(FILES "${PROJECT_BINARY_DIR}/man/deret.1"
    DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT Archive)
  install(FILES "${PROJECT_BINARY_DIR}/man/deret.id.1" RENAME deret.1
    DESTINATION "${CMAKE_INSTALL_MANDIR}/id/man1" COMPONENT Archive)
  add_custom_command(OUTPUT debian/deret.1.gz debian/deret.id.1.gz debian/changelog.gz
    COMMAND "${Python3_EXECUTABLE}" "${PROJECT_SOURCE_DIR}/packaging/gzip_n.py"
      man/deret.1 debian/deret.1.gz man/deret.id.1 debian/deret.id.1.gz
      "${PROJECT_SOURCE_DIR}/packaging/changelog" debian/changelog.gz
    DEPENDS "${PROJECT_BINARY_DIR}/man/deret.1" "${PROJECT_BINARY_DIR}/man/deret.id.1"
      "${PROJECT_SOURCE_DIR}/packaging/changelog" "${PROJECT_SOURCE_DIR}/packaging/gzip_n.py"
    WORKING_DIRECTORY "${PROJECT_BINARY_DIR}"
    VERBATIM)
  add_custom_target(debian-docs ALL
    DEPENDS "${PROJECT_BINARY_DIR}/debian/deret.1.gz" "${PROJECT_BINARY_DIR}/debian/deret.id.1.gz"
      "${PROJECT_BINARY_DIR}/debian/changelog.gz")
  install(FILES "${PROJECT_BINARY_DIR}/debian/deret.1.gz"
    DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT Debian EXCLUDE_FROM_ALL)
  install(FILES "${PROJECT_BINARY_DIR}/debian/deret.id.1.gz" RENAME deret.1.gz
    DESTINATION "${CMAKE_INSTALL_MANDIR}/id/man1" COMPONENT Debian EXCLUDE_FROM_ALL)
  install(FILES "${PROJECT_BINARY_DIR}/debian/changelog.gz"
    DESTINATION "${CMAKE_INSTALL_DOCDIR}" COMPONENT Debian EXCLUDE_FROM_ALL)
  if(DERET_STATIC_RUNTIME)
    install(FILES "${PROJECT_BINARY_DIR}/debian/copyright"
      DESTINATION "${CMAKE_INSTALL_DOCDIR}" COMPONENT Debian EXCLUDE_FROM_ALL)
  endif()
  install(FILES packaging/lintian-overrides RENAME deret
    DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides" COMPONENT Debian EXCLUDE_FROM_ALL)
  set(CPACK_GENERATOR TGZ DEB)
  string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" CPACK_SYSTEM_NAME)
endif()

set(CPACK_PACKAGE_NAME deret)
set(CPACK_PACKAGE_VENDOR deret)
# The Linux program is stripped as it is packed.  The exe is linked
# stripped already, and stripping it again would stamp its header with a
# time: the zip holds the very exe that the tests ran.
if(NOT WIN32 AND NOT DERET_WEB)
  set(CPACK_STRIP_FILES ON)
endif()
set(DERET_PACKAGE_CONTACT "deret developers <deret@example.org>" CACHE STRING
  "The .deb's maintainer, a name and an address")
set(CPACK_PACKAGE_CONTACT "${DERET_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "running sums of 0 to 9, computed by two kinds of loop")
# The long description: CPack indents its lines, but does not wrap them.
string(JOIN "\n" CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "deret is a small console program with Indonesian texts. It prints a title"
  "and a rule, then the running sums of the integers 0 to 9 twice: once as"
  "computed by a loop tested after its body, once by a counted loop. Then it"
  "waits for one character on standard input (at a terminal: until Enter is"
  "pressed) and exits with status 0. It takes no options and reads no files.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The .deb is for the processor built for, not the one building it.
set(deb_architectures x86_64 amd64 aarch64 arm64 i686 i386)
list(FIND deb_architectures "${CMAKE_SYSTEM_PROCESSOR}" at)
if(at GREATER_EQUAL 0)
  math(EXPR at "${at} + 1")
  list(GET deb_architectures ${at} CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
endif()
configure_file(packaging/cpack-options.cmake.in cpack-options.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_BINARY_DIR}/cpack-options.cmake")
include(CPack)
