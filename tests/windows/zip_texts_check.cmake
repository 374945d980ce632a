# The texts of the Windows ZIP are for Windows: in every text file of
# FOLDER (README.TXT, SETUP.TXT, BULLETIN.TXT, LICENSE.TXT, the batch file)
# no backspace (byte 0x08, an overstrike that Notepad shows as a stray
# glyph) and no Linux path.
#   cmake -DFOLDER=folder -P zip_texts_check.cmake
# Used by the Windows build's tests and by scripts/release.sh on the ZIP.
file(GLOB texts ${FOLDER}/*.TXT ${FOLDER}/*.cmd)
if(NOT texts)
  message(FATAL_ERROR "no texts in ${FOLDER}")
endif()
set(faults "")
foreach(text IN LISTS texts)
  get_filename_component(name ${text} NAME)
  file(READ ${text} bytes HEX)
  string(REGEX MATCH "^(..)*08" backspace "${bytes}")
  if(backspace)
    string(APPEND faults "${name} holds a backspace (byte 0x08)\n")
  endif()
  file(STRINGS ${text} linux REGEX "(^|[ (\"'=])(/usr|/etc|/bbs|/home|/var|/opt|/lib|/bin|/srv|/tmp|~)/")
  foreach(line IN LISTS linux)
    string(APPEND faults "${name} names a Linux path: ${line}\n")
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "${faults}")
endif()
list(LENGTH texts n)
message(STATUS "${n} texts: no backspace, no Linux path")
