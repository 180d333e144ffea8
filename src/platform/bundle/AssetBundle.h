// A loaded bundle: the ZIP archive that follows a bundle file's lead-in, opened in memory.
//
// Loading never throws on bad input: a missing file, a file shorter than the offset, bytes that are
// not an archive there, or a damaged archive give a null bundle and a reason.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Task.h"

namespace platform {

class AssetBundle;
class ZipReader;
using AssetBundlePtr = std::shared_ptr<AssetBundle>;

class AssetBundle {
public:
    // Reads the file and opens the archive starting `offset` bytes in. On failure returns null; the
    // reason goes to `error` when given, otherwise to the engine log.
    static AssetBundlePtr LoadFromFile(const std::string& path, uint64_t offset = 0, std::string* error = nullptr);
    // The same over bytes already in memory; `name` is used in messages.
    static AssetBundlePtr LoadFromMemory(std::string bytes, uint64_t offset, std::string name,
                                         std::string* error = nullptr);
    // Reads and opens the file on the bundle reader thread; completes on the main thread with the
    // bundle, or null (the reason is in the engine log). A request for a file and offset that is
    // still being read joins that read instead of starting another. Call from the main thread.
    static AsyncOp<AssetBundlePtr> LoadFromFileAsync(const std::string& path, uint64_t offset = 0);
    // Reads still in flight (for tests and diagnostics).
    static size_t PendingReads();

    ~AssetBundle();
    AssetBundle(const AssetBundle&) = delete;
    AssetBundle& operator=(const AssetBundle&) = delete;

    // The path or name the bundle was loaded from.
    const std::string& name() const { return name_; }
    // False after Unload.
    bool isLoaded() const { return archive_ != nullptr; }

    // Entry names in archive order.
    std::vector<std::string> GetAllAssetNames() const;
    bool Contains(const std::string& entry) const;
    // The bytes of one entry; nothing when the entry is missing or cannot be read (damaged data,
    // encrypted, bundle unloaded).
    std::optional<std::string> ReadEntry(const std::string& entry, std::string* error = nullptr) const;
    // The entry's comment: the packer writes there the path of the file the entry was packed from
    // (scripts: "game/rules.lua"). Empty when there is none, or it is not a plain printable path.
    std::string EntrySource(const std::string& entry) const;
    // A text asset: the entry `name` + ".bytes".
    std::optional<std::string> LoadTextAsset(const std::string& name) const { return ReadEntry(name + ".bytes"); }

    // Objects made from this bundle's entries register how to destroy them, so that
    // Unload(true) can take them down with the bundle.
    void TrackLoadedObject(std::function<void()> destroy) { loadedObjects_.push_back(std::move(destroy)); }

    // Closes the archive and frees its bytes; with `unloadAllLoadedObjects` the objects loaded from
    // it are destroyed as well, otherwise they stay alive.
    void Unload(bool unloadAllLoadedObjects);

private:
    AssetBundle() = default;
    std::string name_;
    std::string bytes_;
    std::unique_ptr<ZipReader> archive_;
    std::vector<std::function<void()>> loadedObjects_;
};

}  // namespace platform
