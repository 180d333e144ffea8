// How Lua modules become script bundles, shared by the packer and the module loader.
//
//   UIGenCode/Loading/UI_LoadingPanel -> bundle l_uigencode_loading_ui_loadingpanel(.sc)
//                                        asset  UI_LoadingPanel.bytes
#pragma once

#include <string>
#include <string_view>

// The script bundle of a module path as `require` sees it ("UIGenCode/Loading/UI_LoadingPanel"):
// "l", then "_" and the directory path lower-cased with "/" turned into "_", then "_" and the
// module's own name lower-cased. Without the ".sc" suffix of the file.
std::string ScriptBundleName(std::string_view modulePath);
// The same into a caller's buffer, so a lookup per `require` allocates nothing once it has grown.
void ScriptBundleNameInto(std::string& name, std::string_view modulePath);
// The text asset holding the module inside its bundle: the last path segment, case kept, + ".bytes".
std::string ScriptAssetName(std::string_view modulePath);
