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
#
# Libraries go the same way: behind the project's stubs come the stub trees of every library the
# layer may not use (cmake/LibraryRules.cmake), so `#include <SDL.h>` outside the render back end
# stops the compile with a message naming the library. A back end folder (`platform/render/sdl`)
# compiles as an object library of its own, with its layer's view and its layer's libraries plus its
# own, and its objects go into its layer's archive.

set(LARKMOOR_LAYER_ROOT ${PROJECT_SOURCE_DIR}/src)
set(LARKMOOR_LAYER_OUT ${PROJECT_BINARY_DIR}/layers)
set(LARKMOOR_LAYERS "")
file(REMOVE_RECURSE ${LARKMOOR_LAYER_OUT}/view)  # removes the links, never what they point at

function(larkmoor_layer_id name out)
  string(REPLACE "/" "_" id "${name}")
  set(${out} ${id} PARENT_SCOPE)
endfunction()

# The libraries named must exist in this build (cmake/Dependencies.cmake).
function(larkmoor_known_libraries who)
  foreach(lib ${ARGN})
    if(NOT lib IN_LIST LARKMOOR_LIBRARIES)
      message(FATAL_ERROR "cmake/Layers.cmake: '${who}' uses the library '${lib}', which this build does not "
        "have (LARKMOOR_BACKENDS=${LARKMOOR_BACKENDS}; the libraries are made in cmake/Dependencies.cmake).")
    endif()
  endforeach()
endfunction()

# larkmoor_layer(<name> [SEES <lower layers>...] [USES <libraries>...] [EXPOSES <libraries>...])
#   <name>   a folder under src/ (`net`, `platform/engine`).
#   SEES     the layers it includes directly; what they see comes along. Each must be listed above.
#   USES     the libraries its own files include.
#   EXPOSES  the libraries its public headers include: whoever sees the layer may include them too.
function(larkmoor_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "SEES;USES;EXPOSES")
  larkmoor_layer_id(${name} id)
  if(name IN_LIST LARKMOOR_LAYERS)
    message(FATAL_ERROR "cmake/Layers.cmake: the layer '${name}' is listed twice.")
  endif()
  larkmoor_known_libraries(${name} ${ARG_USES} ${ARG_EXPOSES})
  set(visible ${name})
  set(exposed ${ARG_EXPOSES})
  foreach(dep ${ARG_SEES})
    if(NOT dep IN_LIST LARKMOOR_LAYERS)
      message(FATAL_ERROR "cmake/Layers.cmake: '${name}' sees '${dep}', which is not listed above it. "
        "Layers are listed bottom to top and a layer sees only layers below it; move '${dep}' up "
        "(or add it) if it really is lower than '${name}'.")
    endif()
    larkmoor_layer_id(${dep} dep_id)
    list(APPEND visible ${LARKMOOR_LAYER_SEES_${dep_id}})
    list(APPEND exposed ${LARKMOOR_LAYER_EXPOSED_${dep_id}})
  endforeach()
  list(REMOVE_DUPLICATES visible)
  list(REMOVE_DUPLICATES exposed)
  set(LARKMOOR_LAYER_SEES_${id} ${visible} PARENT_SCOPE)
  set(LARKMOOR_LAYER_DEPS_${id} ${ARG_SEES} PARENT_SCOPE)
  set(LARKMOOR_LAYER_USES_${id} ${ARG_USES} PARENT_SCOPE)
  set(LARKMOOR_LAYER_EXPOSES_${id} ${ARG_EXPOSES} PARENT_SCOPE)
  set(LARKMOOR_LAYER_EXPOSED_${id} ${exposed} PARENT_SCOPE)
  set(LARKMOOR_LAYERS ${LARKMOOR_LAYERS} ${name} PARENT_SCOPE)
endfunction()

# larkmoor_backend(<folder> BUILD desktop|null [USES <libraries>...])
#   <folder>  a folder inside a layer listed above (`platform/render/sdl`): built only when
#             LARKMOOR_BACKENDS names its build, with its layer's rules plus its own libraries.
function(larkmoor_backend folder)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "BUILD" "USES")
  set(layer "")
  foreach(l ${LARKMOOR_LAYERS})
    string(FIND "${folder}" "${l}/" at)
    if(at EQUAL 0)
      set(layer ${l})
    endif()
  endforeach()
  if(NOT layer OR NOT IS_DIRECTORY ${LARKMOOR_LAYER_ROOT}/${folder})
    message(FATAL_ERROR "cmake/Layers.cmake: the back end '${folder}' is not a folder of a layer listed above it.")
  endif()
  if(NOT ARG_BUILD MATCHES "^(desktop|null)$")
    message(FATAL_ERROR "cmake/Layers.cmake: the back end '${folder}' needs BUILD desktop or BUILD null.")
  endif()
  if(ARG_BUILD STREQUAL LARKMOOR_BACKENDS)
    larkmoor_known_libraries(${folder} ${ARG_USES})
  endif()
  larkmoor_layer_id(${layer} id)
  set(LARKMOOR_LAYER_BACKENDS_${id} ${LARKMOOR_LAYER_BACKENDS_${id}} ${folder} PARENT_SCOPE)
  larkmoor_layer_id(${folder} fid)
  set(LARKMOOR_BACKEND_BUILD_${fid} ${ARG_BUILD} PARENT_SCOPE)
  set(LARKMOOR_BACKEND_USES_${fid} ${ARG_USES} PARENT_SCOPE)
endfunction()

# What a layer or a back end folder consists of, as paths relative to src/: every file of its folder
# that matches, leaving out the layer's back end folders (they are built on their own, or not at all).
function(larkmoor_layer_members name pattern out)
  set(members "")
  larkmoor_layer_id(${name} id)
  if(IS_DIRECTORY ${LARKMOOR_LAYER_ROOT}/${name})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS RELATIVE ${LARKMOOR_LAYER_ROOT} ${LARKMOOR_LAYER_ROOT}/${name}/*)
    foreach(f ${found})
      set(inside_backend FALSE)
      foreach(b ${LARKMOOR_LAYER_BACKENDS_${id}})
        string(FIND "${f}" "${b}/" at)
        if(at EQUAL 0)
          set(inside_backend TRUE)
        endif()
      endforeach()
      if(f MATCHES "${pattern}" AND NOT inside_backend)
        list(APPEND members ${f})
      endif()
    endforeach()
  endif()
  set(${out} ${members} PARENT_SCOPE)
endfunction()

# Compiles `target` under the rules: the view and the project's refusal stubs first, then the
# refusal stubs of every library it may not use, then the libraries it may use. Generates the file
# that includes each of `headers` once, so every header is compiled under these rules too.
function(larkmoor_layer_rules target view check_name headers allowed)
  set(check "// Generated: every header of ${check_name}, so each is compiled under its rules.\n")
  foreach(h ${headers})
    string(APPEND check "#include \"${h}\"\n")
  endforeach()
  string(MAKE_C_IDENTIFIER ${check_name} check_id)
  file(CONFIGURE OUTPUT ${LARKMOOR_LAYER_OUT}/check/${check_id}_headers.cpp CONTENT "${check}")
  target_sources(${target} PRIVATE ${LARKMOOR_LAYER_OUT}/check/${check_id}_headers.cpp)
  target_include_directories(${target} PRIVATE ${view} ${LARKMOOR_LAYER_OUT}/refuse)
  foreach(lib ${LARKMOOR_LIBRARIES})
    if(NOT lib IN_LIST allowed)
      target_include_directories(${target} PRIVATE ${LARKMOOR_LIBRARY_OUT}/${lib})
    endif()
  endforeach()
  target_compile_definitions(${target} PUBLIC LARKMOOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  larkmoor_warnings(${target})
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
  set(backend_targets "")
  set(all_libraries "")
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
    set(target larkmoor_${id})
    add_library(${target} STATIC ${sources})
    set(allowed ${LARKMOOR_LAYER_USES_${id}} ${LARKMOOR_LAYER_EXPOSED_${id}})
    larkmoor_layer_rules(${target} ${view} "the layer ${layer}" "${headers}" "${allowed}")
    set(LARKMOOR_LAYER_ALLOWED_${id} ${allowed} PARENT_SCOPE)
    foreach(dep ${LARKMOOR_LAYER_DEPS_${id}})
      larkmoor_layer_id(${dep} dep_id)
      target_link_libraries(${target} PUBLIC larkmoor_${dep_id})
    endforeach()
    list(TRANSFORM LARKMOOR_LAYER_USES_${id} PREPEND larkmoor_lib_ OUTPUT_VARIABLE uses)
    list(TRANSFORM LARKMOOR_LAYER_EXPOSES_${id} PREPEND larkmoor_lib_ OUTPUT_VARIABLE exposes)
    target_link_libraries(${target} PRIVATE ${uses} PUBLIC ${exposes} Threads::Threads)
    list(APPEND all_libraries ${LARKMOOR_LAYER_USES_${id}} ${LARKMOOR_LAYER_EXPOSES_${id}})

    # The back ends of this build: compiled apart under their own rules, archived with the layer.
    foreach(folder ${LARKMOOR_LAYER_BACKENDS_${id}})
      larkmoor_layer_id(${folder} fid)
      if(NOT LARKMOOR_BACKEND_BUILD_${fid} STREQUAL LARKMOOR_BACKENDS)
        continue()
      endif()
      file(GLOB_RECURSE backend_sources CONFIGURE_DEPENDS ${LARKMOOR_LAYER_ROOT}/${folder}/*.cpp)
      file(GLOB_RECURSE backend_headers CONFIGURE_DEPENDS RELATIVE ${LARKMOOR_LAYER_ROOT}
        ${LARKMOOR_LAYER_ROOT}/${folder}/*.h)
      add_library(larkmoor_${fid} OBJECT ${backend_sources})
      set(backend_allowed ${allowed} ${LARKMOOR_BACKEND_USES_${fid}})
      larkmoor_layer_rules(larkmoor_${fid} ${view} "the back end ${folder}" "${backend_headers}"
        "${backend_allowed}")
      set(LARKMOOR_LAYER_ALLOWED_${fid} ${backend_allowed} PARENT_SCOPE)
      list(TRANSFORM LARKMOOR_BACKEND_USES_${fid} PREPEND larkmoor_lib_ OUTPUT_VARIABLE backend_uses)
      target_link_libraries(larkmoor_${fid} PRIVATE ${uses} ${exposes} ${backend_uses})
      foreach(dep ${LARKMOOR_LAYER_DEPS_${id}})
        larkmoor_layer_id(${dep} dep_id)
        target_link_libraries(larkmoor_${fid} PRIVATE larkmoor_${dep_id})
      endforeach()
      target_sources(${target} PRIVATE $<TARGET_OBJECTS:larkmoor_${fid}>)
      target_link_libraries(${target} PRIVATE ${backend_uses})
      list(APPEND all_libraries ${LARKMOOR_BACKEND_USES_${fid}})
      list(APPEND backend_targets larkmoor_${fid})
    endforeach()
    list(APPEND targets ${target})
  endforeach()
  list(REMOVE_DUPLICATES all_libraries)
  set(LARKMOOR_LAYER_TARGETS ${targets} PARENT_SCOPE)
  set(LARKMOOR_BACKEND_TARGETS ${backend_targets} PARENT_SCOPE)
  set(LARKMOOR_LAYER_LIBRARIES ${all_libraries} PARENT_SCOPE)
endfunction()
