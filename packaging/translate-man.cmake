# Makes the Indonesian man page from the English one and po/id.po:
#
#     cmake -DSOURCE=dir -DOUTPUT=deret.id.1 -DVERSION=1.0.0 -P translate-man.cmake
#
# po4a keeps a translation only when every paragraph of the English page
# has a current one in po/id.po; a missing or fuzzy paragraph fails the
# build, so the Indonesian page never falls behind the English one.
set(translated "${OUTPUT}.in")
file(REMOVE "${translated}")
execute_process(
  COMMAND po4a-translate --format man --master "${SOURCE}/man/deret.1.in" --master-charset UTF-8
    --po "${SOURCE}/po/id.po" --localized "${translated}" --localized-charset UTF-8 --keep 100
  RESULT_VARIABLE failed OUTPUT_QUIET ERROR_VARIABLE said)
if(failed OR NOT EXISTS "${translated}")
  message(FATAL_ERROR "po/id.po does not translate every paragraph of man/deret.1.in (missing or fuzzy):\n"
    "${said}\nUpdate it: po4a-updatepo -f man -m man/deret.1.in -M UTF-8 -p po/id.po, "
    "then translate what it marks.")
endif()
set(PROJECT_VERSION "${VERSION}")
configure_file("${translated}" "${OUTPUT}" @ONLY)
file(REMOVE "${translated}")
