// The download worker thread.
#include "launcher/ThreadManager.h"

#include <fmt/format.h>

#include "platform/engine/EngineLog.h"
#include "platform/fs/Files.h"
#include "util/Log.h"

namespace Larkmoor {

// One worker thread takes download events from a shared queue, starts each transfer and passes its
// outcome to the callback given to AddEvent. m_lockObject guards both the queue and that callback,
// while startMutex_ guards starting and stopping. Dispose ends the thread, and the next AddEvent
// brings it back.
std::mutex ThreadManager::m_lockObject;
std::deque<ThreadEvent> ThreadManager::events;

namespace {
constexpr const char* kDownloadSuffix = ".download";
}

// Fresh and not yet taken: any name is a legal record name, so a fixed pattern such as
// file + ".download" could be another record's file.
std::string DownloadTempPath(const std::string& file) { return platform::fs::TempPathBeside(file, kDownloadSuffix); }

size_t RemoveStaleDownloads(const std::string& folder) {
    return platform::fs::RemoveStaleTempFiles(folder, kDownloadSuffix);
}

ThreadManager::ThreadManager() {
    m_SyncEvent = [this](const NotiData& d) { OnSyncEvent(d); };
    Start();
}

ThreadManager::~ThreadManager() { Dispose(); }

void ThreadManager::Start() {
    std::lock_guard lock(startMutex_);
    if (running_) return;
    // Cleared before the thread starts; left true from an earlier Dispose, it would end OnUpdate
    // at once.
    stop_ = false;
    running_ = true;
    thread = std::thread([this] { OnUpdate(); });
}

void ThreadManager::Dispose() {
    std::lock_guard lock(startMutex_);
    if (!running_) return;
    // Must be set before the join, or the worker would never leave its loop. Events still queued
    // are not dropped; they wait for the next Start.
    stop_ = true;
    if (thread.joinable()) thread.join();
    running_ = false;
}

void ThreadManager::AddEvent(const ThreadEvent& ev, std::function<void(const NotiData&)> f) {
    {
        std::lock_guard lock(m_lockObject);
        // There is one callback for all events, so the newest replaces the one before, also for
        // downloads still under way.
        func = std::move(f);
        events.push_back(ev);
    }
    // Called after m_lockObject is released. Dispose holds startMutex_ while it joins a worker
    // that may be waiting for m_lockObject, so holding both here could lock up all three.
    Start();
}

void ThreadManager::OnUpdate() {
    while (!stop_) {
        {
            // Every queued item per pass: handling one only starts its transfer, and a pass per
            // item would hold hundreds of small files to one a millisecond.
            std::lock_guard lock(m_lockObject);
            while (!events.empty()) {
                ThreadEvent ev = std::move(events.front());
                events.pop_front();
                if (ev.Key != NotiConst::UPDATE_DOWNLOAD) continue;
                try {
                    OnDownloadFile(ev);
                } catch (const std::exception& e) {
                    platform::EngineLog::Error(e.what());
                    // The launcher waits for this file: tell it the download will not come.
                    std::string target = ev.evParams.size() > 1 ? ev.evParams[1] : std::string();
                    NotiData failed(NotiConst::UPDATE_DOWNLOAD, target, e.what());
                    if (ev.evParams.size() > 2) failed.temp = ev.evParams[2];
                    auto notify = func;
                    if (notify) notify(failed);
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void ThreadManager::OnDownloadFile(const ThreadEvent& ev) {
    const std::vector<std::string>& evParams = ev.evParams;
    if (evParams.size() < 2) throw std::runtime_error("UpdateDownload: needs an address and a local path");
    const std::string& url = evParams[0];
    currDownFile = evParams[1];
    const std::string temp = evParams.size() > 2 ? evParams[2] : DownloadTempPath(currDownFile);
    // Each download times itself: several run at once.
    const auto started = std::chrono::steady_clock::now();
    platform::http::HttpClient client;
    client.cancelled = ev.cancelled;
    client.DownloadFileAsync(
        url, temp, [this, url, file = currDownFile, temp, started](const platform::http::Response& r) {
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            const std::string shown = platform::http::RedactUrl(url);
            NotiData notice(NotiConst::UPDATE_DOWNLOAD, file, r.ok() ? std::string() : r.error);
            notice.temp = temp;
            if (r.ok()) {
                // The one report of a finished download.
                GM::Log::d(fmt::format("downloaded {0}: {1} bytes in {2:.3f} s", shown, r.received, seconds));
                notice.digest = r.md5;
            } else if (r.error != "cancelled") {
                platform::EngineLog::Error(fmt::format("download {0} failed: {1}", shown, r.error));
            }
            m_SyncEvent(notice);
        });
}

void ThreadManager::OnSyncEvent(const NotiData& data) {
    std::function<void(const NotiData&)> f;
    {
        std::lock_guard lock(m_lockObject);
        // Copied under the lock and called after it, so the callback may itself queue another
        // download.
        f = func;
    }
    if (f) f(data);
}

}  // namespace Larkmoor
