# The machinery behind cmake/Dependencies.cmake: one interface target per library, and for each a
# tree of refusal stubs that the layers not allowed to use it compile against.
#
# Most libraries install their headers where every compile finds them (/usr/include), so leaving out
# a library's include folder does not keep a layer from including it. Instead every header of a library
# gets a stub under layers/libs/<library>/ that stops the compile with a message naming the library,
# and a layer compiles with the stub trees of every library it may not use in front of the system
# folders (cmake/LayerRules.cmake). A library's own headers include each other with quotes, which
# looks beside the including file first, so the stubs never catch them.

set(LARKMOOR_LIBRARY_OUT ${PROJECT_BINARY_DIR}/layers/libs)
set(LARKMOOR_LIBRARIES "")
set(LARKMOOR_LIBRARY_INCLUDES "")

# larkmoor_library(<name> [INCLUDE <folders>...] [LINK <libraries>...] [DEFINE <definitions>...])
#   Makes the interface target larkmoor_lib_<name>. INCLUDE and DEFINE are what a compile that uses it
#   needs; LINK is what the program links (none for the libraries platform/dl opens on first use).
function(larkmoor_library name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "INCLUDE;LINK;DEFINE")
  add_library(larkmoor_lib_${name} INTERFACE)
  target_include_directories(larkmoor_lib_${name} SYSTEM INTERFACE ${ARG_INCLUDE})
  target_link_libraries(larkmoor_lib_${name} INTERFACE ${ARG_LINK})
  target_compile_definitions(larkmoor_lib_${name} INTERFACE ${ARG_DEFINE})
  set(LARKMOOR_LIBRARIES ${LARKMOOR_LIBRARIES} ${name} PARENT_SCOPE)
  set(LARKMOOR_LIBRARY_INCLUDES ${LARKMOOR_LIBRARY_INCLUDES} ${ARG_INCLUDE} PARENT_SCOPE)
  file(REMOVE_RECURSE ${LARKMOOR_LIBRARY_OUT}/${name})
endfunction()

# larkmoor_library_headers(<name> <root> <pattern>...)
#   The headers of the library under <root>, as the code names them (`asio.hpp`, `asio/*`: a pattern
#   ending in `/*` takes the whole folder). Each gets its refusal stub.
function(larkmoor_library_headers name root)
  set(stubs ${LARKMOOR_LIBRARY_OUT}/${name})
  foreach(pattern ${ARGN})
    if(pattern MATCHES "/\\*$")
      file(GLOB_RECURSE found RELATIVE ${root} ${root}/${pattern})
    else()
      file(GLOB found RELATIVE ${root} ${root}/${pattern})
    endif()
    foreach(h ${found})
      if(NOT IS_DIRECTORY ${root}/${h})
        file(WRITE ${stubs}/${h}
          "#error \"<${h}> is in the library '${name}', which the including file's layer may not use: a layer uses only the libraries listed under USES for it in cmake/Layers.cmake, and those that the layers it sees list under EXPOSES. Reach it through the platform layer that wraps it.\"\n")
      endif()
    endforeach()
  endforeach()
endfunction()
