// The login line accumulator and the handshake steps, fed arbitrary bytes in arbitrary pieces.
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "net/LoginClient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Net::Protocol protocol(nullptr, nullptr);
    Net::EventManager events(
        Net::LoginAuthReq(), [](int, const Net::LoginAuthResp&) {}, nullptr);
    size_t sent = 0;
    events.sendLine = [&](const Net::Bytes& line) { sent += line.size(); };
    protocol.lineSink = [&](const Net::Bytes& line) { events.InvokeCallBack(line); };
    size_t pos = 0;
    while (pos < size) {
        size_t chunk = 1 + data[pos] % 200;
        ++pos;
        chunk = std::min(chunk, size - pos);
        try {
            protocol.transporter()->ReadBody(data + pos, 0, static_cast<int>(chunk));
        } catch (const std::exception&) {
            return 0;  // the connection would be closed with an error state
        }
        pos += chunk;
    }
    return 0;
}
