// The kept buffers of the asset code: a small, bounded list shared by the reader thread and the main thread.
#include "platform/bundle/AssetBuffers.h"

#include <mutex>
#include <vector>

namespace platform::buffers {
namespace {
// Never destroyed: bundles held by other statics give their buffers back during exit.
std::mutex& Mutex() {
    static auto* m = new std::mutex;
    return *m;
}
std::vector<std::string>& List() {
    static auto* kept = new std::vector<std::string>;
    return *kept;
}
}  // namespace

std::string Take(size_t size) {
    std::string out;
    {
        std::lock_guard lock(Mutex());
        auto& kept = List();
        // The smallest that holds `size`, else the largest (it grows less than a new one).
        size_t pick = kept.size();
        for (size_t i = 0; i < kept.size(); ++i) {
            bool fits = kept[i].capacity() >= size;
            if (pick == kept.size()) {
                pick = i;
                continue;
            }
            bool pickFits = kept[pick].capacity() >= size;
            if (fits && (!pickFits || kept[i].capacity() < kept[pick].capacity())) pick = i;
            if (!fits && !pickFits && kept[i].capacity() > kept[pick].capacity()) pick = i;
        }
        if (pick < kept.size()) {
            out = std::move(kept[pick]);
            kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(pick));
        }
    }
    // Shrinking writes nothing; only bytes beyond the kept size are filled.
    out.resize(size);
    return out;
}

void GiveBack(std::string&& buffer) {
    if (buffer.capacity() == 0 || buffer.capacity() > kMaxKeptBytes) return;
    std::string keep = std::move(buffer);
    std::lock_guard lock(Mutex());
    auto& kept = List();
    if (kept.size() < kKeptBuffers) {
        kept.push_back(std::move(keep));
        return;
    }
    // Full: keep the larger ones, they save the most.
    size_t smallest = 0;
    for (size_t i = 1; i < kept.size(); ++i)
        if (kept[i].capacity() < kept[smallest].capacity()) smallest = i;
    if (kept[smallest].capacity() < keep.capacity()) kept[smallest] = std::move(keep);
}

size_t Kept() {
    std::lock_guard lock(Mutex());
    return List().size();
}

}  // namespace platform::buffers
