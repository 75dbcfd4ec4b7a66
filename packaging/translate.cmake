# Makes the Indonesian man page and README from the English ones and
# po/id.po, with po4a and po/po4a.cfg:
#
#     cmake -DSOURCE=dir -DVERSION=1.0.0 -P translate.cmake
#
# in the build folder, which then holds man/deret.id.1 and README.id.md.
# po4a keeps a translation only when every paragraph of its master has a
# current one in po/id.po; a missing or fuzzy paragraph fails the build, so
# neither translation ever falls behind the English.  (--force, or po4a
# would take the committed README.id.md for its output, find it newer than
# its sources, and write nothing.)
set(outputs man/deret.id.1.in README.id.md)
file(REMOVE ${outputs})
file(MAKE_DIRECTORY man)
# po4a checks the PO file with msgfmt through a shell, its path unquoted: a
# source folder with a space in its name cut it ("Tugas Kuliah/"), and one
# with a quote or a $ would have run something else.  po4a looks for its
# inputs in --destdir first, so it reads a copy here, by a path that holds
# nothing of the folders' names.
file(COPY "${SOURCE}/po/id.po" DESTINATION po)
execute_process(
  COMMAND po4a --force --no-update --srcdir "${SOURCE}" --destdir . "${SOURCE}/po/po4a.cfg"
  RESULT_VARIABLE failed OUTPUT_VARIABLE said ERROR_VARIABLE said)
file(REMOVE_RECURSE po)
if(failed)
  message(FATAL_ERROR "po4a failed (${failed}):\n${said}")
endif()
# Otherwise po4a only says that it discarded a translation, and writes none.
foreach(output IN LISTS outputs)
  if(NOT EXISTS "${output}")
    message(FATAL_ERROR "po/id.po does not translate every paragraph of the English "
      "(missing or fuzzy):\n${said}\nUpdate it from the top of the source with "
      "po4a --no-translations po/po4a.cfg, then translate what it marks.")
  endif()
endforeach()
set(PROJECT_VERSION "${VERSION}")
configure_file(man/deret.id.1.in man/deret.id.1 @ONLY)
file(REMOVE man/deret.id.1.in)
