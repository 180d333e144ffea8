# The layers of src/, what each sees and which libraries each may use. This table is the one place to
# change.
#
#   larkmoor_layer(<folder under src/>  SEES <layers it includes directly>
#                                       USES <libraries its files include>
#                                       EXPOSES <libraries its public headers include>)
#   larkmoor_backend(<folder of a layer>  BUILD desktop|null  USES <libraries>)
#
# Listed bottom to top: a layer may only name layers above its own line, and it sees those layers
# plus everything they see. An include of anything else stops the compile ("... is in the layer
# 'host', which the including file's layer does not see"), and a folder under src/ that has no line
# here stops the configure. A new subsystem folder gets one line, after the layers it includes and
# before the layers that will include it. Each layer builds as the static library larkmoor_<name> (`/` becomes `_`); the
# umbrella `larkmoor` links them all for the command line, the tests and the benchmarks.
#
# Libraries are named as cmake/Dependencies.cmake makes them. A layer may include the headers of its
# USES and EXPOSES and of what the layers it sees EXPOSE (a header of platform/json includes
# <nlohmann/json.hpp>, so whoever sees platform/json compiles it); a header of any other library stops
# the compile ("<SDL.h> is in the library 'sdl2', which the including file's layer may not use").
#
# A back end folder is part of its layer, built only in its build (-DLARKMOOR_BACKENDS=desktop, the
# default, or null), and the only place its libraries may be included. The null build leaves out
# SDL2, SDL2_ttf, OpenAL Soft and libsndfile; its own folders (`none/`) say what the seam does
# without them.
#
# The platform layer (src/platform/*) sees nothing outside src/platform/. System code reaches
# libraries and the operating system only through it, so it builds for the phone unchanged;
# src/tools is the desktop-only top.
include(${CMAKE_CURRENT_LIST_DIR}/LayerRules.cmake)

# ---- platform: stand-ins for the engine, the phone and the libraries -----------------------------
# Libraries that only some commands need, opened on first use (see platform/dl/Library.h).
larkmoor_layer(platform/dl        USES curl libzip png)
larkmoor_backend(platform/dl/desktop    BUILD desktop USES sdl2 sdl2_ttf openal sndfile)
larkmoor_layer(platform/fs        USES fmt)
larkmoor_layer(platform/crypto    SEES platform/fs platform/dl USES nettle)
larkmoor_layer(platform/json      SEES platform/fs USES fmt EXPOSES nlohmann_json)
larkmoor_layer(platform/math      EXPOSES gmp)
larkmoor_layer(platform/xml       SEES platform/fs EXPOSES pugixml)
larkmoor_layer(platform/net       USES asio)
larkmoor_layer(platform/process)
larkmoor_layer(platform/render    SEES platform/fs platform/dl USES png EXPOSES glm)
larkmoor_backend(platform/render/sdl    BUILD desktop USES sdl2 sdl2_ttf)
larkmoor_backend(platform/render/none   BUILD null)
larkmoor_layer(platform/audio     SEES platform/fs platform/dl USES fmt EXPOSES glm)
larkmoor_backend(platform/audio/openal  BUILD desktop USES openal)
larkmoor_backend(platform/audio/sndfile BUILD desktop USES sndfile)
larkmoor_backend(platform/audio/none    BUILD null)
larkmoor_layer(platform/engine    SEES platform/fs platform/render platform/audio EXPOSES glm)
larkmoor_layer(platform/sproto    EXPOSES lua)
larkmoor_layer(platform/lua       SEES platform/engine platform/sproto USES fmt EXPOSES lua glm)
larkmoor_layer(platform/http      SEES platform/engine platform/fs platform/crypto platform/dl USES curl)
larkmoor_layer(platform/bundle    SEES platform/engine platform/crypto platform/json platform/fs
                                       platform/dl USES libzip minizip zlib EXPOSES glm)
larkmoor_layer(platform/tween     SEES platform/engine platform/lua EXPOSES glm)
larkmoor_layer(platform/ui        SEES platform/engine platform/render platform/tween platform/json
                                       platform/bundle platform/fs platform/lua EXPOSES glm)
larkmoor_layer(platform/services  SEES platform/engine platform/json platform/crypto platform/fs platform/ui
                                       USES fmt)

# ---- the system, bottom to top -----------------------------------------------------------------
# The build switches and root paths: the one system header every subsystem may read.
larkmoor_layer(config       SEES platform/engine)
larkmoor_layer(util         SEES config platform/engine platform/lua platform/fs platform/math platform/crypto platform/xml
                            USES fmt)
larkmoor_layer(assets       SEES util platform/bundle platform/json)
larkmoor_layer(net          SEES util platform/net platform/crypto USES fmt)
larkmoor_layer(launcher     SEES util platform/http platform/crypto platform/json USES fmt)
larkmoor_layer(audio        SEES assets platform/audio USES fmt)
larkmoor_layer(camera       SEES util platform/render platform/ui USES fmt glm)
larkmoor_layer(bridges      SEES util platform/services platform/http USES fmt)
larkmoor_layer(level_editor SEES assets platform/ui platform/process USES fmt glm)
larkmoor_layer(host         SEES assets net launcher audio camera bridges level_editor platform/ui USES fmt)
# The packer and the development servers: desktop programs over the subsystems, never the script
# host itself. The servers are written on Asio's loop, with Boost.Beast's HTTP parser.
larkmoor_layer(tools        SEES assets net launcher audio camera bridges level_editor platform/http
                            USES boost fmt EXPOSES asio)

larkmoor_layers_build()
