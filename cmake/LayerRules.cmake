# The machinery behind cmake/Layers.cmake: one static library per layer, compiled against an include
# view that holds only what the layer may see, so an upward include fails to compile.
#
# For a layer `util` that sees `config` and `platform/engine`, the build tree holds
#   layers/view/util/util            -> src/util
#   layers/view/util/config          -> src/config
#   layers/view/util/platform/engine -> src/platform/engine
# and util's sources are compiled with `-I layers/view/util` only (never `-I src`). Behind the view
# comes layers/refuse/: every project header as a stub that stops the compile with a message naming
# the header's layer, so `#include "host/LuaManager.h"` from util reads as a layering error rather than
# a missing file. Every layer also compiles one generated file that includes each of its headers, so
# a header that reaches upward fails even when only higher layers include it.

set(LARKMOOR_LAYER_ROOT ${PROJECT_SOURCE_DIR}/src)
set(LARKMOOR_LAYER_OUT ${PROJECT_BINARY_DIR}/layers)
set(LARKMOOR_LAYERS "")
file(REMOVE_RECURSE ${LARKMOOR_LAYER_OUT}/view)  # removes the links, never what they point at

function(larkmoor_layer_id name out)
  string(REPLACE "/" "_" id "${name}")
  set(${out} ${id} PARENT_SCOPE)
endfunction()

# larkmoor_layer(<name> [SEES <lower layers>...])
#   <name>  a folder under src/ (`net`, `platform/engine`).
#   SEES    the layers it includes directly; what they see comes along. Each must be listed above.
function(larkmoor_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "SEES")
  larkmoor_layer_id(${name} id)
  if(name IN_LIST LARKMOOR_LAYERS)
    message(FATAL_ERROR "cmake/Layers.cmake: the layer '${name}' is listed twice.")
  endif()
  set(visible ${name})
  foreach(dep ${ARG_SEES})
    if(NOT dep IN_LIST LARKMOOR_LAYERS)
      message(FATAL_ERROR "cmake/Layers.cmake: '${name}' sees '${dep}', which is not listed above it. "
        "Layers are listed bottom to top and a layer sees only layers below it; move '${dep}' up "
        "(or add it) if it really is lower than '${name}'.")
    endif()
    larkmoor_layer_id(${dep} dep_id)
    list(APPEND visible ${LARKMOOR_LAYER_SEES_${dep_id}})
  endforeach()
  list(REMOVE_DUPLICATES visible)
  set(LARKMOOR_LAYER_SEES_${id} ${visible} PARENT_SCOPE)
  set(LARKMOOR_LAYER_DEPS_${id} ${ARG_SEES} PARENT_SCOPE)
  set(LARKMOOR_LAYERS ${LARKMOOR_LAYERS} ${name} PARENT_SCOPE)
endfunction()

# What a layer consists of, as paths relative to src/: every file of its folder that matches.
function(larkmoor_layer_members name pattern out)
  set(members "")
  if(IS_DIRECTORY ${LARKMOOR_LAYER_ROOT}/${name})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS RELATIVE ${LARKMOOR_LAYER_ROOT} ${LARKMOOR_LAYER_ROOT}/${name}/*)
    foreach(f ${found})
      if(f MATCHES "${pattern}")
        list(APPEND members ${f})
      endif()
    endforeach()
  endif()
  set(${out} ${members} PARENT_SCOPE)
endfunction()

function(larkmoor_layer_link target link)
  get_filename_component(dir ${link} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  file(CREATE_LINK ${target} ${link} SYMBOLIC)
endfunction()

# Checks that every folder under src/ is a layer, then makes the views, the refusal stubs and the
# targets. Sets LARKMOOR_LAYER_TARGETS.
function(larkmoor_layers_build)
  # Every folder under src/ (and under src/platform/) must be in the table.
  file(GLOB tops LIST_DIRECTORIES true CONFIGURE_DEPENDS RELATIVE ${LARKMOOR_LAYER_ROOT} ${LARKMOOR_LAYER_ROOT}/*)
  file(GLOB subs LIST_DIRECTORIES true CONFIGURE_DEPENDS RELATIVE ${LARKMOOR_LAYER_ROOT} ${LARKMOOR_LAYER_ROOT}/platform/*)
  foreach(entry ${tops} ${subs})
    if(entry STREQUAL "platform")
      continue()
    endif()
    if(NOT IS_DIRECTORY ${LARKMOOR_LAYER_ROOT}/${entry})
      message(FATAL_ERROR "src/${entry}: files belong in a layer folder (src/<subsystem>/ or src/platform/<area>/).")
    endif()
    if(NOT entry IN_LIST LARKMOOR_LAYERS)
      message(FATAL_ERROR "src/${entry} is not a layer of the build. Add one line for it to the table in "
        "cmake/Layers.cmake, after the lines of the layers it includes (the table lists the bottom layer first):\n"
        "    larkmoor_layer(${entry} SEES <the layers it includes>)\n"
        "System code sits above the platform layer; platform code sees only src/platform/.")
    endif()
  endforeach()

  # No climbing out of a view with a relative path.
  file(GLOB_RECURSE all_src CONFIGURE_DEPENDS ${LARKMOOR_LAYER_ROOT}/*.h ${LARKMOOR_LAYER_ROOT}/*.cpp)
  foreach(f ${all_src})
    file(STRINGS ${f} climbing REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]\\.\\./")
    if(climbing)
      message(FATAL_ERROR "${f}: includes with \"../\"; name the header from src/ (\"net/ByteStream.h\") "
        "so the layer rules of cmake/Layers.cmake apply to it.")
    endif()
  endforeach()

  # The refusal stubs: one per project header, behind every view.
  set(refuse ${LARKMOOR_LAYER_OUT}/refuse)
  set(stubs "")
  foreach(layer ${LARKMOOR_LAYERS})
    larkmoor_layer_members(${layer} "\\.(h|hpp)$" headers)
    foreach(h ${headers})
      file(CONFIGURE OUTPUT ${refuse}/${h} CONTENT
        "#error \"${h} is in the layer '${layer}', which the including file's layer does not see: a layer includes only the layers below it (table: cmake/Layers.cmake). Move what both need down, or list '${layer}' under SEES if that is really downward.\"\n")
      list(APPEND stubs ${refuse}/${h})
    endforeach()
  endforeach()
  file(GLOB_RECURSE old_stubs ${refuse}/*)
  foreach(s ${old_stubs})
    if(NOT s IN_LIST stubs)
      file(REMOVE ${s})
    endif()
  endforeach()

  set(targets "")
  foreach(layer ${LARKMOOR_LAYERS})
    larkmoor_layer_id(${layer} id)
    set(view ${LARKMOOR_LAYER_OUT}/view/${id})
    file(MAKE_DIRECTORY ${view})
    foreach(seen ${LARKMOOR_LAYER_SEES_${id}})
      if(IS_DIRECTORY ${LARKMOOR_LAYER_ROOT}/${seen})
        larkmoor_layer_link(${LARKMOOR_LAYER_ROOT}/${seen} ${view}/${seen})
      endif()
    endforeach()

    larkmoor_layer_members(${layer} "\\.cpp$" sources)
    larkmoor_layer_members(${layer} "\\.(h|hpp)$" headers)
    list(TRANSFORM sources PREPEND ${LARKMOOR_LAYER_ROOT}/)
    # Each header on its own terms: included once from inside the layer.
    set(check "// Generated: every header of the layer ${layer}, so each is compiled under its rules.\n")
    foreach(h ${headers})
      string(APPEND check "#include \"${h}\"\n")
    endforeach()
    file(CONFIGURE OUTPUT ${LARKMOOR_LAYER_OUT}/check/${id}_headers.cpp CONTENT "${check}")
    list(APPEND sources ${LARKMOOR_LAYER_OUT}/check/${id}_headers.cpp)

    set(target larkmoor_${id})
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PRIVATE ${view} ${refuse})
    foreach(dep ${LARKMOOR_LAYER_DEPS_${id}})
      larkmoor_layer_id(${dep} dep_id)
      target_link_libraries(${target} PUBLIC larkmoor_${dep_id})
    endforeach()
    target_link_libraries(${target} PUBLIC larkmoor_deps)
    target_compile_definitions(${target} PUBLIC LARKMOOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    larkmoor_warnings(${target})
    list(APPEND targets ${target})
  endforeach()
  set(LARKMOOR_LAYER_TARGETS ${targets} PARENT_SCOPE)
endfunction()
