# The layers of src/ and what each may include. This table is the one place to change.
#
#   larkmoor_layer(<folder under src/>  SEES <layers it includes directly>)
#
# Listed bottom to top: a layer may only name layers above its own line, and it sees those layers
# plus everything they see. An include of anything else stops the compile ("... is in the layer
# 'host', which the including file's layer does not see"), and a folder under src/ that has no line
# here stops the configure. A new subsystem folder gets one line, after the layers it includes and
# before the layers that will include it. Each layer builds as the static library larkmoor_<name> (`/` becomes `_`); the
# umbrella `larkmoor` links them all for the command line, the tests and the benchmarks.
#
# The platform layer (src/platform/*) sees nothing outside src/platform/. System code reaches
# libraries and the operating system only through it, so it builds for the phone unchanged;
# src/tools is the desktop-only top.
include(${CMAKE_CURRENT_LIST_DIR}/LayerRules.cmake)

# ---- platform: stand-ins for the engine, the phone and the libraries -----------------------------
# Libraries that only some commands need, opened on first use (see platform/dl/Library.h).
larkmoor_layer(platform/dl)
larkmoor_layer(platform/fs)
larkmoor_layer(platform/crypto    SEES platform/fs platform/dl)
larkmoor_layer(platform/json      SEES platform/fs)
larkmoor_layer(platform/math)
larkmoor_layer(platform/xml       SEES platform/fs)
larkmoor_layer(platform/net)
larkmoor_layer(platform/render    SEES platform/fs platform/dl)
larkmoor_layer(platform/audio     SEES platform/fs platform/dl)
larkmoor_layer(platform/engine    SEES platform/fs platform/render platform/audio)
larkmoor_layer(platform/sproto)
larkmoor_layer(platform/lua       SEES platform/engine platform/sproto)
larkmoor_layer(platform/http      SEES platform/engine platform/fs platform/crypto platform/dl)
larkmoor_layer(platform/bundle    SEES platform/engine platform/crypto platform/json platform/fs
                                       platform/dl)
larkmoor_layer(platform/tween     SEES platform/engine platform/lua)
larkmoor_layer(platform/ui        SEES platform/engine platform/render platform/tween platform/json
                                       platform/bundle platform/fs platform/lua)
larkmoor_layer(platform/services  SEES platform/engine platform/json platform/crypto platform/fs platform/ui)

# ---- the system, bottom to top -----------------------------------------------------------------
# The build switches and root paths: the one system header every subsystem may read.
larkmoor_layer(config       SEES platform/engine)
larkmoor_layer(util         SEES config platform/engine platform/lua platform/fs platform/math platform/crypto platform/xml)
larkmoor_layer(assets       SEES util platform/bundle platform/json)
larkmoor_layer(net          SEES util platform/net platform/crypto)
larkmoor_layer(launcher     SEES util platform/http platform/crypto platform/json)
larkmoor_layer(audio        SEES assets platform/audio)
larkmoor_layer(camera       SEES util platform/render platform/ui)
larkmoor_layer(bridges      SEES util platform/services platform/http)
larkmoor_layer(level_editor SEES assets platform/ui)
larkmoor_layer(host         SEES assets net launcher audio camera bridges level_editor platform/ui)
# The packer and the development servers: desktop programs over the subsystems, never the script
# host itself.
larkmoor_layer(tools        SEES assets net launcher audio camera bridges level_editor platform/http)

larkmoor_layers_build()
