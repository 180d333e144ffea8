// A growable byte buffer with one position for reading and writing.
#include "net/ByteStream.h"

#include <stdexcept>
#include <string>

namespace Net {
namespace {
[[noreturn]] void OutOfRange(int index, size_t size) {
    throw std::out_of_range("Index was outside the bounds of the array (index " + std::to_string(index) + ", length " +
                            std::to_string(size) + ")");
}
}  // namespace

// Doubles the capacity until size bytes fit after pos: with capacity 4, pos 3 and size 6 it goes
// to 8, then 16. Added bytes are zero.
void ByteStream::Expand(int size) {
    long long capacity = static_cast<long long>(buffer.size());
    if (capacity - pos >= size) return;
    long long grown = capacity < 1 ? 1 : capacity;
    while (grown - pos < size) grown *= 2;
    if (grown >= MAX_SIZE) return;  // refused: the caller's next store past the end fails
    buffer.resize(static_cast<size_t>(grown), 0);
}

void ByteStream::_WriteByte(uint8_t b) {
    if (pos < 0 || static_cast<size_t>(pos) >= buffer.size()) OutOfRange(pos, buffer.size());
    buffer[static_cast<size_t>(pos)] = b;
    ++pos;
}

void ByteStream::WriteByte(uint8_t b) {
    Expand(1);
    _WriteByte(b);
}

// The source range is not checked here; the Bytes overload below does that before calling.
void ByteStream::Write(const uint8_t* data, int offset, int length) {
    Expand(length);
    for (int i = 0; i < length; ++i) _WriteByte(data[offset + i]);
}

void ByteStream::Write(const Bytes& data, int offset, int length) {
    if (length <= 0) {
        Expand(length);
        return;
    }
    if (offset < 0 || static_cast<size_t>(offset) + static_cast<size_t>(length) > data.size())
        OutOfRange(offset < 0 ? offset : offset + length, data.size());
    Write(data.data(), offset, length);
}

int ByteStream::Seek(int offset, int whence) {
    switch (whence) {
        case SEEK_BEGIN: pos = offset; break;
        case SEEK_CURRENT: pos += offset; break;
        case SEEK_FROM_END: pos = Capcity() + offset; break;
        default: break;
    }
    // Seeking past the end grows the buffer at once; a negative position is kept and fails at the
    // next access.
    Expand(0);
    return pos;
}

uint8_t ByteStream::ReadByte() {
    if (pos < 0 || static_cast<size_t>(pos) >= buffer.size()) OutOfRange(pos, buffer.size());
    return buffer[static_cast<size_t>(pos++)];
}

int ByteStream::Read(uint8_t* bytes, int offset, int length) {
    if (pos < 0) OutOfRange(pos, buffer.size());
    int n = 0;
    while (n < length && static_cast<size_t>(pos) < buffer.size())
        bytes[offset + n++] = buffer[static_cast<size_t>(pos++)];
    return n;
}

int ByteStream::Read(Bytes& bytes, int offset, int length) {
    if (offset < 0 || (length > 0 && static_cast<size_t>(offset) + static_cast<size_t>(length) > bytes.size())) {
        // A destination shorter than length is accepted if the bytes actually left fit: room for
        // 4, length 10 and 3 bytes left reads 3.
        int avail = Capcity() - pos;
        if (avail > length) avail = length;
        if (avail > 0 && (offset < 0 || static_cast<size_t>(offset) + static_cast<size_t>(avail) > bytes.size()))
            OutOfRange(offset, bytes.size());
    }
    return Read(bytes.data(), offset, length);
}

}  // namespace Net
