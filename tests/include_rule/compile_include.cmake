# Compiles a source that includes HEADER and nothing else, as a source of
# TARGET is compiled (its include folders and definitions, read from FLAGS),
# and checks the compiler's answer: EXPECT is "compiles", or "refuses" for a
# header the compiler must not find.
include(${FLAGS})
set(probe ${WORK}/probe.cc)
file(WRITE ${probe} "#include \"${HEADER}\"\n")
set(arguments ${cxx_flags} ${standard} -fsyntax-only)
foreach(folder IN LISTS ${TARGET}_includes)
  list(APPEND arguments -I${folder})
endforeach()
foreach(definition IN LISTS ${TARGET}_definitions)
  list(APPEND arguments -D${definition})
endforeach()
execute_process(COMMAND ${compiler} ${arguments} ${probe} RESULT_VARIABLE status OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
string(REPLACE "." "\\." pattern "${HEADER}")
if(EXPECT STREQUAL "compiles" AND NOT status EQUAL 0)
  message(FATAL_ERROR "${TARGET} cannot include ${HEADER}:\n${output}")
elseif(EXPECT STREQUAL "refuses")
  if(status EQUAL 0)
    message(FATAL_ERROR "${TARGET} includes ${HEADER}, a header of a library it does not link")
  elseif(NOT output MATCHES "${pattern}'?: No such file|'${pattern}' file not found")
    message(FATAL_ERROR "${TARGET}'s include of ${HEADER} failed, but not for want of the header:\n${output}")
  endif()
endif()
message(STATUS "${TARGET}: ${HEADER} ${EXPECT}")
