// Script binding of the launcher: CheckExtractResource, CheckUpdate, NetPost, md5file, instance and
// the two records.
#include "launcher/LaunchManagerBinding.h"

#include "launcher/LaunchManager.h"
#include "platform/lua/Binding.h"

namespace Larkmoor {

// Publishes the launcher and its version records to scripts, mostly as thin lambdas that forward
// to the C++ methods. Scripts get the launcher through the static instance accessor and start
// extraction, an update or a POST on it, passing a function that receives the status strings. The
// record accessors hand out pointers into the launcher itself, so a script that changes a field
// changes what the next update check compares.
void BindLaunchManager(platform::lua::State& state) {
    using platform::lua::Bind;
    // Bound before the two records below, which name it as their base and so share its methods. It
    // gets no constructor here, unlike them. Deserialize parses into the object it is called on
    // rather than making a new one.
    Bind<VersionData>(state, "Larkmoor.VersionData")
        .Property("isExtractAll", &VersionData::isExtractAll)
        .Property("isDownloadAll", &VersionData::isDownloadAll)
        // The digest listed for a file name, or nil.
        .Method("GetFileMd5",
                [](VersionData* self, const std::string& name) -> std::optional<std::string> {
                    // Looked up with find, because the map's index operator would add an empty
                    // entry for an unknown name and Serialize could then write it out.
                    auto it = self->files.find(name);
                    if (it == self->files.end()) return std::nullopt;
                    return it->second;
                })
        .Method("FileCount", [](VersionData* self) { return int(self->files.size()); })
        .Method("Serialize", [](VersionData* self) { return platform::DumpCompact(self->Serialize()); })
        .Method("Deserialize",
                [](VersionData* self, const std::string& text) { ParseVersionRecord(text, "record", *self); });
    Bind<ResVersionData>(state, "Larkmoor.ResVersionData")
        .Base<VersionData>()
        .Constructor<>()
        .Property("packageVersion", &ResVersionData::packageVersion)
        .Property("resVersion", &ResVersionData::resVersion);
    Bind<ScriptVersionData>(state, "Larkmoor.ScriptVersionData")
        .Base<VersionData>()
        .Constructor<>()
        .Property("patchVersion", &ScriptVersionData::patchVersion);

    using Callback = LaunchManager::StatusCallback;
    // No constructor is published, so a script works with a launcher that the host created.
    Bind<LaunchManager>(state, "Larkmoor.LaunchManager")
        .Method("NetPost", [](LaunchManager* self, const std::string& url, Callback cb) { self->NetPost(url, cb); })
        .Method("CheckExtractResource", [](LaunchManager* self, Callback cb) { self->CheckExtractResource(cb); })
        .Method("CheckUpdate", [](LaunchManager* self, const std::string& url, Callback cb, int resVersion,
                                  int patchVersion) { self->CheckUpdate(url, cb, resVersion, patchVersion); })
        .Static("md5file", [](const std::string& file) { return LaunchManager::md5file(file); })
        .StaticAccessor(
            "instance", [] { return LaunchManager::instance; },
            [](LaunchManager* launcher) { LaunchManager::instance = launcher; })
        // The records are the launcher's own; assigning copies the script's record into it.
        .Accessor(
            "resVersionData", [](LaunchManager* self) { return &self->resVersionData; },
            [](LaunchManager* self, ResVersionData* r) {
                // Assigning nil leaves the launcher's record as it was. Otherwise the whole record
                // is copied, flags and file list included, and later changes to the script's own
                // object have no effect on the launcher.
                if (r) self->resVersionData = *r;
            })
        .Accessor(
            "scriptVersionData", [](LaunchManager* self) { return &self->scriptVersionData; },
            [](LaunchManager* self, ScriptVersionData* r) {
                if (r) self->scriptVersionData = *r;
            });
}

}  // namespace Larkmoor
