// The launcher component: extraction, update check, downloads and POST.
#include "launcher/LaunchManager.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "launcher/LauncherFiles.h"
#include "platform/crypto/Digest.h"
#include "platform/engine/EngineLog.h"
#include "platform/fs/Files.h"
#include "platform/http/Http.h"

namespace fs = std::filesystem;

namespace Larkmoor {

// Runs the launcher's three jobs as coroutines: copying packaged records into the writable folder,
// bringing files up to date against a server's digests, and a plain POST. An update goes from
// CheckUpdate through OnUpdateResource to UpdateFile, which queues a download on ThreadManager and
// waits for its outcome. That outcome comes back from another thread through HandleNotice, which
// raises counters in the lock-guarded book that UpdateFile polls. Progress is told as status
// strings, and "200" marks the end of a successful extraction or update. A version record is saved
// only after the files it speaks for are in place, so an interrupted run is taken up again.
LaunchManager* LaunchManager::instance = nullptr;

LaunchManager::LaunchManager() {
    instance = this;
    SetPaths();
}

LaunchManager::~LaunchManager() {
    // A launcher created later, or a script, may have put another one here; that pointer must
    // survive this destructor.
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
    ParseVersionRecord(platform::fs::ReadAll(resVersionPath), resVersionPath, resVersionData);
    ParseVersionRecord(platform::fs::ReadAll(scriptVersionPath), scriptVersionPath, scriptVersionData);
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
        ParseVersionRecord(platform::fs::ReadAll(target), packaged, vData);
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
    platform::fs::WriteAtomic(target, platform::DumpCompact(vData.Serialize()));
    co_await platform::NextFrame{};
}

// No record goes with this copy: the file's mere presence is what CheckExtractResource later takes
// as done.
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
        std::vector<std::pair<std::string, std::string>> changed;
        for (const auto& [name, digest] : server.files) {
            auto local = pass.local->files.find(name);
            if (local == pass.local->files.end() || local->second != digest) changed.emplace_back(name, digest);
        }
        bool failed = false;
        co_await UpdateFiles(url, std::move(changed), pass.dirName, failed);
        if (failed) co_return;
        server.isDownloadAll = true;
        std::string why;
        try {
            platform::fs::WriteAtomic(*pass.workingCopy, platform::DumpCompact(server.Serialize()));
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

namespace {

// One file of an update pass. Its check job fills the fields above `checked`, then sets it.
struct FileUpdate {
    std::string name, md5, address, shown, local;
    bool upToDate = false;  // the local copy has the server's digest already
    std::string temp;       // where its download goes
    std::string error;      // the local copy could not be checked
    std::atomic<bool> checked{false};
    bool queued = false;  // main thread: its download was handed to the worker
};

struct PassFiles {
    std::vector<std::unique_ptr<FileUpdate>> files;  // record order
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
    std::atomic<size_t> checking{0};
};

// Whatever ends the pass (its end, a failure, the launcher's destruction) cancels what is left.
struct CancelOnExit {
    std::shared_ptr<std::atomic<bool>> flag;
    ~CancelOnExit() { *flag = true; }
};

// Off the main thread: hashing a file takes long.
void CheckLocalCopy(FileUpdate& f, const std::string& tempFolder, const std::atomic<bool>& cancelled) {
    if (cancelled) {
        f.error = "cancelled";
    } else {
        try {
            std::error_code ec;
            f.upToDate = fs::exists(f.local, ec) && LaunchManager::md5file(f.local) == f.md5;
            // Downloads wait in the pass's own folder, not beside their targets: a target's folders
            // are made when it is put in place, in record order, so that files downloaded ahead of
            // their turn cannot change what an earlier file finds.
            if (!f.upToDate) f.temp = DownloadTempPath(JoinPath(tempFolder, fs::path(f.local).filename().string()));
        } catch (const std::exception& e) {
            f.error = e.what();
        }
    }
    f.checked.store(true, std::memory_order_release);
}

void RemoveQuietly(const std::string& path) {
    std::error_code ec;
    if (!path.empty()) fs::remove(path, ec);
}

}  // namespace

platform::Task LaunchManager::UpdateFiles(std::string url, std::vector<std::pair<std::string, std::string>> files,
                                          std::string dirName, bool& failed) {
    const std::string folder = JoinPath(WritableRoot(), dirName);
    auto pass = std::make_shared<PassFiles>();
    CancelOnExit cancelOnExit{pass->cancelled};
    std::string failure, why;  // the first failing file's address, and why it failed
    try {
        fs::create_directories(folder);
    } catch (const std::exception& e) {
        why = e.what();
    }
    for (auto& [name, md5] : files) {
        auto f = std::make_unique<FileUpdate>();
        f->address = url + "/" + dirName + "/" + name;
        f->shown = platform::http::RedactUrl(f->address);
        f->name = std::move(name);
        f->md5 = std::move(md5);
        if (!why.empty() || !IsSafeRecordFileName(f->name)) {
            f->checked = true;  // fails when its turn comes
        } else {
            f->local = JoinPath(folder, f->name);
            ++pass->checking;
            platform::http::RunOnTransferThread([pass, f = f.get(), folder] {
                CheckLocalCopy(*f, folder, *pass->cancelled);
                --pass->checking;
            });
        }
        pass->files.push_back(std::move(f));
    }

    // Settles one file whose check (and download) is done, as the serial order reports it: the
    // "Downloading：" report, the path of a finished download, then a failure. False: it failed.
    auto settle = [&](FileUpdate& f, const DownloadBook::Arrival* arrival) {
        auto fail = [&](const std::string& reason) {
            failure = f.shown;
            why = reason;
            return false;
        };
        if (f.local.empty()) {
            if (!why.empty()) return fail(why);
            platform::EngineLog::Error("refused a file name that leaves its folder: " + f.shown);
            failure = f.shown;
            return false;
        }
        if (!f.error.empty()) return fail(f.error);
        if (f.upToDate) return true;
        Report(downloadStatusCallback, "Downloading：" + f.name);
        if (!arrival || !arrival->error.empty()) return fail("the download did not arrive");
        const bool matches = arrival->digest == f.md5;
        std::string placed;
        if (matches) {
            try {
                fs::create_directories(fs::path(f.local).parent_path());
                fs::rename(f.temp, f.local);
            } catch (const std::exception& e) {
                placed = e.what();
            }
        }
        if (!placed.empty()) return fail(placed);
        {
            std::lock_guard lock(book_->lock);
            book_->files.push_back(f.local);
            ++book_->finished[f.local];
        }
        Report(downloadStatusCallback, f.local);
        return matches || fail("the download does not match its digest");
    };
    // The arrival of a queued download, taken from the book once it is there.
    auto takeArrival = [&](const FileUpdate& f) -> std::optional<DownloadBook::Arrival> {
        std::lock_guard lock(book_->lock);
        auto it = book_->arrivals.find(f.temp);
        if (it == book_->arrivals.end()) return std::nullopt;
        DownloadBook::Arrival a = std::move(it->second);
        book_->arrivals.erase(it);
        return a;
    };

    size_t next = 0;
    while (next < pass->files.size() && failure.empty()) {
        for (auto& f : pass->files) {
            if (f->queued || !f->checked.load(std::memory_order_acquire) || f->temp.empty()) continue;
            BeginDownload(f->address, f->local, f->temp, pass->cancelled);
            f->queued = true;
        }
        while (next < pass->files.size() && failure.empty()) {
            FileUpdate& f = *pass->files[next];
            if (!f.checked.load(std::memory_order_acquire)) break;
            if (!f.temp.empty() && !f.queued) {  // checked since the round above
                BeginDownload(f.address, f.local, f.temp, pass->cancelled);
                f.queued = true;
            }
            std::optional<DownloadBook::Arrival> arrival;
            if (f.queued && !(arrival = takeArrival(f))) break;
            const bool ok = settle(f, arrival ? &*arrival : nullptr);
            if (!ok) RemoveQuietly(f.temp);
            ++next;
        }
        if (next < pass->files.size() && failure.empty()) co_await wf;
    }
    if (failure.empty()) co_return;

    // Nothing after the failing file may run on or stay behind: cancel, wait until every check
    // and every queued download has ended, and remove what arrived.
    *pass->cancelled = true;
    while (true) {
        bool busy = pass->checking > 0;
        for (size_t i = next; i < pass->files.size(); ++i) {
            FileUpdate& f = *pass->files[i];
            if (!f.queued) continue;
            if (takeArrival(f)) {
                RemoveQuietly(f.temp);
                f.queued = false;
            } else {
                busy = true;
            }
        }
        if (!busy) break;
        co_await wf;
    }
    if (!why.empty()) platform::EngineLog::Error(failure + ": " + why);
    OnUpdateFailed(failure);
    failed = true;
}

void LaunchManager::BeginDownload(const std::string& url, const std::string& file, const std::string& temp,
                                  std::shared_ptr<const std::atomic<bool>> cancelled) {
    ThreadEvent ev;
    ev.Key = NotiConst::UPDATE_DOWNLOAD;
    ev.evParams = {url, file, temp.empty() ? DownloadTempPath(file) : temp};
    ev.cancelled = std::move(cancelled);
    ThreadManager::Instance().AddEvent(ev, [book = book_](const NotiData& d) { HandleNotice(book, d); });
}

void LaunchManager::OnThreadCompleted(const NotiData& data) { HandleNotice(book_, data); }

// On the transfer's thread: the update takes the arrival in its turn.
void LaunchManager::HandleNotice(const std::shared_ptr<DownloadBook>& book, const NotiData& data) {
    if (data.evName != NotiConst::UPDATE_DOWNLOAD) return;
    std::lock_guard lock(book->lock);
    book->arrivals[data.temp] = DownloadBook::Arrival{data.error, data.digest};
}

// True once a download of this path has arrived, even if a later one failed. It says nothing about
// the digest check, which UpdateFile makes afterwards.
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

// The callback gets the reply's text on success and the word "error" on failure. Log lines use the
// redacted address.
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
    // File errors are turned into the one message form that callers expect; other exceptions pass
    // through unchanged.
    try {
        return platform::crypto::Md5FileHex(file);
    } catch (const std::system_error& e) {
        throw std::runtime_error("md5file() fail, error:" + e.code().message());
    }
}

}  // namespace Larkmoor
