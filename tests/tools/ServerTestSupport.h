// What the tests of the development servers share: the lines a server logs, bounded waits, and the
// game server's two-byte length framing.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace servertest {

// Thread-safe lines from a server's log.
struct Lines {
    void Add(const std::string& l) {
        std::lock_guard lock(m);
        items.push_back(l);
    }
    // What of each line matches `pattern`, in the order the lines came.
    std::vector<std::string> Matching(const std::string& pattern) {
        std::lock_guard lock(m);
        std::vector<std::string> out;
        const std::regex re(pattern);
        std::smatch found;
        for (const auto& l : items)
            if (std::regex_search(l, found, re)) out.push_back(found.str());
        return out;
    }
    void Clear() {
        std::lock_guard lock(m);
        items.clear();
    }
    size_t Count(const std::string& part) {
        std::lock_guard lock(m);
        return size_t(
            std::count_if(items.begin(), items.end(), [&](auto& l) { return l.find(part) != std::string::npos; }));
    }
    std::mutex m;
    std::vector<std::string> items;
};

// A frame of the game server's wire: the body after its length in two bytes, high byte first.
inline std::string Frame(const std::string& body) {
    return std::string{char(body.size() >> 8), char(body.size() & 0xff)} + body;
}

// Polls `done` until it holds or `seconds` pass; whether it holds.
inline bool WaitFor(const std::function<bool()>& done, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

}  // namespace servertest
