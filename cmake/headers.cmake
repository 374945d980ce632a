# Each library offers its own headers and no others. The source root is on
# no library's include path: a library's headers are linked, under their
# folder (console/drawing/screen.h), into a folder of the build tree that is
# the library's alone, headers/LIBRARY/, and that folder is its include path.
# So "folder/file.h" names the same header as in the sources, and a header
# of a library neither the target nor what it links offers is not found.
#
#   tools_headers(LIBRARY PUBLIC|PRIVATE|INTERFACE [OWN HEADER...]
#                 [OFFERS HEADER...])
#
# PRIVATE for headers only the library's own sources include. OWN names
# headers among the sources that stay the library's own whatever the scope
# (a folder of their own, headers/LIBRARY-own/, on its private path alone).
# OFFERS names headers of libraries it links that it offers as its own to
# whoever links it: the door of a layer whose other libraries are linked
# privately (property TOOLS_OFFERED_HEADERS, which the include rule reads).
# Paths are relative to the calling folder. The links are made at the end of
# the calling folder's CMakeLists.txt, from the headers among the library's
# sources then, and made again at each configure, so a header taken out of
# the list is offered no more.
function(tools_headers library scope)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "OWN;OFFERS")
  set(folder ${PROJECT_BINARY_DIR}/headers/${library})
  set(own_folder ${folder}-own)
  target_include_directories(${library} ${scope} ${folder})
  # Debug information and macros name the headers as the sources do
  # (console/drawing/screen.h), not by the folder they were found in; the
  # coverage build, which maps nothing away, names the header's own file.
  set(prefix "")
  if(TOOLS_COVERAGE)
    set(prefix ${PROJECT_SOURCE_DIR}/)
  endif()
  target_compile_options(${library} ${scope} -ffile-prefix-map=${folder}/=${prefix})
  set(own "")
  foreach(header IN LISTS arg_OWN)
    cmake_path(ABSOLUTE_PATH header BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE path)
    list(APPEND own ${path})
  endforeach()
  if(own)
    target_include_directories(${library} PRIVATE ${own_folder})
    target_compile_options(${library} PRIVATE -ffile-prefix-map=${own_folder}/=${prefix})
  endif()
  set(offered "")
  foreach(header IN LISTS arg_OFFERS)
    cmake_path(ABSOLUTE_PATH header BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE path)
    list(APPEND offered ${path})
  endforeach()
  set_target_properties(${library} PROPERTIES TOOLS_HEADER_SCOPE ${scope} TOOLS_OWN_HEADERS "${own}"
                                              TOOLS_OFFERED_HEADERS "${offered}")
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _tools_link_headers ${library})")
endfunction()

function(_tools_link_headers library)
  set(folder ${PROJECT_BINARY_DIR}/headers/${library})
  get_target_property(dir ${library} SOURCE_DIR)
  get_target_property(sources ${library} SOURCES)
  get_target_property(own ${library} TOOLS_OWN_HEADERS)
  get_target_property(offered ${library} TOOLS_OFFERED_HEADERS)
  file(REMOVE_RECURSE ${folder} ${folder}-own)
  file(MAKE_DIRECTORY ${folder})
  set(headers ${offered})
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.h$" AND NOT source MATCHES "\\$<")
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE path)
      list(APPEND headers ${path})
    endif()
  endforeach()
  foreach(path IN LISTS headers)
    set(into ${folder})
    if(path IN_LIST own)
      set(into ${folder}-own)
    endif()
    cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE name)
    cmake_path(GET name PARENT_PATH parent)
    file(MAKE_DIRECTORY ${into}/${parent})
    file(CREATE_LINK ${path} ${into}/${name} SYMBOLIC)
  endforeach()
endfunction()
