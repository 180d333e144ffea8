// The launcher: first-run extraction of the packaged version records and manifest bundles into the
// writable data folder, the update check against an update server, and a plain HTTP POST.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "launcher/ThreadManager.h"
#include "launcher/VersionData.h"
#include "platform/engine/Component.h"
#include "platform/engine/Task.h"

namespace Larkmoor {

class LaunchManager : public platform::Component {
public:
    using StatusCallback = std::function<void(const std::string&)>;

    // The live launcher; set when the component is created.
    static LaunchManager* instance;

    LaunchManager();
    ~LaunchManager() override;

    StatusCallback resStatusCallback;
    StatusCallback downloadStatusCallback;
    std::string resVersionPath;
    std::string scriptVersionPath;
    std::string packageJsonPath;
    ResVersionData resVersionData;
    ScriptVersionData scriptVersionData;
    platform::EndOfFrame wf;

    // First-run extraction.
    void CheckExtractResource(StatusCallback onResCallback);
    platform::Task OnExtractResource(bool isResExtractAll, bool isScriptExtractAll, bool isPackJsonExtract);
    // A packaged record that cannot be read sets `failed` after reporting "Extract Failed：" with the
    // file and the member at fault.
    platform::Task Extract(std::string versionFileName, std::string dirName, VersionData& vData, bool& failed);
    platform::Task Extract2(std::string name);

    // Update check and download.
    void CheckUpdate(std::string url, StatusCallback onUpadateCallback, int resVersion, int patchVersion);
    platform::Task OnUpdateResource(std::string url, int resVersion, int patchVersion);
    // Sets `failed` when the file could not be brought up to date (the update then ends).
    platform::Task UpdateFile(std::string url, std::string fileName, std::string md5, std::string dirName,
                              bool& failed);
    // Downloads to `temp` (a fresh DownloadTempPath of `file` when empty).
    void BeginDownload(const std::string& url, const std::string& file, const std::string& temp = {});
    void OnThreadCompleted(const NotiData& data);
    bool IsDownloadOK(const std::string& file);
    void OnUpdateFailed(const std::string& file);
    // Local paths of finished downloads, in the order they finished (a copy; appended on the
    // transfer's thread).
    std::vector<std::string> downloadFiles() const;

    void NetPost(std::string url, StatusCallback onCallback);
    platform::Task CorNetPost(std::string url, StatusCallback onCallback);

    // The MD5 digest of a file as 32 lower-case hex digits; throws "md5file() fail, error:..." .
    static std::string md5file(const std::string& file);

private:
    // Finished and failed downloads, shared with the transfer threads.
    struct DownloadBook {
        std::mutex lock;
        std::vector<std::string> files;
        std::map<std::string, size_t> finished;
        std::map<std::string, std::string> digests;  // of the last finished download of each path
        std::map<std::string, size_t> failed;
    };
    static void HandleNotice(const std::shared_ptr<DownloadBook>& book, std::weak_ptr<Component> self,
                             const NotiData& data);
    void SetPaths();
    void Report(const StatusCallback& callback, const std::string& status);

    std::shared_ptr<DownloadBook> book_ = std::make_shared<DownloadBook>();
};

}  // namespace Larkmoor
