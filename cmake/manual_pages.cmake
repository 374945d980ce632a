# The manual pages, the one rule for them: man/NAME.1.in configured as
# ${CMAKE_BINARY_DIR}/man/NAME.1 with the project's version and the date
# (the configure date, or SOURCE_DATE_EPOCH when it is set, for
# reproducible builds) and, at @EXIT_STATUSES@, the program's exit statuses
# from its table (cmake/exit_statuses.cmake). TOOLS_MAN_PAGES lists the
# pages made; install.cmake installs them compressed.
string(TIMESTAMP TOOLS_MAN_DATE "%Y-%m-%d" UTC)
set(TOOLS_MAN_VERSION ${PROJECT_VERSION})
set(TOOLS_MAN_PAGES)
include(${PROJECT_SOURCE_DIR}/cmake/exit_statuses.cmake)
foreach(program setup bulletin)
  set(page skarnvel-${program})
  set(table ${PROJECT_SOURCE_DIR}/${program}/exit_statuses.h)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
  tools_exit_statuses(${table} posix man EXIT_STATUSES)
  configure_file(${PROJECT_SOURCE_DIR}/man/${page}.1.in ${CMAKE_BINARY_DIR}/man/${page}.1 @ONLY)
  list(APPEND TOOLS_MAN_PAGES ${CMAKE_BINARY_DIR}/man/${page}.1)
endforeach()
