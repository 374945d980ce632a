# Windows: each program gets an application manifest (asInvoker, long paths)
# and a version resource taken from the project version.
enable_language(RC)

function(tools_windows_resources target description)
  set(TOOLS_RC_NAME ${target})
  set(TOOLS_RC_DESCRIPTION ${description})
  set(rc_file ${CMAKE_BINARY_DIR}/windows/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/version.rc.in ${rc_file} @ONLY)
  target_sources(${target} PRIVATE ${rc_file})
  if(MSVC)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/windows/program.manifest)
  else()
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/windows/manifest.rc)
  endif()
endfunction()

tools_windows_resources(setup "Configuration set-up for the Vornaheim: Skarnvel door game")
tools_windows_resources(bulletin "Top-ten bulletin for the Vornaheim: Skarnvel door game")
