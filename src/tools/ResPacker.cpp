// The resource half of the packer: a bundle per asset of the tree, dependencies from references.
#include <deque>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>

#include "assets/ResourceNames.h"
#include "platform/bundle/Archive.h"
#include "platform/bundle/Assets.h"
#include "platform/bundle/BundleError.h"
#include "platform/bundle/BundleManifest.h"
#include "platform/fs/Files.h"
#include "tools/Packer.h"
#include "tools/SourceTree.h"

namespace fs = std::filesystem;

namespace {
// One bundle in memory. The first pass fills it, the second follows the direct sets to full
// dependency lists, and the third writes it out.
struct PendingBundle {
    std::vector<platform::ArchiveEntry> entries;
    std::set<std::string> direct;  // bundles it references
    std::string source;            // the file (or folder) it came from, for messages
};

// Packing these formats again would cost time and save next to nothing; callers pass the negated
// answer to the archive entry. The comparison is exact, so ".PNG" does not match.
bool AlreadyCompressed(const std::string& extension) {
    return extension == ".png" || extension == ".ogg" || extension == ".mp3" || extension == ".jpg";
}

std::string Join(const std::string& root, const std::string& rel) { return (fs::path(root) / rel).string(); }
}  // namespace

size_t Packer::PackResources(const std::string& resDir, const std::string& outDir, const std::string& manifestName,
                             bool abEncrypt) {
    std::error_code ec;
    if (!fs::is_directory(resDir, ec)) throw std::runtime_error("no resource folder: " + resDir);
    const std::vector<std::string> files = tools::ListSourceTree(resDir);

    // Assets refer to each other by their path in the tree; reading one during the pack checks it.
    platform::ReferenceReader fromTree = [&](const std::string& ref) -> std::string {
        if (ref.empty() || ref.find("..") != std::string::npos || ref[0] == '/')
            throw platform::BundleError("reference \"" + ref + "\" leaves the resource tree");
        const std::string path = Join(resDir, ref);
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(path, ec)))
            throw platform::BundleError("reference \"" + ref + "\": no such file in " + resDir);
        try {
            return platform::fs::ReadAll(path, platform::fs::kMaxResourceBytes);
        } catch (const std::exception& e) {
            throw platform::BundleError("reference \"" + ref + "\": " + e.what());
        }
    };
    const platform::AssetRefs treeRefs{fromTree, fromTree};

    std::map<std::string, PendingBundle> bundles;
    for (const auto& rel : files) {
        const std::string bundle = ResourceBundleName(rel);
        if (bundle.empty()) continue;  // clips and other files travel with the asset that names them
        const std::string bytes = platform::fs::ReadAll(Join(resDir, rel), platform::fs::kMaxResourceBytes);
        if (rel.rfind("UI/", 0) == 0) {
            // A UI package: every file of its folder, named relative to it.
            auto& b = bundles[bundle];
            const size_t cut = rel.find('/', 3) + 1;
            if (b.source.empty()) b.source = rel.substr(0, cut - 1);
            b.entries.push_back({rel.substr(cut), bytes});
            continue;
        }
        auto [at, added] = bundles.emplace(bundle, PendingBundle{});
        if (!added) throw std::runtime_error(at->second.source + " and " + rel + " would share the bundle " + bundle);
        PendingBundle& b = at->second;
        b.source = rel;
        const std::string extension = EntryExtensionFor(ExtensionOf(rel));
        if (const platform::AssetKind* kind =
                platform::AssetKindOf(extension == ".prefab"        ? std::type_index(typeid(platform::GameObject))
                                      : extension == ".png"         ? std::type_index(typeid(platform::Texture2D))
                                      : extension == ".mat"         ? std::type_index(typeid(platform::Material))
                                      : extension == ".soundbank"   ? std::type_index(typeid(platform::SoundBank))
                                      : extension == ".spriteatlas" ? std::type_index(typeid(platform::SpriteAtlas))
                                                                    : std::type_index(typeid(void)))) {
            try {
                platform::EngineObject checked = kind->read(bytes, BundleAssetName(bundle), rel, treeRefs);
                kind->destroy(checked);
            } catch (const platform::BundleError& e) {
                throw std::runtime_error(std::string("cannot pack ") + e.what());
            }
        }
        b.entries.push_back({BundleAssetName(bundle) + extension, bytes, !AlreadyCompressed(extension)});
        platform::AssetReferences refs = platform::ReferencesOf(bytes, extension, rel);
        for (const auto& ref : refs.other) {
            const std::string dep = ResourceBundleName(ref);
            if (dep.empty()) throw std::runtime_error(rel + ": reference \"" + ref + "\" is not an asset");
            if (dep != bundle) b.direct.insert(dep);
        }
        std::set<std::string> clips;
        for (const auto& clip : refs.sameBundle)
            if (clips.insert(clip).second)
                b.entries.push_back({clip, fromTree(clip), !AlreadyCompressed(ExtensionOf(clip))});
    }

    // All dependencies of each bundle, nearest first, and no cycles.
    platform::BundleManifest manifest;
    std::map<std::string, std::vector<std::string>> all;
    for (const auto& [name, b] : bundles) {
        std::vector<std::string> order;
        std::set<std::string> seen;
        std::deque<std::string> queue(b.direct.begin(), b.direct.end());
        while (!queue.empty()) {
            std::string d = queue.front();
            queue.pop_front();
            if (d == name) throw std::runtime_error(b.source + " depends on itself through its references");
            if (!seen.insert(d).second) continue;
            auto it = bundles.find(d);
            if (it == bundles.end())
                throw std::runtime_error(b.source + " references bundle " + d + ", which is not packed");
            order.push_back(d);
            for (const auto& next : it->second.direct) queue.push_back(next);
        }
        all[name] = std::move(order);
    }
    for (auto& [name, b] : bundles) {
        platform::BundleFile file = platform::MakeBundleFile(platform::WriteArchive(b.entries), abEncrypt);
        platform::fs::WriteAtomic(Join(outDir, name), file.bytes);
        manifest.Add({name, file.hash, all[name]});
    }
    platform::fs::WriteAtomic(Join(outDir, manifestName), manifest.ToArchive());
    return bundles.size();
}
