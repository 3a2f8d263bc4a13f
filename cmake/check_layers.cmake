# Refuses an include that reaches up the layers. Run by the build before any
# library compiles:  cmake -DSOURCE_DIR=... -P check_layers.cmake
# Each folder may include its own headers and those of the folders below it;
# the tools see only the machine and the pure core, but the sysop's tool,
# which works on the records through the door's own layers up to the game.
set(layers platform core terminal records game visit)
set(failures "")
file(GLOB_RECURSE sources ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp
                          ${SOURCE_DIR}/tools/*.h ${SOURCE_DIR}/tools/*.cpp)
foreach(source ${sources})
  file(RELATIVE_PATH relative ${SOURCE_DIR} ${source})
  if(relative MATCHES "^src/([a-z_]+)/")
    list(FIND layers ${CMAKE_MATCH_1} level)
  elseif(relative MATCHES "^tools/(lib/sysop|qubix_sysop)")
    list(FIND layers game level)
  elseif(relative MATCHES "^tools/")
    list(FIND layers core level)
  else()
    list(LENGTH layers level)  # main.cpp wires every layer
  endif()
  file(STRINGS ${source} includes REGEX "^#include \"[a-z_]+/")
  foreach(line ${includes})
    string(REGEX MATCH "\"([a-z_]+)/[^\"]*\"" header "${line}")
    list(FIND layers ${CMAKE_MATCH_1} used)
    if(used GREATER level)
      string(APPEND failures "  ${relative} includes ${header}: a lower layer may not include a higher one\n")
    endif()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "Upward includes (layers, lowest first: ${layers}):\n${failures}")
endif()
