// The launcher: first-run extraction of the packaged version records and manifest bundles into the
// writable data folder, the update check against an update server, and a plain HTTP POST.
#pragma once

#include <atomic>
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
    // Brings the pass's changed files (name, digest), in record order, up to date. Local digests
    // are checked and files downloaded in parallel, but every report, every file put in place and
    // the first failure come in record order, exactly as one file after the other would give them.
    // Sets `failed` when a file could not be brought up to date (the update then ends); downloads
    // after it are cancelled and their temp files removed.
    platform::Task UpdateFiles(std::string url, std::vector<std::pair<std::string, std::string>> files,
                               std::string dirName, bool& failed);
    // Downloads to `temp` (a fresh DownloadTempPath of `file` when empty); `cancelled`, once set,
    // ends the download.
    void BeginDownload(const std::string& url, const std::string& file, const std::string& temp = {},
                       std::shared_ptr<const std::atomic<bool>> cancelled = {});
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
        struct Arrival {
            std::string error;   // empty: the bytes are in the temp file
            std::string digest;  // of what arrived
        };
        std::mutex lock;
        std::vector<std::string> files;           // downloadFiles
        std::map<std::string, size_t> finished;   // by local path
        std::map<std::string, Arrival> arrivals;  // by temp path, until the update takes them
    };
    static void HandleNotice(const std::shared_ptr<DownloadBook>& book, const NotiData& data);
    void SetPaths();
    void Report(const StatusCallback& callback, const std::string& status);

    std::shared_ptr<DownloadBook> book_ = std::make_shared<DownloadBook>();
};

}  // namespace Larkmoor
