# CR LF line ends, the one rule for them.
#
# As a script, cmake -DIN=file -DOUT=file -P crlf.cmake copies IN to OUT
# with CR LF line ends. Included, it defines tools_crlf(IN OUT COMMENT): a
# build rule that does so whenever IN changes.
if(CMAKE_SCRIPT_MODE_FILE)
  file(READ ${IN} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${OUT} "${text}")
  return()
endif()

set(TOOLS_CRLF_SCRIPT ${CMAKE_CURRENT_LIST_FILE})
function(tools_crlf in out comment)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DIN=${in} -DOUT=${out} -P ${TOOLS_CRLF_SCRIPT}
    DEPENDS ${in} ${TOOLS_CRLF_SCRIPT}
    COMMENT "${comment}"
    VERBATIM)
endfunction()
