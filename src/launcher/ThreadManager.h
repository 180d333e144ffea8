// The download worker: hands queued downloads to the HTTP client, whose pool of kept-alive
// connections runs several at once, with notices of finished downloads sent back from the
// transfer's own thread.
#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/Http.h"
#include "util/Singleton.h"

namespace Larkmoor {

struct NotiConst {
    static constexpr const char* UPDATE_EXTRACT = "UpdateExtract";
    static constexpr const char* UPDATE_DOWNLOAD = "UpdateDownload";
    static constexpr const char* UPDATE_PROGRESS = "UpdateProgress";
};

struct ThreadEvent {
    std::string Key;
    // For "UpdateDownload": the address, the local target path and, optionally, the temp path to
    // download to (DownloadTempPath of the target otherwise).
    std::vector<std::string> evParams;
    // Set, it ends the download as failed ("cancelled"), whether it waits or runs.
    std::shared_ptr<const std::atomic<bool>> cancelled;
};

struct NotiData {
    NotiData(std::string name, std::string param, std::string failure = {})
        : evName(std::move(name)), evParam(std::move(param)), error(std::move(failure)) {}
    std::string evName;
    std::string evParam;
    // Empty when the work succeeded; otherwise why it failed (the download did not arrive).
    std::string error;
    // A finished download: the MD5 digest of what arrived, taken on the transfer thread.
    std::string digest;
    // "UpdateDownload": the temp path the bytes went to (removed again when the download failed).
    std::string temp;
};

using ThreadSyncEvent = std::function<void(const NotiData&)>;

// A download is written beside its target under a name from here and renamed into place once its
// digest has been checked, so the loaders never see half a file. Each call gives a short hidden name,
// derived from the target's and ending in ".download", that no file in the folder has yet.
std::string DownloadTempPath(const std::string& file);
// Removes the download temp files that killed processes left under `folder`; returns how many.
size_t RemoveStaleDownloads(const std::string& folder);

// The single instance is created, and its worker started, on first use (Instance(), main thread).
class ThreadManager : public Singleton<ThreadManager> {
public:
    static std::mutex m_lockObject;
    static std::deque<ThreadEvent> events;

    // Queues work and sets where its notices go. Starts the worker again if it was stopped.
    void AddEvent(const ThreadEvent& ev, std::function<void(const NotiData&)> func);
    // Stops the worker; queued events wait for the next AddEvent.
    void Dispose();
    bool IsRunning() const { return running_; }

    ~ThreadManager();

private:
    friend class Singleton<ThreadManager>;
    ThreadManager();
    void Start();
    void OnUpdate();
    void OnDownloadFile(const ThreadEvent& ev);
    void OnSyncEvent(const NotiData& data);

    std::thread thread;
    std::atomic<bool> running_{false};
    std::atomic<bool> stop_{false};
    std::mutex startMutex_;  // serialises Start and Dispose

    std::function<void(const NotiData&)> func;  // guarded by m_lockObject
    std::string currDownFile;                   // guarded by m_lockObject
    ThreadSyncEvent m_SyncEvent;
};

}  // namespace Larkmoor
