// The bundle manifest: its field table, its rules and the look-ups the loaders use.
#include "platform/bundle/BundleManifest.h"

#include "platform/bundle/Archive.h"
#include "platform/bundle/AssetBundle.h"
#include "platform/bundle/BundleError.h"
#include "platform/bundle/BundleOffset.h"
#include "platform/json/Json.h"
#include "platform/json/Record.h"

namespace platform {

namespace {
namespace json = platform::json;

// Wraps the list because the JSON document is an object with a "bundles" member, not a bare array.
struct ManifestRecord {
    std::vector<BundleInfo> bundles;
};

// An entry without name or hash is refused; dependencies may be left out, and the list then stays
// empty.
const json::Table<BundleInfo>& BundleInfoTable() {
    using F = json::Fields<BundleInfo>;
    static const json::Table<BundleInfo> kTable{{
        F::Member("name", &BundleInfo::name).Required(),
        F::Member("hash", &BundleInfo::hash).Required(),
        F::Member("dependencies", &BundleInfo::dependencies),
    }};
    return kTable;
}

// FromJson reads and ToJson writes through this one table, so a change here alters both directions
// at once.
const json::Table<ManifestRecord>& ManifestTable() {
    using F = json::Fields<ManifestRecord>;
    static const json::Table<ManifestRecord> kTable{{
        F::Records("bundles", &ManifestRecord::bundles, BundleInfoTable(), /*required=*/true),
    }};
    return kTable;
}
}  // namespace

// Reads into a plain record, then passes each entry through Add, so parsed and hand-built
// manifests obey the same name and hash rules. Dependencies wait until all entries are in, because
// a bundle may name one listed after it.
BundleManifest BundleManifest::FromJson(std::string_view text, const std::string& source) {
    ManifestRecord record;
    try {
        json::ReadRecord(ManifestTable(), text, source, record);
    } catch (const JsonParseError& e) {
        throw BundleError(e.what());
    } catch (const json::RecordError& e) {
        // An empty path means the error concerns the document as a whole rather than one member.
        throw BundleError(source + ": bad manifest: " + (e.path.empty() ? "document" : e.path) + ": " + e.reason);
    }
    auto bad = [&](const std::string& why) { return BundleError(source + ": bad manifest: " + why); };
    BundleManifest m;
    size_t i = 0;
    for (auto& info : record.bundles) {
        // Add does not know the entry's position, so it is put in front of the message: a bad
        // second entry reports "bundles[1]".
        std::string at = "bundles[" + std::to_string(i++) + "]";
        try {
            m.Add(std::move(info));
        } catch (const BundleError& e) {
            throw bad(at + ": " + e.what());
        }
    }
    // A dependency must be a bundle of the same folder, else its loads could never be satisfied.
    for (const auto& b : m.bundles_)
        for (const auto& d : b.dependencies) {
            // Once this loop has passed, each dependency is known to be in index_, so the at()
            // call in the next loop cannot miss.
            if (!m.index_.count(d)) throw bad(b.name + " depends on unlisted bundle " + d);
            if (d == b.name) throw bad(b.name + " depends on itself");
        }
    // Loaders follow dependencies recursively: a cycle would never finish loading.
    for (const auto& b : m.bundles_)
        for (const auto& d : b.dependencies)
            for (const auto& back : m.bundles_[m.index_.at(d)].dependencies)
                if (back == b.name) throw bad(b.name + " and " + d + " depend on each other");
    return m;
}

// The manifest holds its own strings, so it stays valid after the bundle is gone.
BundleManifest BundleManifest::FromBundle(const AssetBundle& bundle) {
    std::string why;
    auto text = bundle.ReadEntry(kEntryName, &why);
    if (!text) throw BundleError("manifest bundle " + bundle.name() + " holds no manifest: " + why);
    return FromJson(*text, bundle.name() + "/" + kEntryName);
}

BundleManifest BundleManifest::LoadFile(const std::string& path) {
    std::string why;
    auto bundle = AssetBundle::LoadFromFile(path, 0, &why);
    if (!bundle) throw BundleError("cannot load manifest bundle: " + why);
    return FromBundle(*bundle);
}

std::string BundleManifest::ToJson() const {
    return DumpIndented(ManifestTable().Write(ManifestRecord{bundles_}), 2) + "\n";
}

std::string BundleManifest::ToArchive() const { return WriteArchive({{kEntryName, ToJson()}}); }

// All checks run before either container changes, so a refused bundle leaves the manifest as it
// was. Dependencies are not looked up here, since they may name bundles still to be added.
void BundleManifest::Add(BundleInfo info) {
    if (info.name.empty()) throw BundleError("empty bundle name");
    // Names become file paths inside the bundle folder: a downloaded manifest must not reach outside it.
    if (info.name[0] == '/' || info.name.find('\\') != std::string::npos || info.name == ".." ||
        info.name.rfind("../", 0) == 0 || info.name.find("/../") != std::string::npos ||
        (info.name.size() >= 3 && info.name.compare(info.name.size() - 3, 3, "/..") == 0))
        throw BundleError("bundle name \"" + info.name + "\" leaves the bundle folder");
    if (!IsContentHash(info.hash)) throw BundleError(info.name + ": malformed hash \"" + info.hash + "\"");
    if (index_.count(info.name)) throw BundleError("bundle " + info.name + " is listed twice");
    // The size before push_back is the position the bundle is about to take. The name is copied
    // here first, because the next line moves info away.
    index_.emplace(info.name, bundles_.size());
    bundles_.push_back(std::move(info));
}

std::vector<std::string> BundleManifest::GetAllAssetBundles() const {
    std::vector<std::string> names;
    names.reserve(bundles_.size());
    for (const auto& b : bundles_) names.push_back(b.name);
    return names;
}

// The pointer aims into bundles_, so a later Add may reallocate the vector and leave it dangling.
const BundleInfo* BundleManifest::Find(const std::string& name) const {
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : &bundles_[it->second];
}

// Returns the recorded list without walking further, so it is complete only if the manifest lists
// indirect dependencies too.
std::vector<std::string> BundleManifest::GetAllDependencies(const std::string& name) const {
    const BundleInfo* b = Find(name);
    return b ? b->dependencies : std::vector<std::string>{};
}

// Add admits only well-formed hashes, so BundleOffset does not throw for a listed bundle.
int BundleManifest::GetOffset(const std::string& name, bool withLeadIn) const {
    if (!withLeadIn) return 0;
    const BundleInfo* b = Find(name);
    return b ? BundleOffset(b->hash) : 0;
}

std::optional<std::string> BundleManifest::GetAssetBundleHash(const std::string& name) const {
    const BundleInfo* b = Find(name);
    if (!b) return std::nullopt;
    return b->hash;
}

}  // namespace platform
