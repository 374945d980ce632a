# Runs one program in a fresh game folder and checks its exit status and the
# files it leaves, byte for byte.
#
#   cmake -DPROGRAM=path [-DEMULATOR=cmd|args] -DWORK=folder
#         -DINPUTS=file|... [-DARGS=arg|...] [-DKEYS=file] -DSTATUS=n
#         -DEXPECT=NAME=expected-file|... [-DABSENT=NAME|...] [-DMAKE_USERFILE=path]
#         -P run_program.cmake
#
# INPUTS are copied into the folder under their own names; ARGS are the
# program's arguments; KEYS is its standard input (empty when not given).
# MAKE_USERFILE, the demo's generator, writes the demo player file there
# first.
foreach(var PROGRAM WORK STATUS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run_program.cmake: ${var} is not set")
  endif()
endforeach()

foreach(list EMULATOR INPUTS ARGS EXPECT ABSENT)
  string(REPLACE "|" ";" ${list} "${${list}}")
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
foreach(input IN LISTS INPUTS)
  file(COPY ${input} DESTINATION ${WORK})
endforeach()
if(MAKE_USERFILE)
  execute_process(COMMAND ${EMULATOR} ${MAKE_USERFILE} USERFILE.VZ WORKING_DIRECTORY ${WORK}
                  RESULT_VARIABLE made OUTPUT_QUIET TIMEOUT 60)
  if(NOT made STREQUAL 0)
    message(FATAL_ERROR "${MAKE_USERFILE} ended with ${made}")
  endif()
endif()
if(NOT KEYS)
  set(KEYS ${WORK}/no-keys)
  file(WRITE ${KEYS} "")
endif()

execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${ARGS}
                WORKING_DIRECTORY ${WORK}
                INPUT_FILE ${KEYS}
                OUTPUT_FILE ${WORK}/screen.out
                ERROR_FILE ${WORK}/screen.err
                RESULT_VARIABLE status
                TIMEOUT 60)

set(failures "")
if(NOT status STREQUAL STATUS)
  string(APPEND failures "exit status ${status}, expected ${STATUS}\n")
endif()
foreach(pair IN LISTS EXPECT)
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 name)
  list(GET pair 1 expected)
  if(NOT EXISTS ${WORK}/${name})
    string(APPEND failures "${name} was not written\n")
    continue()
  endif()
  file(SHA256 ${WORK}/${name} got_hash)
  file(SHA256 ${expected} expected_hash)
  if(NOT got_hash STREQUAL expected_hash)
    string(APPEND failures "${name} differs from ${expected} (sha256 ${got_hash}, expected ${expected_hash})\n")
  endif()
endforeach()
foreach(name IN LISTS ABSENT)
  if(EXISTS ${WORK}/${name})
    string(APPEND failures "${name} was written, but must not be\n")
  endif()
endforeach()

if(failures)
  file(READ ${WORK}/screen.out screen LIMIT 2000)
  message(FATAL_ERROR "${PROGRAM} in ${WORK}:\n${failures}Its output began:\n${screen}")
endif()
