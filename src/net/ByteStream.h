// A growable byte buffer with one position for reading and writing.
#pragma once

#include <cstdint>
#include <vector>

namespace Net {

using Bytes = std::vector<uint8_t>;

class ByteStream {
public:
    // SEEK_CUR and SEEK_END are C library macros, hence the longer names.
    static constexpr int SEEK_BEGIN = 0;
    static constexpr int SEEK_CURRENT = 1;
    static constexpr int SEEK_FROM_END = 2;
    static constexpr int MAX_SIZE = 16777216;

    ByteStream() : buffer(256, 0) {}

    const Bytes& Buffer() const { return buffer; }
    Bytes& Buffer() { return buffer; }
    int Position() const { return pos; }
    int Capcity() const { return static_cast<int>(buffer.size()); }

    // Makes room for `size` more bytes at the position; refuses to reach MAX_SIZE.
    void Expand(int size);
    void WriteByte(uint8_t b);
    void Write(const uint8_t* data, int offset, int length);
    // Checks the range against `data` first.
    void Write(const Bytes& data, int offset, int length);
    void Write(const Bytes& data, int offset, unsigned length) { Write(data, offset, static_cast<int>(length)); }
    int Seek(int offset, int whence);
    int Seek(unsigned offset, int whence) { return Seek(static_cast<int>(offset), whence); }
    uint8_t ReadByte();
    int Read(uint8_t* bytes, int offset, int length);
    int Read(Bytes& bytes, int offset, int length);
    int Read(Bytes& bytes, int offset, unsigned length) { return Read(bytes, offset, static_cast<int>(length)); }

private:
    // Stores without growing; a store outside the buffer fails.
    void _WriteByte(uint8_t b);

    Bytes buffer;
    int pos = 0;
};

}  // namespace Net
