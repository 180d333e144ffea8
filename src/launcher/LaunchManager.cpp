// The launcher component: extraction, update check, downloads and POST.
#include "launcher/LaunchManager.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "launcher/LauncherFiles.h"
#include "platform/crypto/Digest.h"
#include "platform/engine/Dispatcher.h"
#include "platform/engine/EngineLog.h"
#include "platform/http/Http.h"

namespace fs = std::filesystem;

namespace Larkmoor {

LaunchManager* LaunchManager::instance = nullptr;

LaunchManager::LaunchManager() {
    instance = this;
    SetPaths();
}

LaunchManager::~LaunchManager() {
    if (instance == this) instance = nullptr;
}

void LaunchManager::SetPaths() {
    resVersionPath = JoinPath(WritableRoot(), "res_version");
    scriptVersionPath = JoinPath(WritableRoot(), "script_version");
    packageJsonPath = JoinPath(WritableRoot(), "package.json");
}

void LaunchManager::Report(const StatusCallback& callback, const std::string& status) {
    if (callback) callback(status);
}

// ---- First-run extraction ----

void LaunchManager::CheckExtractResource(StatusCallback onResCallback) {
    SetPaths();
    resStatusCallback = std::move(onResCallback);
    bool packReady = fs::exists(packageJsonPath);
    if (!fs::exists(resVersionPath) || !fs::exists(scriptVersionPath)) {
        StartCoroutine(OnExtractResource(false, false, packReady));
        return;
    }
    ParseVersionRecord(ReadWholeFile(resVersionPath), resVersionPath, resVersionData);
    ParseVersionRecord(ReadWholeFile(scriptVersionPath), scriptVersionPath, scriptVersionData);
    if (resVersionData.isExtractAll && scriptVersionData.isExtractAll && packReady) {
        Report(resStatusCallback, "200");
        return;
    }
    StartCoroutine(OnExtractResource(resVersionData.isExtractAll, scriptVersionData.isExtractAll, packReady));
}

platform::Task LaunchManager::OnExtractResource(bool isResExtractAll, bool isScriptExtractAll, bool isPackJsonExtract) {
    bool failed = false;
    if (!isResExtractAll) {
        Report(resStatusCallback, "res_version");
        co_await Extract("res_version", PlatformName(), resVersionData, failed);
        if (failed) co_return;
    }
    if (!isPackJsonExtract) {
        Report(resStatusCallback, "package_msg");
        co_await Extract2("package.json");
    }
    if (!isScriptExtractAll) {
        Report(resStatusCallback, "script_version");
        co_await Extract("script_version", "Script", scriptVersionData, failed);
        if (failed) co_return;
    }
    Report(resStatusCallback, "200");
    co_await platform::NextFrame{};
}

platform::Task LaunchManager::Extract(std::string versionFileName, std::string dirName, VersionData& vData,
                                      bool& failed) {
    const std::string target = JoinPath(WritableRoot(), versionFileName);
    const std::string packaged = JoinPath(PackagedRoot(), versionFileName);
    RemoveIfExists(target);
    CopyFileAtomically(packaged, target);
    co_await wf;

    // A damaged packaged record, or one with a member of the wrong type, is the packaged file's fault:
    // the scripts hear of it as of a failed update, with the file and the member, instead of waiting.
    std::string why;
    try {
        ParseVersionRecord(ReadWholeFile(target), packaged, vData);
    } catch (const std::exception& e) {
        why = e.what();
    }
    if (!why.empty()) {
        platform::EngineLog::Error(why);
        Report(resStatusCallback, "Extract Failed：" + why);
        failed = true;
        co_return;
    }
    vData.isExtractAll = false;

    const std::string source = JoinPath(JoinPath(PackagedRoot(), dirName), dirName);
    const std::string manifest = JoinPath(JoinPath(WritableRoot(), dirName), dirName);
    Report(resStatusCallback, dirName);
    fs::create_directories(JoinPath(WritableRoot(), dirName));
    RemoveIfExists(manifest);
    CopyFileAtomically(source, manifest);
    co_await wf;

    vData.isExtractAll = true;
    vData.isDownloadAll = true;
    WriteFileAtomically(target, platform::DumpCompact(vData.Serialize()));
    co_await platform::NextFrame{};
}

platform::Task LaunchManager::Extract2(std::string name) {
    const std::string target = JoinPath(WritableRoot(), name);
    RemoveIfExists(target);
    CopyFileAtomically(JoinPath(PackagedRoot(), name), target);
    co_await wf;
}

// ---- Update check ----

void LaunchManager::CheckUpdate(std::string url, StatusCallback onUpadateCallback, int resVersion, int patchVersion) {
    downloadStatusCallback = std::move(onUpadateCallback);
    StartCoroutine(OnUpdateResource(std::move(url), resVersion, patchVersion));
}

platform::Task LaunchManager::OnUpdateResource(std::string url, int resVersion, int patchVersion) {
    if (resVersionPath.empty()) SetPaths();
    // Temp files of a process killed during its downloads would otherwise stay for ever.
    for (const std::string& dir : {PlatformName(), std::string("Script")}) {
        size_t removed = RemoveStaleDownloads(JoinPath(WritableRoot(), dir));
        if (removed > 0)
            platform::EngineLog::Info("removed " + std::to_string(removed) + " unfinished downloads of an earlier run");
    }
    const std::string shownUrl = platform::http::RedactUrl(url);
    struct Pass {
        const char* status;
        const char* recordName;
        std::string dirName;
        VersionData* local;
        int* localVersion;
        int target;
        std::string* workingCopy;
    };
    ResVersionData serverRes;
    ScriptVersionData serverScript;
    const Pass passes[] = {
        {"Update resource...", "res_version", PlatformName(), &resVersionData, &resVersionData.resVersion, resVersion,
         &resVersionPath},
        {"Update script...", "script_version", "Script", &scriptVersionData, &scriptVersionData.patchVersion,
         patchVersion, &scriptVersionPath},
    };
    for (size_t i = 0; i < 2; ++i) {
        const Pass& pass = passes[i];
        if (!(*pass.localVersion < pass.target || !pass.local->isDownloadAll)) continue;
        Report(downloadStatusCallback, pass.status);
        const std::string address = url + "/" + pass.recordName;
        // What is logged and reported: a user name and password in the address never are.
        const std::string shown = shownUrl + "/" + pass.recordName;
        platform::http::Response response = co_await platform::http::GetAsync(address);
        if (!response.ok()) {
            platform::EngineLog::Error(shown + ": " + response.error);
            OnUpdateFailed(shown);
            co_return;
        }
        VersionData& server = i == 0 ? static_cast<VersionData&>(serverRes) : serverScript;
        try {
            ParseVersionRecord(response.text, shown, server);
        } catch (const std::exception& e) {
            // A record we cannot read is as good as no record: the update cannot go on.
            platform::EngineLog::Error(e.what());
            OnUpdateFailed(shown);
            co_return;
        }
        server.isExtractAll = true;
        for (const auto& [name, digest] : server.files) {
            auto local = pass.local->files.find(name);
            if (local != pass.local->files.end() && local->second == digest) continue;
            bool failed = false;
            co_await UpdateFile(url, name, digest, pass.dirName, failed);
            if (failed) co_return;
        }
        server.isDownloadAll = true;
        std::string why;
        try {
            WriteFileAtomically(*pass.workingCopy, platform::DumpCompact(server.Serialize()));
        } catch (const std::exception& e) {
            why = e.what();
        }
        if (!why.empty()) {
            platform::EngineLog::Error(why);
            OnUpdateFailed(shown);
            co_return;
        }
        // The records in memory now say what the working copies on disk say.
        if (i == 0)
            resVersionData = serverRes;
        else
            scriptVersionData = serverScript;
    }
    ThreadManager::Instance().Dispose();
    Report(downloadStatusCallback, "200");
    co_await platform::NextFrame{};
}

platform::Task LaunchManager::UpdateFile(std::string url, std::string fileName, std::string md5, std::string dirName,
                                         bool& failed) {
    const std::string address = url + "/" + dirName + "/" + fileName;
    const std::string shown = platform::http::RedactUrl(address);
    if (!IsSafeRecordFileName(fileName)) {
        platform::EngineLog::Error("refused a file name that leaves its folder: " + shown);
        OnUpdateFailed(shown);
        failed = true;
        co_return;
    }
    const std::string local = JoinPath(JoinPath(WritableRoot(), dirName), fileName);
    std::string temp;
    // The filesystem steps throw (a record naming both "a" and "a/b", a full disk, a read-only
    // folder); each such failure ends the update as failed rather than without any outcome.
    auto fail = [&](const std::string& why) {
        platform::EngineLog::Error(shown + ": " + why);
        if (!temp.empty()) {
            std::error_code ec;
            fs::remove(temp, ec);
        }
        OnUpdateFailed(shown);
        failed = true;
    };
    // A stale copy stays where it is until the new one has been checked and renamed over it, so a
    // failed download keeps what the current working record describes. Hashing a file takes long:
    // it happens on a transfer thread, never on the main thread.
    struct LocalDigest {
        std::string digest, error;  // digest empty: no such file
    };
    platform::AsyncOp<LocalDigest> hashed;
    platform::http::RunOnTransferThread([hashed, local] {
        LocalDigest d;
        try {
            std::error_code ec;
            if (fs::exists(local, ec)) d.digest = md5file(local);
        } catch (const std::exception& e) {
            d.error = e.what();
        }
        hashed.CompleteOnMainThread(std::move(d));
    });
    const LocalDigest localDigest = co_await hashed;
    if (!localDigest.error.empty()) {
        fail(localDigest.error);
        co_return;
    }
    if (localDigest.digest == md5) co_return;
    std::string why;
    Report(downloadStatusCallback, "Downloading：" + fileName);
    try {
        fs::create_directories(fs::path(local).parent_path());
        temp = DownloadTempPath(local);
    } catch (const std::exception& e) {
        why = e.what();
    }
    if (!why.empty()) {
        fail(why);
        co_return;
    }

    size_t finishedBefore, failedBefore;
    {
        std::lock_guard lock(book_->lock);
        finishedBefore = book_->finished[local];
        failedBefore = book_->failed[local];
    }
    BeginDownload(address, local, temp);
    while (true) {
        {
            std::lock_guard lock(book_->lock);
            if (book_->failed[local] > failedBefore) break;
            if (book_->finished[local] > finishedBefore) break;
        }
        co_await wf;
    }
    bool arrived;
    std::string arrivedDigest;
    {
        std::lock_guard lock(book_->lock);
        arrived = book_->finished[local] > finishedBefore;
        arrivedDigest = book_->digests[local];
    }
    try {
        // The digest was taken as the bytes arrived, on the transfer thread.
        if (!arrived)
            why = "the download did not arrive";
        else if (!fs::exists(temp) || arrivedDigest != md5)
            why = "the download does not match its digest";
        else
            fs::rename(temp, local);
    } catch (const std::exception& e) {
        why = e.what();
    }
    if (!why.empty()) fail(why);
}

void LaunchManager::BeginDownload(const std::string& url, const std::string& file, const std::string& temp) {
    ThreadEvent ev;
    ev.Key = NotiConst::UPDATE_DOWNLOAD;
    ev.evParams = {url, file, temp.empty() ? DownloadTempPath(file) : temp};
    ThreadManager::Instance().AddEvent(
        ev, [book = book_, self = weak_from_this()](const NotiData& d) { HandleNotice(book, self, d); });
}

void LaunchManager::OnThreadCompleted(const NotiData& data) { HandleNotice(book_, weak_from_this(), data); }

void LaunchManager::HandleNotice(const std::shared_ptr<DownloadBook>& book, std::weak_ptr<Component> self,
                                 const NotiData& data) {
    if (data.evName != NotiConst::UPDATE_DOWNLOAD) return;
    const std::string path = data.evParam;
    {
        std::lock_guard lock(book->lock);
        if (!data.error.empty()) {
            ++book->failed[path];
            return;
        }
        book->files.push_back(path);
        book->digests[path] = data.digest;
        ++book->finished[path];
    }
    platform::MainThreadDispatcher::Instance().Enqueue([self = std::move(self), path] {
        auto alive = self.lock();
        if (!alive) return;
        auto* launcher = static_cast<LaunchManager*>(alive.get());
        if (launcher->downloadStatusCallback) launcher->downloadStatusCallback(path);
    });
}

bool LaunchManager::IsDownloadOK(const std::string& file) {
    std::lock_guard lock(book_->lock);
    auto it = book_->finished.find(file);
    return it != book_->finished.end() && it->second > 0;
}

std::vector<std::string> LaunchManager::downloadFiles() const {
    std::lock_guard lock(book_->lock);
    return book_->files;
}

void LaunchManager::OnUpdateFailed(const std::string& file) { Report(resStatusCallback, "Update Failed：" + file); }

// ---- POST ----

void LaunchManager::NetPost(std::string url, StatusCallback onCallback) {
    StartCoroutine(CorNetPost(std::move(url), std::move(onCallback)));
}

platform::Task LaunchManager::CorNetPost(std::string url, StatusCallback onCallback) {
    platform::http::Response r = co_await platform::http::PostAsync(url);
    const std::string shown = platform::http::RedactUrl(url);
    if (!r.ok()) {
        platform::EngineLog::Info(shown + " result:" + platform::http::ResultName(r.result));
        if (onCallback) onCallback("error");
    } else {
        platform::EngineLog::Info(shown + " result:" + r.text);
        if (onCallback) onCallback(r.text);
    }
}

// ---- md5file ----

std::string LaunchManager::md5file(const std::string& file) {
    try {
        return platform::crypto::Md5FileHex(file);
    } catch (const std::system_error& e) {
        throw std::runtime_error("md5file() fail, error:" + e.code().message());
    }
}

}  // namespace Larkmoor
