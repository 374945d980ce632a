# What the ZIP for 64-bit Windows holds: both programs, README.TXT for
# sysops, the nightly event's batch file bulletin-event.cmd, the licence as
# LICENSE.TXT and the programs' own texts SETUP.TXT and BULLETIN.TXT, all
# text files with CR LF line ends (cmake/crlf.cmake). `cmake --install` puts them in one folder;
# scripts/release.sh makes the ZIP skarnvel-tools-VERSION-windows-x64.zip of
# it (one ZIP, the same bytes for every build of a commit).

install(TARGETS setup bulletin RUNTIME DESTINATION .)
include(${PROJECT_SOURCE_DIR}/cmake/crlf.cmake)
set(package ${CMAKE_BINARY_DIR}/package)
set(texts)

# README.TXT with @VARIABLES@ filled in; the batch file goes through the same
# step, as it always has. A batch file with LF line ends can make cmd miss
# its labels.
foreach(src packaging/windows/README.TXT packaging/examples/bulletin-event.cmd)
  get_filename_component(name ${src} NAME)
  configure_file(${PROJECT_SOURCE_DIR}/${src} ${package}/${name}.lf @ONLY)
  tools_crlf(${package}/${name}.lf ${package}/${name} "${name} with CR LF")
  list(APPEND texts ${package}/${name})
endforeach()

tools_crlf(${PROJECT_SOURCE_DIR}/LICENSE ${package}/LICENSE.TXT "Licence as LICENSE.TXT")
list(APPEND texts ${package}/LICENSE.TXT)

# SETUP.TXT and BULLETIN.TXT, the programs' own texts for Windows, with
# their exit statuses from the programs' tables (cmake/exit_statuses.cmake).
include(${PROJECT_SOURCE_DIR}/cmake/exit_statuses.cmake)
foreach(program setup bulletin)
  string(TOUPPER ${program} upper)
  set(table ${PROJECT_SOURCE_DIR}/${program}/exit_statuses.h)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
  tools_exit_statuses(${table} windows text EXIT_STATUSES)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/${upper}.TXT ${package}/${upper}.TXT.lf @ONLY)
  tools_crlf(${package}/${upper}.TXT.lf ${package}/${upper}.TXT "${upper}.TXT with CR LF")
  list(APPEND texts ${package}/${upper}.TXT)
endforeach()

add_custom_target(package_texts ALL DEPENDS ${texts})
install(FILES ${texts} DESTINATION .)
