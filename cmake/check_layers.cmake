# Refuses an include that reaches up the layers. Run by the build before any
# library compiles:  cmake -DSOURCE_DIR=... -P check_layers.cmake
# Each folder may include its own headers and those of the folders below it;
# the tools see only the machine and the pure core, but the sysop's tool,
# which works on the records through the door's own layers up to the game.
#
# Every spelling the compiler takes is read as the compiler reads it: a
# directive indented or with blanks after the '#', the digraph "%:", a comment
# in the directive, a line continued with a backslash, include_next and
# import, the angle form, and a relative path ("../visit/menu.h",
# "./play.h"), which is looked up first beside the including file (the
# quoted form) and then in the folders the build adds (src/, tools/lib/). An
# include whose name comes from a macro cannot be followed and is refused.
set(layers platform core terminal records game visit)
set(failures "")
set(extensions h hh hpp hxx inc ipp tcc c cc cpp cxx)
set(patterns "")
foreach(top src tools)
  foreach(extension ${extensions})
    list(APPEND patterns ${SOURCE_DIR}/${top}/*.${extension})
  endforeach()
endforeach()
file(GLOB_RECURSE sources ${patterns})
list(SORT sources)

# The layer of a path relative to SOURCE_DIR inside a layer's folder: its
# index in `layers`, the tools' level, or -1 outside them all.
function(folder_layer relative out)
  set(level -1)
  if(relative MATCHES "^src/([a-z_]+)/")
    list(FIND layers ${CMAKE_MATCH_1} level)
  elseif(relative MATCHES "^tools/(lib/sysop|qubix_sysop)")
    list(FIND layers game level)
  elseif(relative MATCHES "^tools/")
    list(FIND layers core level)
  endif()
  set(${out} ${level} PARENT_SCOPE)
endfunction()

# The layer of a file below SOURCE_DIR: its folder's layer, or the level of
# src/main.cpp (every layer).
function(layer_of path out)
  file(RELATIVE_PATH relative ${SOURCE_DIR} ${path})
  if(relative MATCHES "^src/[^/]+$")
    list(LENGTH layers level)  # main.cpp wires every layer
  else()
    folder_layer("${relative}" level)
  endif()
  set(${out} ${level} PARENT_SCOPE)
endfunction()

# The layer a header belongs to, or -1 for one outside every layer's folder.
function(header_layer path out)
  set(level -1)
  cmake_path(IS_PREFIX SOURCE_DIR "${path}" NORMALIZE inside)
  if(inside)
    file(RELATIVE_PATH relative ${SOURCE_DIR} ${path})
    folder_layer("${relative}" level)
  endif()
  set(${out} ${level} PARENT_SCOPE)
endfunction()

foreach(source ${sources})
  file(RELATIVE_PATH relative ${SOURCE_DIR} ${source})
  layer_of(${source} level)
  get_filename_component(folder ${source} DIRECTORY)
  set(search ${SOURCE_DIR}/src)
  if(relative MATCHES "^tools/")
    list(APPEND search ${SOURCE_DIR}/tools/lib)
  endif()

  file(READ ${source} text)
  # As the compiler does first: continued lines are joined. List separators
  # and brackets are taken out so that a line stays one list element.
  string(REGEX REPLACE "\\\\\r?\n" "" text "${text}")
  string(REPLACE ";" " " text "${text}")
  string(REPLACE "[" " " text "${text}")
  string(REPLACE "]" " " text "${text}")
  string(REGEX MATCHALL "[^\n]*(include|import)[^\n]*" lines "${text}")
  foreach(line IN LISTS lines)
    # Comments within the line are blanks to the compiler.
    string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" " " line "${line}")
    if(NOT line MATCHES "^[ \t\r]*(#|%:)[ \t]*(include_next|include|import)[ \t]*(.*)$")
      continue()
    endif()
    set(argument "${CMAKE_MATCH_3}")
    if(argument MATCHES "^\"([^\"]*)\"")
      set(name "${CMAKE_MATCH_1}")
      set(places ${folder} ${search})
    elseif(argument MATCHES "^<([^>]*)>")
      set(name "${CMAKE_MATCH_1}")
      set(places ${search})
    else()
      string(STRIP "${line}" shown)
      string(APPEND failures "  ${relative}: \"${shown}\" names its header through a macro; write the name itself\n")
      continue()
    endif()
    # The first place that holds the header is the one the compiler takes;
    # one found in none is the compiler's own (<string>), or a missing one
    # that fails the build anyway.
    set(header "")
    foreach(place ${places})
      set(candidate "${place}/${name}")
      if(IS_ABSOLUTE "${name}")
        set(candidate "${name}")
      endif()
      cmake_path(NORMAL_PATH candidate)
      if(EXISTS "${candidate}" AND NOT IS_DIRECTORY "${candidate}")
        set(header "${candidate}")
        break()
      endif()
    endforeach()
    if(header STREQUAL "")
      continue()
    endif()
    header_layer("${header}" used)
    if(used GREATER level)
      file(RELATIVE_PATH shown ${SOURCE_DIR} ${header})
      string(APPEND failures "  ${relative} includes \"${name}\" (${shown}): a lower layer may not include a higher one\n")
    endif()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "Upward includes (layers, lowest first: ${layers}):\n${failures}")
endif()
