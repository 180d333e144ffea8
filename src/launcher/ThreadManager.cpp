// The download worker thread.
#include "launcher/ThreadManager.h"

#include <fmt/format.h>

#include "platform/engine/EngineLog.h"
#include "platform/fs/Files.h"
#include "util/Log.h"

namespace Larkmoor {

std::mutex ThreadManager::m_lockObject;
std::deque<ThreadEvent> ThreadManager::events;

std::string DownloadTempPath(const std::string& file) {
    // Hidden and not yet taken: any name is a legal record name, so a fixed pattern such as
    // file + ".download" could be another record's file.
    return platform::fs::FreshHiddenSibling(file, ".download");
}

ThreadManager::ThreadManager() {
    m_SyncEvent = [this](const NotiData& d) { OnSyncEvent(d); };
    Start();
}

ThreadManager::~ThreadManager() { Dispose(); }

void ThreadManager::Start() {
    std::lock_guard lock(startMutex_);
    if (running_) return;
    stop_ = false;
    running_ = true;
    thread = std::thread([this] { OnUpdate(); });
}

void ThreadManager::Dispose() {
    std::lock_guard lock(startMutex_);
    if (!running_) return;
    stop_ = true;
    if (thread.joinable()) thread.join();
    running_ = false;
}

void ThreadManager::AddEvent(const ThreadEvent& ev, std::function<void(const NotiData&)> f) {
    {
        std::lock_guard lock(m_lockObject);
        func = std::move(f);
        events.push_back(ev);
    }
    Start();
}

void ThreadManager::OnUpdate() {
    while (!stop_) {
        {
            std::lock_guard lock(m_lockObject);
            if (!events.empty()) {
                ThreadEvent ev = std::move(events.front());
                events.pop_front();
                if (ev.Key == NotiConst::UPDATE_DOWNLOAD) {
                    try {
                        OnDownloadFile(ev.evParams);
                    } catch (const std::exception& e) {
                        platform::EngineLog::Error(e.what());
                        // The launcher waits for this file: tell it the download will not come.
                        std::string target = ev.evParams.size() > 1 ? ev.evParams[1] : std::string();
                        auto notify = func;
                        if (notify) notify(NotiData(NotiConst::UPDATE_DOWNLOAD, target, e.what()));
                    }
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void ThreadManager::OnDownloadFile(const std::vector<std::string>& evParams) {
    if (evParams.size() < 2) throw std::runtime_error("UpdateDownload: needs an address and a local path");
    const std::string url = evParams[0];
    currDownFile = evParams[1];
    const std::string temp = evParams.size() > 2 ? evParams[2] : DownloadTempPath(currDownFile);
    {
        std::lock_guard lock(swMutex_);
        swStarted_ = std::chrono::steady_clock::now();
        swRunning_ = true;
    }
    platform::http::HttpClient client;
    client.DownloadProgressChanged = [this](const platform::http::DownloadProgress& p) { ProgressChanged(p); };
    client.DownloadFileAsync(url, temp,
                             [this, url, file = currDownFile](const platform::http::Response& r) {
                                 double seconds = 0;
                                 {
                                     std::lock_guard lock(swMutex_);
                                     if (swRunning_)
                                         seconds = std::chrono::duration<double>(
                                                       std::chrono::steady_clock::now() - swStarted_)
                                                       .count();
                                     swRunning_ = false;
                                 }
                                 if (r.ok()) {
                                     GM::Log::d(fmt::format("downloaded {0} in {1:.3f} s", url, seconds));
                                     m_SyncEvent(NotiData(NotiConst::UPDATE_DOWNLOAD, file));
                                 } else {
                                     platform::EngineLog::Error(fmt::format("download {0} failed: {1}", url, r.error));
                                     m_SyncEvent(NotiData(NotiConst::UPDATE_DOWNLOAD, file, r.error));
                                 }
                             });
}

void ThreadManager::ProgressChanged(const platform::http::DownloadProgress& progress) {
    if (progress.percent == 100 && progress.received == progress.total)
        GM::Log::d(fmt::format("download complete: {0} bytes", progress.received));
}

void ThreadManager::OnSyncEvent(const NotiData& data) {
    std::function<void(const NotiData&)> f;
    {
        std::lock_guard lock(m_lockObject);
        f = func;
    }
    if (f) f(data);
}

}  // namespace Larkmoor
