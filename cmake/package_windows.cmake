# What the ZIP for 64-bit Windows holds: both programs, README.TXT for
# sysops, the nightly event's batch file bulletin-event.cmd, the licence as
# LICENSE.TXT and the manual pages as text, all text files with CR LF line
# ends (cmake/crlf.cmake). `cmake --install` puts them in one folder;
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

# The manual pages (cmake/manual_pages.cmake) rendered as plain text (no
# overstriking), when groff is there to render them.
find_program(TOOLS_GROFF groff)
if(TOOLS_GROFF)
  foreach(page ${TOOLS_MAN_PAGES})
    get_filename_component(name ${page} NAME_WE)  # skarnvel-setup
    string(REPLACE "skarnvel-" "" program ${name})
    string(TOUPPER ${program} upper)
    set(text ${package}/${upper}.TXT)
    add_custom_command(
      OUTPUT ${text}.lf
      COMMAND ${TOOLS_GROFF} -man -Tascii -P-c -P-b -P-u ${page} > ${text}.lf
      DEPENDS ${page}
      COMMENT "Manual page of ${program} as text"
      VERBATIM)
    tools_crlf(${text}.lf ${text} "${upper}.TXT with CR LF")
    list(APPEND texts ${text})
  endforeach()
else()
  message(WARNING "groff not found: the Windows package has no manual text")
endif()

add_custom_target(package_texts ALL DEPENDS ${texts})
install(FILES ${texts} DESTINATION .)
