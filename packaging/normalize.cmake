# Run by CPack after it has made the packages: makes its archives
# byte-reproducible (see normalize.py).
execute_process(
  COMMAND "${DERET_PYTHON}" "${DERET_SOURCE_DIR}/packaging/normalize.py" ${CPACK_PACKAGE_FILES}
  COMMAND_ERROR_IS_FATAL ANY)
