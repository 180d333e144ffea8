// The input script of 1,000 frames of pans and taps that the camera manager's allocation test and its
// benchmark play: cycles of 20 frames, each a tap at the screen's centre, then a one-finger drag that a
// second finger joins and leaves (1080x1920 window pixels).
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

inline std::string PansAndTapsScript() {
    std::vector<std::pair<long, std::string>> lines;
    for (long f = 1; f < 1000; f += 20) {
        auto at = [&](long frame, const std::string& what) {
            lines.emplace_back(frame, std::to_string(frame) + " " + what);
        };
        at(f, "down 0 540 960");
        at(f + 1, "up 0 540 960");
        at(f + 3, "down 0 400 900");
        for (int k = 1; k <= 10; ++k) at(f + 3 + k, "move 0 " + std::to_string(400 + 7 * k) + " 900");
        at(f + 8, "down 1 700 900");
        at(f + 14, "up 1 700 900");
        at(f + 15, "up 0 470 900");
    }
    std::stable_sort(lines.begin(), lines.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::string text;
    for (auto& l : lines) text += l.second + "\n";
    return text;
}

}  // namespace testsupport
