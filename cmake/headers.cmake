# Each library offers its own headers and no others. The source root is on
# no library's include path: a library's headers are linked, under their
# folder (console/screen.h), into a folder of the build tree that is the
# library's alone, headers/LIBRARY/, and that folder is its include path. So
# "folder/file.h" names the same header as in the sources, and a header of a
# library neither the target nor what it links offers is not found.
#
#   tools_headers(LIBRARY PUBLIC|PRIVATE|INTERFACE)
#
# PRIVATE for headers only the library's own sources include. The links are
# made at the end of the calling folder's CMakeLists.txt, from the headers
# among the library's sources then, and made again at each configure, so a
# header taken out of the list is offered no more.
function(tools_headers library scope)
  set(folder ${PROJECT_BINARY_DIR}/headers/${library})
  target_include_directories(${library} ${scope} ${folder})
  # Debug information and macros name the headers as the sources do
  # (console/screen.h), not by the folder they were found in; the coverage
  # build, which maps nothing away, names the header's own file.
  set(prefix "")
  if(TOOLS_COVERAGE)
    set(prefix ${PROJECT_SOURCE_DIR}/)
  endif()
  target_compile_options(${library} ${scope} -ffile-prefix-map=${folder}/=${prefix})
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _tools_link_headers ${library})")
endfunction()

function(_tools_link_headers library)
  set(folder ${PROJECT_BINARY_DIR}/headers/${library})
  get_target_property(dir ${library} SOURCE_DIR)
  get_target_property(sources ${library} SOURCES)
  file(REMOVE_RECURSE ${folder})
  file(MAKE_DIRECTORY ${folder})
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.h$" AND NOT source MATCHES "\\$<")
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE path)
      cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE name)
      cmake_path(GET name PARENT_PATH parent)
      file(MAKE_DIRECTORY ${folder}/${parent})
      file(CREATE_LINK ${path} ${folder}/${name} SYMBOLIC)
    endif()
  endforeach()
endfunction()
