# cmake -DBUILD=DIR -P cmake/project_version.cmake
# Prints the version that project() gave the build configured in DIR, for
# scripts that name files after it.
if(NOT EXISTS "${BUILD}/CMakeCache.txt")
  message(FATAL_ERROR "project_version.cmake: ${BUILD} is no configured build folder")
endif()
load_cache("${BUILD}" READ_WITH_PREFIX "" CMAKE_PROJECT_VERSION)
if(NOT CMAKE_PROJECT_VERSION)
  message(FATAL_ERROR "project_version.cmake: ${BUILD} holds no project version")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${CMAKE_PROJECT_VERSION}")
