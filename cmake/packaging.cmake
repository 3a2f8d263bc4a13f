# Packages for sysops, made by CPack (`make package`): a Debian package laid
# out as Debian lays out a game, and a .tar.gz of one folder that a sysop
# unpacks into the BBS's doors folder and runs the door from. Every program
# of the build named qubix or qubix-* goes into both, so a new tool comes
# along without a change here. Included at the end of CMakeLists.txt, when
# every target is known.

# The door's own version, as the title screen shows it, and the package's
# revision of it.
file(STRINGS ${CMAKE_SOURCE_DIR}/src/core/run.h qubix_version_line REGEX "kVersion = \"[^\"]+\"")
string(REGEX REPLACE ".*kVersion = \"([^\"]+)\".*" "\\1" QUBIX_VERSION "${qubix_version_line}")
set(QUBIX_PACKAGE_REVISION 1 CACHE STRING "Revision of the package of this version of the door")
set(QUBIX_PACKAGE_VERSION ${QUBIX_VERSION}-${QUBIX_PACKAGE_REVISION})

# Debian's name of the machine: from the toolchain file of a cross build,
# else dpkg's own.
if(NOT QUBIX_DEB_ARCH)
  execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE QUBIX_DEB_ARCH
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()

get_property(qubix_targets DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
set(QUBIX_PROGRAMS "")
foreach(target ${qubix_targets})
  get_target_property(target_type ${target} TYPE)
  if(target_type STREQUAL "EXECUTABLE" AND target MATCHES "^qubix(-[a-z]+)?$" AND NOT target MATCHES "bench")
    list(APPEND QUBIX_PROGRAMS ${target})
  endif()
endforeach()

set(qubix_data ${CMAKE_SOURCE_DIR}/data/QX.MOD ${CMAKE_SOURCE_DIR}/data/DEFAULT.DAT
               ${CMAKE_SOURCE_DIR}/data/QUBIX.1)
file(GLOB qubix_pictures ${CMAKE_SOURCE_DIR}/docs/*.png)
set(qubix_guide ${CMAKE_SOURCE_DIR}/docs/SYSOP.md ${qubix_pictures})

# The Debian package (component deb): /usr/games, /usr/share/qubix and
# /usr/share/doc/qubix with its copyright and changelog.Debian.gz.
configure_file(${CMAKE_SOURCE_DIR}/data/package/changelog.Debian.in
               ${CMAKE_BINARY_DIR}/package/changelog.Debian @ONLY)
execute_process(COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/package/changelog.Debian)
install(TARGETS ${QUBIX_PROGRAMS} RUNTIME DESTINATION games COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${qubix_data} DESTINATION share/qubix COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${qubix_guide} ${CMAKE_SOURCE_DIR}/data/package/copyright
              ${CMAKE_BINARY_DIR}/package/changelog.Debian.gz
        DESTINATION share/doc/qubix COMPONENT deb EXCLUDE_FROM_ALL)

# The archive (component archive): everything side by side in one folder.
install(TARGETS ${QUBIX_PROGRAMS} RUNTIME DESTINATION . COMPONENT archive EXCLUDE_FROM_ALL)
install(FILES ${qubix_data} ${qubix_guide} DESTINATION . COMPONENT archive EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_SOURCE_DIR}/data/package/copyright DESTINATION . RENAME COPYRIGHT
        COMPONENT archive EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_NAME qubix)
set(CPACK_PACKAGE_VERSION ${QUBIX_PACKAGE_VERSION})
set(CPACK_PACKAGE_VENDOR "Qubix developers")
set(CPACK_PACKAGE_CONTACT "Qubix developers <qubix@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "zone-shifting puzzle door for bulletin-board systems")
set(CPACK_PACKAGE_FILE_NAME qubix-${QUBIX_PACKAGE_VERSION}-${QUBIX_DEB_ARCH})
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)

set(CPACK_DEBIAN_PACKAGE_NAME qubix)
set(CPACK_DEBIAN_PACKAGE_VERSION ${QUBIX_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QUBIX_PACKAGE_REVISION})
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${QUBIX_DEB_ARCH})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# (CPack puts the summary above as the first line.)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Qubix is a single-player puzzle game that a BBS starts as a door for one
caller. It talks to the caller's ANSI terminal over a serial line, a telnet
socket or standard input and output, mirrors the game on the sysop's
console, and keeps players, progress, high scores and a message wall in
record files that every node of the board shares.

The package holds the door and its tools (for zone sets, for an edited
screen library and for the sysop's work on the record files), the default
zone set, the screen library, a sample node configuration and the sysop's
guide.")
# The runtime libraries, as dpkg-shlibdeps finds them (for a cross build, in
# the target's multiarch library packages).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# Each generator packs its own component.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/packaging_generator.cmake)
include(CPack)
