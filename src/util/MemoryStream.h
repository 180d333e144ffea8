// A growable byte buffer with one read/write position, for scripts that build messages piece by piece
// (the script-side memory stream; `NetManager:SendRequest` takes one as well as a byte string).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace utils {

class MemoryStream {
public:
    enum class SeekOrigin { Begin = 0, Current = 1, End = 2 };

    MemoryStream() = default;
    explicit MemoryStream(std::vector<uint8_t> bytes) : data_(std::move(bytes)) {}

    int64_t Length() const { return static_cast<int64_t>(data_.size()); }
    int64_t Position() const { return position_; }
    void SetPosition(int64_t p) {
        if (p < 0) throw std::out_of_range("MemoryStream: the position cannot be negative");
        position_ = p;
    }
    // Writes at the position, growing the buffer (zero-filled) when the position is past the end.
    void Write(const std::vector<uint8_t>& bytes) {
        size_t at = static_cast<size_t>(position_);
        if (at + bytes.size() > data_.size()) data_.resize(at + bytes.size());
        std::copy(bytes.begin(), bytes.end(), data_.begin() + static_cast<std::ptrdiff_t>(at));
        position_ += static_cast<int64_t>(bytes.size());
    }
    void WriteByte(int value) {
        if (value < 0 || value > 255) throw std::out_of_range("MemoryStream: a byte is 0 to 255");
        Write({static_cast<uint8_t>(value)});
    }
    // Up to `count` bytes from the position (fewer at the end).
    std::vector<uint8_t> Read(int64_t count) {
        if (count < 0) throw std::out_of_range("MemoryStream: the count cannot be negative");
        if (position_ >= Length()) return {};
        int64_t n = std::min(count, Length() - position_);
        auto first = data_.begin() + static_cast<std::ptrdiff_t>(position_);
        std::vector<uint8_t> out(first, first + static_cast<std::ptrdiff_t>(n));
        position_ += n;
        return out;
    }
    // The next byte, or -1 at the end.
    int ReadByte() {
        if (position_ >= Length()) return -1;
        return data_[static_cast<size_t>(position_++)];
    }
    int64_t Seek(int64_t offset, SeekOrigin origin) {
        int64_t base = origin == SeekOrigin::Begin ? 0 : origin == SeekOrigin::Current ? position_ : Length();
        SetPosition(base + offset);
        return position_;
    }
    // Cuts or zero-extends the buffer; the position stays within it.
    void SetLength(int64_t n) {
        if (n < 0) throw std::out_of_range("MemoryStream: the length cannot be negative");
        data_.resize(static_cast<size_t>(n));
        if (position_ > n) position_ = n;
    }
    // The whole content, whatever the position.
    const std::vector<uint8_t>& ToArray() const { return data_; }

private:
    std::vector<uint8_t> data_;
    int64_t position_ = 0;
};

// A list of 32-bit integers as scripts use it (what `StringUtils.Str2numArr` gives).
class IntList {
public:
    IntList() = default;
    explicit IntList(std::vector<int32_t> items) : items_(std::move(items)) {}
    int Count() const { return static_cast<int>(items_.size()); }
    void Add(int32_t v) { items_.push_back(v); }
    void Insert(int index, int32_t v) {
        Check(index, true);
        items_.insert(items_.begin() + index, v);
    }
    // Zero-based, like the list it stands for.
    int32_t Get(int index) const {
        Check(index, false);
        return items_[static_cast<size_t>(index)];
    }
    void Set(int index, int32_t v) {
        Check(index, false);
        items_[static_cast<size_t>(index)] = v;
    }
    int IndexOf(int32_t v) const {
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i] == v) return static_cast<int>(i);
        return -1;
    }
    bool Contains(int32_t v) const { return IndexOf(v) >= 0; }
    bool Remove(int32_t v) {
        int i = IndexOf(v);
        if (i < 0) return false;
        items_.erase(items_.begin() + i);
        return true;
    }
    void RemoveAt(int index) {
        Check(index, false);
        items_.erase(items_.begin() + index);
    }
    void Clear() { items_.clear(); }
    const std::vector<int32_t>& items() const { return items_; }

private:
    void Check(int index, bool end) const {
        if (index < 0 || index > Count() || (!end && index == Count()))
            throw std::out_of_range("IntList: index " + std::to_string(index) + " outside 0.." +
                                    std::to_string(Count() - (end ? 0 : 1)));
    }
    std::vector<int32_t> items_;
};

}  // namespace utils
