# The include rule of the programs' code, a step of the build that every
# library of console/, game_files/, setup/ and bulletin/ waits for, so a
# wrong include fails the build: a file includes only headers of its own
# library, of the libraries that library links and those they offer (see
# tools_headers), each by its folder-qualified name from the source root (a
# "../" or a bare name, which the compiler finds beside the including file,
# is no header of a library); a library links no library whose headers it
# does not include (a program also links the platform layers); and no files
# include each other, directly or around a circle. Every form of include
# counts ("..." and <...> with a library's folder, blanks around the #).
# cmake/check_includes.cmake checks the sources as they stand at each
# build; this file lists the libraries for it, once they are all made.
set(rule_folders console game_files setup bulletin)
set(manifest ${PROJECT_BINARY_DIR}/include_rule/libraries.cmake)
set(rule_targets "")
set(rule_files "")
set(text "set(root \"${PROJECT_SOURCE_DIR}\")\n")
# The targets of a folder and of the folders below it.
function(_tools_targets_under folder out)
  get_property(found DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(below DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS below)
    _tools_targets_under(${sub} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
foreach(folder IN LISTS rule_folders)
  _tools_targets_under(${PROJECT_SOURCE_DIR}/${folder} targets)
  list(APPEND rule_targets ${targets})
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    if(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(links ${target} LINK_LIBRARIES)
    endif()
    if(NOT links)
      set(links "")
    endif()
    get_target_property(offers ${target} TOOLS_OFFERED_HEADERS)
    get_target_property(own ${target} TOOLS_OWN_HEADERS)
    get_target_property(scope ${target} TOOLS_HEADER_SCOPE)
    if(NOT offers)
      set(offers "")
    endif()
    if(NOT own)
      set(own "")
    endif()
    set(files "")
    foreach(source IN LISTS sources)
      if(source MATCHES "\\.(cc|h)$")
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE path)
        list(APPEND files ${path})
        list(APPEND rule_files ${path})
        if(scope STREQUAL "PRIVATE" AND path MATCHES "\\.h$")
          list(APPEND own ${path})  # every header of a library that offers none
        endif()
      endif()
    endforeach()
    string(APPEND text "list(APPEND targets ${target})\n"
                       "set(${target}_type ${type})\n"
                       "set(${target}_files \"${files}\")\n"
                       "set(${target}_links \"${links}\")\n"
                       "set(${target}_offers \"${offers}\")\n"
                       "set(${target}_own \"${own}\")\n")
  endforeach()
endforeach()
file(WRITE ${manifest} "${text}")


set(stamp ${PROJECT_BINARY_DIR}/include_rule/checked)
add_custom_command(OUTPUT ${stamp}
  COMMAND ${CMAKE_COMMAND} -DLIBRARIES=${manifest} -P ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
  DEPENDS ${manifest} ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake ${rule_files}
  COMMENT "Checking the include rule"
  VERBATIM)
add_custom_target(include_rule DEPENDS ${stamp})
foreach(target IN LISTS rule_targets)
  add_dependencies(${target} include_rule)
endforeach()
