// The network manager on loopback: login latency, idle CPU of a connected manager, frame-to-listener
// latency, and a 10,000-frame soak for memory and thread growth. Figures are reported as counters.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <cstring>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "net/LoginClient.h"
#include "net/NetManager.h"
#include "platform/engine/Dispatcher.h"
#include "tools/GameEchoServer.h"
#include "tools/LoginServer.h"

namespace {

using Clock = std::chrono::steady_clock;
// Length of one simulated main-thread frame, about 16.7 ms. RunFrames paces itself by it, and the
// latency budget allows one such frame on top of the send pacing.
constexpr double kFrame = 1.0 / 60;

// User plus system time of all threads in the process. For example, 1.5 s of user and 0.25 s of
// system time give 1.75.
double CpuSeconds() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// Finds the line that starts with key and parses the number after it; stol skips the blanks before
// the number and stops at a unit such as kB. The key must include the colon, or stol would meet it
// first and throw. Returns -1 when no line matches or the file can't be opened.
long StatusField(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size()));
    return -1;
}

// Runs `frames` main-thread frames of kFrame seconds, calling `each` once per frame.
template <class F>
void RunFrames(double seconds, F each) {
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    auto next = Clock::now();
    while (Clock::now() < end) {
        // Drained before each() is called, so each() sees what this frame's callbacks changed.
        platform::MainThreadDispatcher::Instance().Drain();
        if (!each()) return;
        // Advances from the previous deadline, not from the current time, so a slow frame is made
        // up by shorter sleeps after it.
        next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrame));
        std::this_thread::sleep_until(next);
    }
}

// Starts the connection and runs frames until the callback reports it up, for at most 10 seconds.
// The manager is returned either way, so a caller that depends on the connection has to check
// IsNetConnected.
std::shared_ptr<Net::NetManager> ConnectedManager(int port, std::function<void(const Net::Bytes&)> onMsg) {
    bool up = false;
    auto m = Net::NetManager::Create(nullptr);
    m->ConnectGameServer(
        "127.0.0.1", port, [&up](bool u) { up = u; }, std::move(onMsg));
    RunFrames(10, [&] { return !up; });
    return m;
}

void BM_Login(benchmark::State& state) {
    Net::LoginServerOptions o;
    o.gatePort = 7001;
    Net::LoginServer server(o);
    server.log = [](const std::string&) {};
    int port = server.Start();
    for (auto _ : state) {
        auto client = Net::LoginClient::Create({});
        std::mutex m;
        std::condition_variable cv;
        int code = 0;
        client->Connect("127.0.0.1", port, {}, [&](int c, const Net::LoginAuthResp&) {
            std::lock_guard lock(m);
            code = c;
            cv.notify_all();
        });
        std::unique_lock lock(m);
        // The predicate covers an answer that came before the wait began. After 5 seconds without
        // one, code is still 0 and fails the check for 200 below.
        cv.wait_for(lock, std::chrono::seconds(5), [&] { return code != 0; });
        if (code != 200) state.SkipWithError("login failed");
        // The callback locks m as well, so holding it during Dispose would block a late callback.
        lock.unlock();
        client->Dispose();
    }
}

void BM_IdleCpuOfConnectedManager(benchmark::State& state) {
    platform::MainThreadDispatcher::Instance().BindToCurrentThread();
    Net::GameEchoServer echo({});
    echo.log = [](const std::string&) {};
    int port = echo.Start();
    auto m = ConnectedManager(port, nullptr);
    if (!m->IsNetConnected()) state.SkipWithError("not connected");
    double percent = 0;
    for (auto _ : state) {
        double cpu0 = CpuSeconds();
        auto t0 = Clock::now();
        RunFrames(5, [] { return true; });
        double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        // CPU time over wall time: 0.05 s used in 5 s is 1 percent. Several busy threads can push
        // it above 100.
        percent = 100 * (CpuSeconds() - cpu0) / wall;
    }
    // Whole process: the manager's network thread, the socket's two threads, the main-thread frame
    // loop and the idle echo server.
    state.counters["cpu_percent_of_one_core"] = percent;
    m->Dispose();
}

void BM_FrameToListenerLatency(benchmark::State& state) {
    platform::MainThreadDispatcher::Instance().BindToCurrentThread();
    // A server that sends a stamped frame every 137 ms (out of step with the 50 ms pacing).
    asio::io_context io;
    // Port 0 lets the system pick a free one. The acceptor listens from here on, so the manager
    // can connect before the server thread reaches accept.
    asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
    int port = acceptor.local_endpoint().port();
    std::atomic<bool> stop{false};
    std::thread server([&] {
        asio::ip::tcp::socket s(io);
        acceptor.accept(s);
        while (!stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(137));
            int64_t ns = Clock::now().time_since_epoch().count();
            // Two length bytes, high byte first, announce the 8-byte body that holds the send
            // time.
            uint8_t frame[10] = {0, 8};
            std::memcpy(frame + 2, &ns, 8);
            std::error_code ec;
            // The error code overload is used because an exception leaving this thread would end
            // the process. A closed connection just stops the loop.
            asio::write(s, asio::buffer(frame), ec);
            if (ec) return;
        }
    });
    double sum = 0, worst = 0;
    int n = 0;
    auto m = ConnectedManager(port, [&](const Net::Bytes& b) {
        int64_t ns;
        std::memcpy(&ns, b.data(), 8);
        // Both stamps come from the same steady clock in one process, so they can be subtracted
        // directly.
        double ms = double(Clock::now().time_since_epoch().count() - ns) / 1e6;
        sum += ms;
        worst = std::max(worst, ms);
        ++n;
    });
    for (auto _ : state) RunFrames(8, [] { return true; });
    stop = true;
    m->Dispose();
    server.join();
    state.counters["frames"] = n;
    state.counters["mean_ms"] = n ? sum / n : 0;
    state.counters["max_ms"] = worst;
    // Two 50 ms pacing steps plus one frame, about 116.7 ms.
    state.counters["budget_ms"] = 2 * 50 + 1000 * kFrame;
}

void BM_Soak10000FramesEachWay(benchmark::State& state) {
    platform::MainThreadDispatcher::Instance().BindToCurrentThread();
    Net::GameEchoServer echo({});
    echo.log = [](const std::string&) {};
    int port = echo.Start();
    long received = 0;
    auto m = ConnectedManager(port, [&](const Net::Bytes&) { ++received; });
    long sent = 0, rssAt1000 = 0, threadsAt1000 = 0;
    for (auto _ : state) {
        // Ends once all 10,000 replies are in, or after 400 seconds, in which case frames_each_way
        // shows how far it got.
        RunFrames(400, [&] {
            // Keep a little in flight, as a game would, without flooding the send queue.
            while (sent < 10000 && sent - received < 20) {
                m->SendRequest(Net::Bytes(64, uint8_t(sent)));
                ++sent;
            }
            // The test for 0 keeps the first sample if the count stays at 1,000 for several
            // frames.
            if (received == 1000 && rssAt1000 == 0) {
                rssAt1000 = StatusField("VmRSS:");
                threadsAt1000 = StatusField("Threads:");
            }
            return received < 10000;
        });
    }
    state.counters["frames_each_way"] = double(received);
    state.counters["rss_kb_at_1000"] = double(rssAt1000);
    // Read before Dispose, so the manager's own memory and threads still count, as they did in the
    // sample at 1,000.
    state.counters["rss_kb_at_10000"] = double(StatusField("VmRSS:"));
    state.counters["threads_at_1000"] = double(threadsAt1000);
    state.counters["threads_at_10000"] = double(StatusField("Threads:"));
    m->Dispose();
}

}  // namespace

// Wall time, because most of a login is spent waiting for other threads, which this thread's CPU
// time would leave out.
BENCHMARK(BM_Login)->Unit(benchmark::kMicrosecond)->UseRealTime();
// One run each: these measure over seconds (the soak takes about 100 s at the send pacing).
BENCHMARK(BM_IdleCpuOfConnectedManager)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_FrameToListenerLatency)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_Soak10000FramesEachWay)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond)->UseRealTime();
