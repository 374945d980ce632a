# Runs the include rule's build step (CHECK on LIBRARIES) with one more
# source of TARGET, a file that includes HEADER, and checks its answer:
# EXPECT is "passes", or "refuses" with the breach naming that include.
set(probe ${WORK}/probe.cc)
file(WRITE ${probe} "#include \"${HEADER}\"\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DLIBRARIES=${LIBRARIES} -DEXTRA_TARGET=${TARGET} -DEXTRA_FILE=${probe}
                        -P ${CHECK}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
string(REPLACE "." "\\." pattern "probe.cc (${TARGET}) includes ${HEADER}")
string(REPLACE "(" "\\(" pattern "${pattern}")
string(REPLACE ")" "\\)" pattern "${pattern}")
if(EXPECT STREQUAL "passes" AND NOT status EQUAL 0)
  message(FATAL_ERROR "the include rule refuses ${HEADER} from ${TARGET}:\n${output}")
elseif(EXPECT STREQUAL "refuses")
  if(status EQUAL 0)
    message(FATAL_ERROR "the include rule lets ${TARGET} include ${HEADER}")
  elseif(NOT output MATCHES "${pattern}")
    message(FATAL_ERROR "the include rule refuses, but not ${HEADER} from ${TARGET}:\n${output}")
  endif()
endif()
message(STATUS "${TARGET}: ${HEADER} ${EXPECT}")
