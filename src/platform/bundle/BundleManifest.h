// The manifest of a bundle folder: every bundle in order, with its file name, content hash and all
// the bundles it depends on (directly or not). It travels as "manifest.json" inside a manifest
// bundle, which has no lead-in.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

class AssetBundle;

struct BundleInfo {
    std::string name;                       // file name inside the folder, e.g. "l_main.sc"
    std::string hash;                       // MD5 of the archive bytes, 32 lower-case hex digits
    std::vector<std::string> dependencies;  // all of them, nearest first
};

class BundleManifest {
public:
    static constexpr const char* kEntryName = "manifest.json";

    // Parses the JSON form; throws BundleError naming `source` when it is malformed or breaks the
    // manifest's rules (names unique and non-empty, hashes of 32 hex digits, dependencies listed).
    static BundleManifest FromJson(std::string_view text, const std::string& source);
    // Takes the manifest out of a loaded manifest bundle; throws BundleError when it has none.
    static BundleManifest FromBundle(const AssetBundle& bundle);
    // Loads the manifest bundle file (from byte 0) and takes its manifest; throws BundleError when
    // the file is missing or damaged.
    static BundleManifest LoadFile(const std::string& path);

    // The JSON form, members in a fixed order.
    std::string ToJson() const;
    // A manifest bundle holding this manifest (an archive; manifest bundles carry no lead-in).
    std::string ToArchive() const;

    // Adds a bundle at the end; throws BundleError when the name is taken or the hash malformed.
    void Add(BundleInfo info);

    const std::vector<BundleInfo>& bundles() const { return bundles_; }
    std::vector<std::string> GetAllAssetBundles() const;
    // Every dependency of `name`, empty when it is not listed.
    std::vector<std::string> GetAllDependencies(const std::string& name) const;
    // The content hash recorded for `name`, nothing when it is not listed.
    std::optional<std::string> GetAssetBundleHash(const std::string& name) const;
    const BundleInfo* Find(const std::string& name) const;
    // Where `name`'s archive starts in its file: BundleOffset of its recorded hash when bundles carry
    // a lead-in, else 0. An unlisted bundle has no hash and is read from 0.
    int GetOffset(const std::string& name, bool withLeadIn) const;
    bool empty() const { return bundles_.empty(); }

private:
    std::vector<BundleInfo> bundles_;
    std::unordered_map<std::string, size_t> index_;
};

}  // namespace platform
