# The manual pages, the one rule for them: man/NAME.1.in configured as
# ${CMAKE_BINARY_DIR}/man/NAME.1 with the project's version and the date
# (the configure date, or SOURCE_DATE_EPOCH when it is set, for
# reproducible builds). TOOLS_MAN_PAGES lists the pages made; install.cmake
# installs them compressed, package_windows.cmake as text.
string(TIMESTAMP TOOLS_MAN_DATE "%Y-%m-%d" UTC)
set(TOOLS_MAN_VERSION ${PROJECT_VERSION})
set(TOOLS_MAN_PAGES)
foreach(page skarnvel-setup skarnvel-bulletin)
  configure_file(${PROJECT_SOURCE_DIR}/man/${page}.1.in ${CMAKE_BINARY_DIR}/man/${page}.1 @ONLY)
  list(APPEND TOOLS_MAN_PAGES ${CMAKE_BINARY_DIR}/man/${page}.1)
endforeach()
