// How files of the resource tree become bundles, shared by the packer and the loaders.
//
//   <any folder>/Name.prefab        -> name.prefabab      entry name.prefab
//   <any folder>/Name.png           -> name.pngab         entry name.png
//   <any folder>/Name.mat           -> name.matab         entry name.mat
//   <any folder>/Name.asset         -> name.assetab       entry name.soundbank (a sound bank, clips beside it)
//   <any folder>/Name.spriteatlas   -> Name.spriteatlasab entry Name.spriteatlas (case kept)
//   <any folder>/Name.shader        -> name.shaderab      entry name.shader
//   UI/Package/<files>              -> package.uiab       every file of the folder, names kept
#pragma once

#include <string>

// The bundle a file (path relative to the tree root, "/"-separated) goes into; empty when the
// file is not an asset.
std::string ResourceBundleName(const std::string& relPath);
// The entry extension that the asset kind of a source extension uses (".asset" -> ".soundbank").
std::string EntryExtensionFor(const std::string& sourceExtension);
// The main asset's name inside a bundle: the bundle's file name less its extension.
std::string BundleAssetName(const std::string& bundlePath);
// The extension of a path's last segment, dot included ("" when none).
std::string ExtensionOf(const std::string& path);
