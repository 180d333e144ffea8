#include "platform/bundle/BundleManifest.h"

#include "platform/bundle/Archive.h"
#include "platform/bundle/AssetBundle.h"
#include "platform/bundle/BundleError.h"
#include "platform/bundle/BundleOffset.h"
#include "platform/json/Json.h"

namespace platform {

BundleManifest BundleManifest::FromJson(std::string_view text, const std::string& source) {
    OrderedJson doc;
    try {
        doc = ParseJson(text, source);
    } catch (const JsonParseError& e) {
        throw BundleError(e.what());
    }
    auto bad = [&](const std::string& why) { return BundleError(source + ": bad manifest: " + why); };
    if (!doc.is_object() || !doc.contains("bundles") || !doc["bundles"].is_array())
        throw bad("expected an object with a \"bundles\" array");
    BundleManifest m;
    size_t i = 0;
    for (const auto& b : doc["bundles"]) {
        std::string at = "bundle " + std::to_string(i++);
        if (!b.is_object()) throw bad(at + " is not an object");
        if (!b.contains("name") || !b["name"].is_string()) throw bad(at + " has no \"name\" string");
        if (!b.contains("hash") || !b["hash"].is_string()) throw bad(at + " has no \"hash\" string");
        BundleInfo info;
        info.name = b["name"].get<std::string>();
        info.hash = b["hash"].get<std::string>();
        if (b.contains("dependencies")) {
            if (!b["dependencies"].is_array()) throw bad(at + ": \"dependencies\" is not an array");
            for (const auto& d : b["dependencies"]) {
                if (!d.is_string()) throw bad(at + ": a dependency is not a string");
                info.dependencies.push_back(d.get<std::string>());
            }
        }
        try {
            m.Add(std::move(info));
        } catch (const BundleError& e) {
            throw bad(at + ": " + e.what());
        }
    }
    // A dependency must be a bundle of the same folder, else its loads could never be satisfied.
    for (const auto& b : m.bundles_)
        for (const auto& d : b.dependencies) {
            if (!m.index_.count(d)) throw bad(b.name + " depends on unlisted bundle " + d);
            if (d == b.name) throw bad(b.name + " depends on itself");
        }
    return m;
}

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
    OrderedJson list = OrderedJson::array();
    for (const auto& b : bundles_) {
        OrderedJson e = OrderedJson::object();
        e["name"] = b.name;
        e["hash"] = b.hash;
        e["dependencies"] = b.dependencies;
        list.push_back(std::move(e));
    }
    OrderedJson doc = OrderedJson::object();
    doc["bundles"] = std::move(list);
    return DumpIndented(doc, 2) + "\n";
}

std::string BundleManifest::ToArchive() const { return WriteArchive({{kEntryName, ToJson()}}); }

void BundleManifest::Add(BundleInfo info) {
    if (info.name.empty()) throw BundleError("empty bundle name");
    if (!IsContentHash(info.hash)) throw BundleError(info.name + ": malformed hash \"" + info.hash + "\"");
    if (index_.count(info.name)) throw BundleError("bundle " + info.name + " is listed twice");
    index_.emplace(info.name, bundles_.size());
    bundles_.push_back(std::move(info));
}

std::vector<std::string> BundleManifest::GetAllAssetBundles() const {
    std::vector<std::string> names;
    names.reserve(bundles_.size());
    for (const auto& b : bundles_) names.push_back(b.name);
    return names;
}

const BundleInfo* BundleManifest::Find(const std::string& name) const {
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : &bundles_[it->second];
}

std::vector<std::string> BundleManifest::GetAllDependencies(const std::string& name) const {
    const BundleInfo* b = Find(name);
    return b ? b->dependencies : std::vector<std::string>{};
}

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
