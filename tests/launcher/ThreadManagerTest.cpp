// The download worker on its own: errors logged and reported, restart after stop.
#include "LauncherFixture.h"

#include <condition_variable>

using Larkmoor::NotiData;
using Larkmoor::ThreadEvent;
using Larkmoor::ThreadManager;

TEST_F(LauncherTest, WorkerReportsWhatItCouldNotStart) {
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::string> notices;
    auto collect = [&](const NotiData& d) {
        std::lock_guard lock(m);
        notices.push_back(d.evName + "|" + d.evParam + "|" + (d.error.empty() ? "ok" : "failed"));
        cv.notify_one();
    };
    auto& worker = ThreadManager::Instance();
    worker.Dispose();
    // Work of another kind is dropped; a download without its target cannot start.
    worker.AddEvent(ThreadEvent{"UpdateExtract", {"x", "y"}}, collect);
    worker.AddEvent(ThreadEvent{"UpdateDownload", {"http://127.0.0.1:1/x"}}, collect);
    EXPECT_TRUE(worker.IsRunning());
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return !notices.empty(); }));
    EXPECT_EQ(notices, std::vector<std::string>{"UpdateDownload||failed"});
    lock.unlock();
    EXPECT_TRUE(Logged("UpdateDownload: needs an address and a local path"));

    // A download that cannot connect reports its target as failed, and nothing is left on disk.
    const std::string target = (data / "Android/a.ab").string();
    std::filesystem::create_directories(data / "Android");
    worker.AddEvent(ThreadEvent{"UpdateDownload", {"http://127.0.0.1:1/Android/a.ab", target}}, collect);
    lock.lock();
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return notices.size() == 2; }));
    EXPECT_EQ(notices[1], "UpdateDownload|" + target + "|failed");
    EXPECT_TRUE(std::filesystem::is_empty(data / "Android"));
    lock.unlock();
    worker.Dispose();
    EXPECT_FALSE(worker.IsRunning());
}
