# What the ZIP for 64-bit Windows holds: both programs, README.TXT for
# sysops, the nightly event's batch file bulletin-event.cmd, the licence as
# LICENSE.TXT and the manual pages as text, all text files with CR LF line
# ends. `cmake --install` puts them in one folder; scripts/release.sh makes
# the ZIP skarnvel-tools-VERSION-windows-x64.zip of it (one ZIP, the same
# bytes for every build of a commit).

install(TARGETS setup bulletin RUNTIME DESTINATION .)

# Writes the text file src (LF line ends, @VARIABLES@ filled in) as dst with
# CR LF line ends.
function(tools_crlf_text src dst)
  configure_file(${src} ${dst}.lf @ONLY)
  file(READ ${dst}.lf text)
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${dst} "${text}")
endfunction()

tools_crlf_text(${PROJECT_SOURCE_DIR}/packaging/windows/README.TXT ${CMAKE_BINARY_DIR}/package/README.TXT)
install(FILES ${CMAKE_BINARY_DIR}/package/README.TXT DESTINATION .)

# A batch file with LF line ends can make cmd miss its labels.
tools_crlf_text(${PROJECT_SOURCE_DIR}/packaging/examples/bulletin-event.cmd
                ${CMAKE_BINARY_DIR}/package/bulletin-event.cmd)
install(FILES ${CMAKE_BINARY_DIR}/package/bulletin-event.cmd DESTINATION .)

set(license_text ${CMAKE_BINARY_DIR}/package/LICENSE.TXT)
add_custom_command(
  OUTPUT ${license_text}
  COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/LICENSE -DOUT=${license_text} -P ${PROJECT_SOURCE_DIR}/cmake/crlf.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/cmake/crlf.cmake
  COMMENT "Licence as LICENSE.TXT"
  VERBATIM)
add_custom_target(license_text ALL DEPENDS ${license_text})
install(FILES ${license_text} DESTINATION .)

# The manual pages rendered as plain text (no overstriking), when groff is
# there to render them.
string(TIMESTAMP TOOLS_MAN_DATE "%Y-%m-%d" UTC)
set(TOOLS_MAN_VERSION ${PROJECT_VERSION})
find_program(TOOLS_GROFF groff)
if(TOOLS_GROFF)
  foreach(program setup bulletin)
    string(TOUPPER ${program} upper)
    set(page ${CMAKE_BINARY_DIR}/man/skarnvel-${program}.1)
    configure_file(${PROJECT_SOURCE_DIR}/man/skarnvel-${program}.1.in ${page} @ONLY)
    set(text ${CMAKE_BINARY_DIR}/package/${upper}.TXT)
    add_custom_command(
      OUTPUT ${text}
      COMMAND ${TOOLS_GROFF} -man -Tascii -P-c -P-b -P-u ${page} > ${text}.lf
      COMMAND ${CMAKE_COMMAND} -DIN=${text}.lf -DOUT=${text} -P ${PROJECT_SOURCE_DIR}/cmake/crlf.cmake
      DEPENDS ${page} ${PROJECT_SOURCE_DIR}/cmake/crlf.cmake
      COMMENT "Manual page of ${program} as text"
      VERBATIM)
    list(APPEND manual_texts ${text})
  endforeach()
  add_custom_target(manual_texts ALL DEPENDS ${manual_texts})
  install(FILES ${manual_texts} DESTINATION .)
else()
  message(WARNING "groff not found: the Windows package has no manual text")
endif()
