# Installation, manual pages and the Debian package.
#
# Layout under the prefix (/usr/local for `cmake --install`, /usr in the
# package):
#   lib/skarnvel/setup, lib/skarnvel/bulletin   the programs under their own names
#   bin/skarnvel-setup, bin/skarnvel-bulletin   relative symbolic links to them
#   share/man/man1/skarnvel-*.1.gz              the manual pages
#   share/doc/skarnvel-tools/                   README.md.gz, changelog.gz,
#                                               copyright, examples/ (the
#                                               nightly run: systemd units, cron),
#                                               doc/ (what the README links to)
# The private folder is plain lib/skarnvel on every system, so that the path
# a sysop puts on PATH in a board's event script is the same everywhere.
#
# The version is the project's (project() in the top-level CMakeLists.txt):
# the manual pages and the package both take it from there.

include(GNUInstallDirs)

set(TOOLS_PRIVATE_DIR lib/skarnvel)
set(TOOLS_PACKAGE_NAME skarnvel-tools)

# The installed programs are fully static, as in the archives, so that one
# package installs on every Debian and Ubuntu of its architecture, whatever
# their C library. A build whose programs are not static (the tests preload
# a fault shim into them) links static copies of the same code for
# installing, in static/. Under the sanitizers, whose run-time libraries are
# shared, the programs are installed as they are.
if(TOOLS_STATIC OR TOOLS_SANITIZE OR NOT TOOLS_PROGRAM_LINK_OPTIONS)
  install(TARGETS setup bulletin RUNTIME DESTINATION ${TOOLS_PRIVATE_DIR})
else()
  foreach(program setup bulletin)
    get_target_property(program_dir ${program} SOURCE_DIR)
    get_target_property(program_sources ${program} SOURCES)
    list(TRANSFORM program_sources PREPEND ${program_dir}/)
    add_executable(${program}_static ${program_sources})
    set_target_properties(${program}_static PROPERTIES
      OUTPUT_NAME ${program} RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/static)
    target_compile_definitions(${program}_static PRIVATE $<TARGET_PROPERTY:${program},COMPILE_DEFINITIONS>)
    target_link_libraries(${program}_static PRIVATE $<TARGET_PROPERTY:${program},LINK_LIBRARIES>)
    target_link_options(${program}_static PRIVATE -static)
    install(TARGETS ${program}_static RUNTIME DESTINATION ${TOOLS_PRIVATE_DIR})
  endforeach()
endif()

# bin/skarnvel-NAME -> ../lib/skarnvel/NAME, made when installing, in the
# staging root too (DESTDIR), and listed in install_manifest.txt as the
# other files are (without DESTDIR).
foreach(program setup bulletin)
  install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/skarnvel-${program}\")
    message(STATUS \"Installing: \${link} -> ../${TOOLS_PRIVATE_DIR}/${program}\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
    file(REMOVE \"\${link}\")
    file(CREATE_LINK \"../${TOOLS_PRIVATE_DIR}/${program}\" \"\${link}\" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${CMAKE_INSTALL_PREFIX}/bin/skarnvel-${program}\")
  ")
endforeach()

# The manual pages (cmake/manual_pages.cmake), compressed where gzip is.
find_program(TOOLS_GZIP gzip)
set(man_outputs)
foreach(page_file ${TOOLS_MAN_PAGES})
  get_filename_component(page ${page_file} NAME_WE)
  if(TOOLS_GZIP)
    # -n: no name or time stamp in the archive, so equal pages give equal files.
    add_custom_command(
      OUTPUT ${page_file}.gz
      COMMAND ${TOOLS_GZIP} -9 -n -c ${page_file} > ${page_file}.gz
      DEPENDS ${page_file}
      COMMENT "Compressing manual page ${page}.1"
      VERBATIM)
    list(APPEND man_outputs ${page_file}.gz)
  else()
    list(APPEND man_outputs ${page_file})
  endif()
endforeach()
add_custom_target(man_pages ALL DEPENDS ${man_outputs})
install(FILES ${man_outputs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The licence, as Debian's machine-readable copyright file, the package's
# changelog and the README, where Debian looks for them; the changelog and
# the README compressed, as Debian's policy asks of documents over 4 kB.
set(doc_files)
foreach(doc packaging/changelog README.md)
  get_filename_component(doc_name ${doc} NAME)
  set(doc_file ${CMAKE_BINARY_DIR}/doc/${doc_name})
  configure_file(${PROJECT_SOURCE_DIR}/${doc} ${doc_file} COPYONLY)
  if(TOOLS_GZIP)
    add_custom_command(
      OUTPUT ${doc_file}.gz
      COMMAND ${TOOLS_GZIP} -9 -n -c ${doc_file} > ${doc_file}.gz
      DEPENDS ${doc_file}
      COMMENT "Compressing ${doc_name}"
      VERBATIM)
    set(doc_file ${doc_file}.gz)
  endif()
  list(APPEND doc_files ${doc_file})
endforeach()
add_custom_target(package_docs ALL DEPENDS ${doc_files})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${doc_files}
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${TOOLS_PACKAGE_NAME})
# What the README links to: the screen pictures and the developers'
# document, at the same places beside it as in the source.
file(GLOB screen_pictures ${PROJECT_SOURCE_DIR}/doc/screens/*.svg ${PROJECT_SOURCE_DIR}/doc/screens/*.png)
install(FILES ${screen_pictures} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${TOOLS_PACKAGE_NAME}/doc/screens)
# The developers' document links to the README, which is installed
# compressed: its link leads to README.md.gz there.
file(READ ${PROJECT_SOURCE_DIR}/doc/DEVELOPING.md developing)
if(TOOLS_GZIP)
  string(REPLACE "](../README.md)" "](../README.md.gz)" developing "${developing}")
endif()
file(WRITE ${CMAKE_BINARY_DIR}/doc/DEVELOPING.md "${developing}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/doc/DEVELOPING.md)
install(FILES ${CMAKE_BINARY_DIR}/doc/DEVELOPING.md DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${TOOLS_PACKAGE_NAME}/doc)
# The nightly run's examples: a systemd service and timer, and a cron line.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/examples/skarnvel-bulletin.service
              ${PROJECT_SOURCE_DIR}/packaging/examples/skarnvel-bulletin.timer
              ${PROJECT_SOURCE_DIR}/packaging/examples/skarnvel-bulletin.cron
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${TOOLS_PACKAGE_NAME}/examples)

# The Debian package: `cpack` in the build folder writes
# skarnvel-tools_VERSION_ARCH.deb. The same bytes from every build of a
# commit when SOURCE_DATE_EPOCH holds the commit's time in configure, build
# and cpack (it dates the manual pages and every file of the package):
#   export SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
#   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
#   cmake --build build-release && (cd build-release && cpack)
# scripts/release.sh builds it so.
set(TOOLS_PACKAGE_MAINTAINER "Skarnvel tools maintainers <skarnvel-tools@example.org>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${TOOLS_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Skarnvel tools maintainers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sysop tools for the Vornaheim: Skarnvel door game")
set(CPACK_PACKAGE_DESCRIPTION
    "Two console programs for the sysop of a bulletin board that runs the door game
Vornaheim: Skarnvel. skarnvel-setup edits the game's configuration file
CONFIG10.VZ in 80x25 colour menus; skarnvel-bulletin reads the player file
USERFILE.VZ and writes the top-ten bulletin VZBG10.TXT, and can run from the
board's nightly event. Both work on the files in the current folder. The
programs are also installed under their short names in /usr/lib/skarnvel.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TOOLS_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The programs are static: the package depends on nothing (and dpkg-shlibdeps,
# which needs `file` and dpkg-dev and cannot read a cross build's programs,
# is not run).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
# The architecture is this system's (dpkg's) unless the build is a cross
# build, which names its own. The fully static ARMv5TE programs of the
# armel compiler run on every 32-bit ARM system from ARMv6 up, whatever
# float ABI its libraries use, so their package is for armhf systems (as
# Raspberry Pi OS's 32-bit one is).
if(CMAKE_CROSSCOMPILING)
  set(debian_architectures
      aarch64-linux-gnu=arm64 arm-linux-gnueabihf=armhf arm-linux-gnueabi=armel
      x86_64-linux-gnu=amd64 i386-linux-gnu=i386)
  set(architecture "")
  foreach(pair ${debian_architectures})
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 triplet)
    if(triplet STREQUAL CMAKE_LIBRARY_ARCHITECTURE)
      list(GET pair 1 architecture)
    endif()
  endforeach()
  if(architecture STREQUAL "armel")
    set(architecture armhf)
  endif()
  if(NOT architecture)
    message(FATAL_ERROR "No Debian architecture is known for the cross build's "
                        "${CMAKE_LIBRARY_ARCHITECTURE}: set CPACK_DEBIAN_PACKAGE_ARCHITECTURE")
  endif()
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${architecture} CACHE STRING "Architecture of the Debian package")
endif()
# Fully static programs are what this package is about (one program for
# every release of a system), so lintian's tag for them is overridden, with
# that reason.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${TOOLS_PACKAGE_NAME})
include(CPack)

# The package test builds the package, installs it, runs both programs and
# removes it again (option TOOLS_PACKAGE_TEST, in the top-level
# CMakeLists.txt).
if(TOOLS_PACKAGE_TEST)
  enable_testing()
  add_test(NAME package
           COMMAND ${PROJECT_SOURCE_DIR}/tests/package/package_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(package PROPERTIES TIMEOUT 300 RUN_SERIAL ON)
endif()
