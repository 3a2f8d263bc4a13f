# The layer check run on small trees made here:
#   cmake -DCHECK=cmake/check_layers.cmake -DWORK=<scratch folder> -DCASE=upward|clean -P check_layers_test.cmake
# upward: each spelling of an upward include, in a tree of its own, is refused
# and named; clean: every legal spelling together passes.

# One header in each layer folder, and one in the tools' library.
function(make_tree root)
  file(REMOVE_RECURSE ${root})
  foreach(header platform/base.h core/pure.h terminal/output.h records/store.h game/play.h visit/menu.h)
    file(WRITE ${root}/src/${header} "#pragma once\n")
  endforeach()
  file(WRITE ${root}/tools/lib/helper.h "#pragma once\n#include \"core/pure.h\"\n")
endfunction()

# Runs the check on root; sets result and output in the caller.
function(run_check root)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${root} -P ${CHECK}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(result ${code} PARENT_SCOPE)
  set(output "${out}${err}" PARENT_SCOPE)
endfunction()

set(root ${WORK}/layers_${CASE})
if(CASE STREQUAL "upward")
  # file | its text | the header the check must name
  set(cases
    "src/core/indented.cpp|   #include \"visit/menu.h\"\n|visit/menu.h"
    "src/core/spaced.h|#  include \"game/play.h\"\n|game/play.h"
    "src/core/tight.cpp|#\tinclude\"visit/menu.h\"\n|visit/menu.h"
    "src/core/upward.cpp|#include \"../visit/menu.h\"\n|../visit/menu.h"
    "src/core/dotted.cpp|#include \"./../terminal/output.h\"\n|./../terminal/output.h"
    "src/terminal/sideways.cpp|#include \"../game/play.h\"\n|../game/play.h"
    "src/core/angle.cpp|#include <records/store.h>\n|records/store.h"
    "src/core/continued.cpp|#include \\\n  \"visit/menu.h\"\n|visit/menu.h"
    "src/core/commented.cpp|/* first */ # /* note */ include \"visit/menu.h\"\n|visit/menu.h"
    "src/core/digraph.cpp|%:include \"visit/menu.h\"\n|visit/menu.h"
    "src/core/next.cpp|#include_next <game/play.h>\n|game/play.h"
    "src/core/macro.cpp|#define MENU \"visit/menu.h\"\n#include MENU\n|through a macro"
    "tools/tool.cpp|#include \"terminal/output.h\"\n|terminal/output.h"
    "tools/lib/deep.h|#include \"../../src/records/store.h\"\n|../../src/records/store.h")
  set(missed "")
  foreach(entry IN LISTS cases)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 file)
    list(GET parts 1 text)
    list(GET parts 2 named)
    make_tree(${root})
    file(WRITE ${root}/${file} "${text}")
    run_check(${root})
    string(FIND "${output}" "  ${file}" at_file)
    string(FIND "${output}" "${named}" at_header)
    if(result EQUAL 0 OR at_file EQUAL -1 OR at_header EQUAL -1)
      string(APPEND missed "  ${file} (${named}): exit ${result}\n${output}\n")
    endif()
  endforeach()
  if(missed)
    message(FATAL_ERROR "Upward includes the check let through:\n${missed}")
  endif()
elseif(CASE STREQUAL "clean")
  make_tree(${root})
  file(WRITE ${root}/src/core/pure.cpp
    "  #include \"pure.h\"\n#include \"./pure.h\"\n#include \"../platform/base.h\"\n"
    "#include <platform/base.h>\n#include <string>\n// #include \"visit/menu.h\" in a comment is no include\n"
    "const char* text = \"#include <visit/menu.h>\";\n")
  file(WRITE ${root}/src/visit/menu.cpp "#include \"menu.h\"\n#include \"../game/play.h\"\n# include <core/pure.h>\n")
  file(WRITE ${root}/src/main.cpp "#include \"visit/menu.h\"\n")
  file(WRITE ${root}/tools/tool.cpp "#include \"helper.h\"\n#include \"platform/base.h\"\n")
  run_check(${root})
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "A clean tree was refused:\n${output}")
  endif()
else()
  message(FATAL_ERROR "CASE is upward or clean")
endif()
