// Receive-path frame extraction: arbitrary bytes in arbitrary receive sizes, every header width.
#include <cstdint>
#include <cstring>
#include <vector>

#include "net/TcpClientSocket.h"

// Plays the part of a socket: two leading bytes choose the header width and byte order, and the
// rest arrives in pieces of at most 64 bytes. Each piece is written at the reader's position and
// stepped over before ExtractFrames runs, so a frame can span several pieces.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    int header = 1 + data[0] % 4;
    bool big = data[1] & 1;
    Net::ByteStream reader;
    size_t pos = 2, total = 0;
    while (pos < size) {
        // A length byte of 130 gives 1 + 130 % 64 = 3. When it is the last input byte, the cap
        // below makes the piece empty.
        size_t chunk = 1 + data[pos] % 64;
        ++pos;
        chunk = std::min(chunk, size - pos);
        reader.Expand(static_cast<int>(chunk));
        // Guards the memcpy: without enough room after Expand the run ends.
        if (reader.Capcity() - reader.Position() < static_cast<int>(chunk)) return 0;
        std::memcpy(reader.Buffer().data() + reader.Position(), data + pos, chunk);
        reader.Seek(static_cast<int>(chunk), Net::ByteStream::SEEK_CURRENT);
        pos += chunk;
        bool ok = Net::TcpClientSocket::ExtractFrames(reader, header, big, [&](Net::TcpClientSocket::Package&& p) {
            if (p.size != static_cast<int>(p.data.size())) __builtin_trap();
            total += p.data.size() + static_cast<size_t>(header);
        });
        if (!ok) return 0;
        if (reader.Position() < 0 || reader.Position() > reader.Capcity()) __builtin_trap();
    }
    return 0;
}
