// The framed TCP client: headers, frames, reconnects, echoes and peer closes.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <future>

#include "NetTestSupport.h"
#include "net/Crypt.h"
#include "net/TcpClientSocket.h"
#include "tools/GameEchoServer.h"

using Net::Bytes;
using Net::ByteStream;
using Net::TcpClientSocket;
using nettest::Recorder;
using nettest::WaitUntil;

namespace {

class TcpClientSocketTest : public ::testing::Test {
protected:
    // The thread running the test becomes the main thread, which is what IsMainThread compares
    // against and where WaitUntil drains queued work.
    void SetUp() override { platform::MainThreadDispatcher::Instance().BindToCurrentThread(); }
};

// Feeds `incoming` to the accumulator as if it were one receive and returns the frames it
// completed. An unfinished tail stays in `reader`, so calls that share a reader act like
// successive receives on one connection.
std::vector<Bytes> Extract(ByteStream& reader, const Bytes& incoming, int header = 2, bool big = true) {
    reader.Write(incoming, 0, static_cast<int>(incoming.size()));
    std::vector<Bytes> frames;
    EXPECT_TRUE(TcpClientSocket::ExtractFrames(reader, header, big, [&](TcpClientSocket::Package&& p) {
        EXPECT_EQ(p.size, static_cast<int>(p.data.size()));
        frames.push_back(p.data);
    }));
    return frames;
}

}  // namespace

TEST_F(TcpClientSocketTest, LengthHeaderByteOrder) {
    // 300 is 0x012c, or 1 * 256 + 44, so big-endian order puts 0x01 first and little-endian puts
    // 0x2c first.
    EXPECT_EQ(TcpClientSocket::encode_message_size(300, 2, true), Bytes({0x01, 0x2c}));
    EXPECT_EQ(TcpClientSocket::encode_message_size(300, 2, false), Bytes({0x2c, 0x01}));
    EXPECT_EQ(TcpClientSocket::encode_message_size(0x01020304, 4, true), Bytes({1, 2, 3, 4}));
    // A one-byte header keeps just the low eight bits: 0x1ff (511) becomes 0xff. The encoder
    // itself does not reject a size that is too large; Send does that.
    EXPECT_EQ(TcpClientSocket::encode_message_size(0x1ff, 1, true), Bytes({0xff}));
    const uint8_t be[] = {0x01, 0x2c}, le[] = {0x2c, 0x01};
    EXPECT_EQ(TcpClientSocket::decode_message_size(be, 2, true), 300);
    EXPECT_EQ(TcpClientSocket::decode_message_size(le, 2, false), 300);
    // A header width of 5 is refused when the socket is created, before any connection exists.
    EXPECT_THROW(TcpClientSocket::Create("", 5), std::invalid_argument);
}

TEST_F(TcpClientSocketTest, FrameExtraction) {
    ByteStream reader;
    // A frame split across receives arrives once, whole, after its last byte.
    EXPECT_TRUE(Extract(reader, {0x00, 0x03, 'a'}).empty());
    // Position counts the bytes still held: two of header and one of the three announced body
    // bytes.
    EXPECT_EQ(reader.Position(), 3);
    EXPECT_TRUE(Extract(reader, {'b'}).empty());
    // 'c' completes the body, and the 0x00 after it already belongs to the next frame's header.
    auto frames = Extract(reader, {'c', 0x00});
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], Bytes({'a', 'b', 'c'}));
    EXPECT_EQ(reader.Position(), 1);  // the next frame's first header byte moved to the front
    // Several frames in one receive, an empty body among them, in order.
    frames = Extract(reader, {0x00, 0x00, 0x01, 'x', 0x00, 0x02, 'y', 'z'});
    // The 0x00 kept from the last call pairs with the first 0x00 here to give length 0. Then 00 01
    // announces 'x', and 00 02 announces 'y', 'z'.
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0], Bytes());
    EXPECT_EQ(frames[1], Bytes({'x'}));
    EXPECT_EQ(frames[2], Bytes({'y', 'z'}));
    EXPECT_EQ(reader.Position(), 0);
    // A header announcing more than the accumulator can ever hold.
    ByteStream big;
    // Read as a big-endian four-byte length this is 2147483647, the largest signed 32-bit value.
    Bytes huge = {0x7f, 0xff, 0xff, 0xff};
    big.Write(huge, 0, 4);
    // The result is false at once, with just the header present. Waiting for more bytes would
    // never complete such a frame.
    EXPECT_FALSE(TcpClientSocket::ExtractFrames(big, 4, true, [](TcpClientSocket::Package&&) {}));
}

TEST_F(TcpClientSocketTest, SendWhileClosedLogsAndQueuesNothing) {
    Recorder log;
    auto s = TcpClientSocket::Create("probe");
    s->Register(nullptr, nullptr, nullptr, [&](const std::string& m) { log.Add(m); });
    // Sending before any connect neither throws nor keeps the bytes for later; the one trace is a
    // log line.
    s->Send(Bytes{1, 2, 3});
    EXPECT_EQ(s->PendingSends(), 0u);
    ASSERT_EQ(log.Size(), 1u);
    std::string line = log.Items()[0];
    // "[hh:mm:ss][name] op=..."
    ASSERT_EQ(line.size(), std::string("[00:00:00][probe] op=Send to a Closed Socket,size=3").size()) << line;
    // The first ten characters are the bracketed time, which changes from run to run, so the text
    // is compared after them and the time only by its length.
    EXPECT_EQ(line.substr(10), "[probe] op=Send to a Closed Socket,size=3");
    // Disconnect of a socket that never connected does nothing and reports nothing.
    std::atomic<int> closes{0};
    // A second Register replaces the callbacks, adding a close counter while keeping the same log.
    s->Register(
        nullptr, [&](TcpClientSocket*) { ++closes; }, nullptr, [&](const std::string& m) { log.Add(m); });
    s->Disconnect();
    EXPECT_EQ(closes.load(), 0);
    EXPECT_EQ(log.Size(), 1u);
}

TEST_F(TcpClientSocketTest, RefusedServerGivesUpAfterSixAttemptsWithOneClose) {
    Recorder log;  // outlives the socket and its late completions
    auto s = TcpClientSocket::Create();
    // Shortens the wait per attempt so that all six attempts finish quickly.
    s->_timeoutMSec = 40;
    std::atomic<int> closes{0}, failedConnects{0};
    s->Register(
        [&](TcpClientSocket* sock) {
            // A failed attempt is reported through the connect callback with a null socket, so
            // callbacks must test the pointer before using it.
            if (!sock) ++failedConnects;
        },
        [&](TcpClientSocket*) { ++closes; }, nullptr, [&](const std::string& m) { log.Add(m); });
    int port = nettest::ClosedPort();
    // Runs on the test's own thread: with no Abort, it returns only after giving up, so the counts
    // below are final and need no waiting.
    s->Connect("127.0.0.1", port);
    EXPECT_EQ(closes.load(), 1);
    EXPECT_EQ(failedConnects.load(), 6);
    // Each failed attempt logs a line with an empty op. Giving up then adds a single ConnectError
    // line and a single OnClose.
    EXPECT_EQ(log.Count("op=,error="), 6u);
    EXPECT_EQ(log.Count(fmt::format("[127.0.0.1:{0}] op=ConnectError,error=Connect Timeout", port)), 1u);
    EXPECT_EQ(log.Count("op=OnClose"), 1u);
    // A socket created without a name takes the address and port it was asked to connect to.
    EXPECT_EQ(s->name(), fmt::format("127.0.0.1:{0}", port));
}

TEST_F(TcpClientSocketTest, EchoRoundTripDispatchesOnTheMainThreadInOrder) {
    Net::GameEchoServer server({});
    server.log = [](const std::string&) {};
    int port = server.Start();
    auto s = TcpClientSocket::Create();
    std::atomic<int> connects{0}, closes{0};
    std::vector<Bytes> got;
    bool offMain = false;
    s->Register(
        [&](TcpClientSocket* sock) {
            if (sock) ++connects;
        },
        [&](TcpClientSocket*) { ++closes; },
        [&](TcpClientSocket*, const Bytes& b, int size) {
            // Written without a lock, like `got`, because this callback runs only inside the
            // Dispatch calls below.
            offMain |= !platform::MainThreadDispatcher::Instance().IsMainThread();
            EXPECT_EQ(size, static_cast<int>(b.size()));
            got.push_back(b);
        });
    std::thread connector([&] { s->Connect("127.0.0.1", port); });
    ASSERT_TRUE(WaitUntil([&] { return connects == 1; }));
    EXPECT_TRUE(s->Connected());
    // Body i has i * 50 bytes of value i, from an empty body up to 550 bytes, so a lost, merged or
    // reordered frame shows up in the comparison.
    for (int i = 0; i < 12; ++i) s->Send(Bytes(static_cast<size_t>(i * 50), static_cast<uint8_t>(i)));
    s->Send(Bytes{9}, 0);  // size 0: the whole array
    // Waits for all 12 + 1 echoes before dispatching anything, so that the queue lengths below are
    // exact.
    ASSERT_TRUE(WaitUntil([&] { return s->PendingFrames() == 13; }));
    // Dispatch hands over at most recv_hz frames, and at most one for 0 or less.
    s->Dispatch(5);
    // 13 - 5 leaves 8; the calls with 0 and -3 then take one frame each, leaving 7 and 6.
    EXPECT_EQ(s->PendingFrames(), 8u);
    s->Dispatch(0);
    EXPECT_EQ(s->PendingFrames(), 7u);
    s->Dispatch(-3);
    EXPECT_EQ(s->PendingFrames(), 6u);
    while (s->PendingFrames() > 0) s->Dispatch(5);
    ASSERT_EQ(got.size(), 13u);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(got[static_cast<size_t>(i)], Bytes(static_cast<size_t>(i * 50), static_cast<uint8_t>(i)));
    EXPECT_EQ(got[12], Bytes({9}));
    EXPECT_FALSE(offMain);
    // A local disconnect reports once; a second one nothing.
    s->Disconnect();
    s->Disconnect();
    EXPECT_EQ(closes.load(), 1);
    EXPECT_FALSE(s->Connected());
    s->Abort();  // wakes the connect wait
    connector.join();
}

TEST_F(TcpClientSocketTest, PeerCloseReportsOnceFromTheReceiveThread) {
    nettest::Peer peer;
    auto s = TcpClientSocket::Create();
    std::atomic<int> closes{0};
    // Starts as true, so the false expected later can only have come from the close callback.
    std::atomic<bool> closeOnMain{true};
    std::vector<Bytes> got;
    s->Register(
        nullptr,
        [&](TcpClientSocket*) {
            // Stored before the counter goes up, so a test thread that sees closes == 1 also sees
            // this value.
            closeOnMain = platform::MainThreadDispatcher::Instance().IsMainThread();
            ++closes;
        },
        [&](TcpClientSocket*, const Bytes& b, int) { got.push_back(b); });
    // The peer listens from its construction on, so this connect may start before Accept is
    // called.
    std::thread connector([&] { s->Connect("127.0.0.1", peer.port()); });
    peer.Accept();
    ASSERT_TRUE(WaitUntil([&] { return s->Connected(); }));
    // A frame split over two writes, then a close right after the second frame.
    peer.Write(std::string("\x00\x04", 2) + "ab");
    ASSERT_TRUE(peer.WaitUntilRead());  // the half frame was received on its own
    // Finishes the four-byte body and adds a whole one-byte frame in the same write. The explicit
    // length is needed because a leading zero byte would otherwise end the C string.
    peer.Write("cd" + std::string("\x00\x01", 2) + "e");
    // Both frames must be queued before the close, or the count after it would depend on timing.
    ASSERT_TRUE(WaitUntil([&] { return s->PendingFrames() == 2; }));
    peer.Close();
    ASSERT_TRUE(WaitUntil([&] { return closes == 1; }));
    EXPECT_FALSE(closeOnMain.load());
    s->Dispatch(5);  // frames received before the close still wait in the queue
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], Bytes({'a', 'b', 'c', 'd'}));
    EXPECT_EQ(got[1], Bytes({'e'}));
    // Draining the queue after the close does not report the close again.
    EXPECT_EQ(closes.load(), 1);
    s->Abort();
    connector.join();
}

TEST_F(TcpClientSocketTest, SendRejectsBodiesTheHeaderCannotHold) {
    Net::GameEchoServer server({});
    server.log = [](const std::string&) {};
    int port = server.Start();
    auto s = TcpClientSocket::Create();
    std::thread connector([&] { s->Connect("127.0.0.1", port); });
    ASSERT_TRUE(WaitUntil([&] { return s->Connected(); }));
    Bytes got;
    s->Register(nullptr, nullptr, [&](TcpClientSocket*, const Bytes& b, int) { got = b; });
    // 65535 (0xffff) is the most a two-byte header can announce, so 65536 throws. The next send
    // shows that the failed one left nothing on the wire and the connection usable.
    EXPECT_THROW(s->Send(Bytes(65536, 1)), std::length_error);
    s->Send(Bytes(65535, 2));  // the largest body goes through and comes back whole
    // Dispatching inside the predicate keeps the callback, and so the write to `got`, on this
    // thread.
    ASSERT_TRUE(WaitUntil([&] {
        s->Dispatch(5);
        return !got.empty();
    }));
    EXPECT_EQ(got, Bytes(65535, 2));
    s->Abort();
    connector.join();
}

TEST_F(TcpClientSocketTest, AbortEndsAConnectWaitAtOnceAndDestructionJoins) {
    auto s = TcpClientSocket::Create();
    // A wait longer than any test: the connector returns only if the abort ends it.
    s->_timeoutMSec = 3600 * 1000;
    std::atomic<bool> returned{false};
    std::atomic<bool> refused{false};
    s->Register([&](TcpClientSocket* sock) { refused = sock == nullptr; }, nullptr, nullptr, [](const std::string&) {});
    std::thread connector([&] {
        s->Connect("127.0.0.1", nettest::ClosedPort());
        returned = true;
    });
    // The attempt has failed: the connector now waits out its time.
    ASSERT_TRUE(WaitUntil([&] { return refused.load(); }));
    EXPECT_FALSE(returned);
    s->Abort();
    connector.join();
    EXPECT_TRUE(returned);
}

TEST_F(TcpClientSocketTest, AbortFromTheFailedConnectReportIsNotLost) {
    // The failure report runs just before the socket clears its connect signal; an Abort made there
    // (here by the listener itself) must still end the wait.
    auto s = TcpClientSocket::Create();
    // Twice the 60 s limit below, so a lost abort cannot pass as a wait that simply ran out.
    s->_timeoutMSec = 120000;
    // The callback is stored in the socket, so it gets a pointer that does not own it. The socket
    // stays alive until done.get() has returned.
    TcpClientSocket* raw = s.get();
    s->Register(
        [raw](TcpClientSocket* sock) {
            if (!sock) raw->Abort();
        },
        nullptr, nullptr, [](const std::string&) {});
    auto done = std::async(std::launch::async, [&] { s->Connect("127.0.0.1", nettest::ClosedPort()); });
    bool returned = done.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    EXPECT_TRUE(returned) << "the connect kept waiting after the abort";
    // When the check above fails, a second Abort frees the connector; otherwise done.get() would
    // block for the rest of the wait.
    if (!returned) s->Abort();
    done.get();
}

TEST_F(TcpClientSocketTest, EchoServerDropsStalledAndVanishedClientsAndServesOthers) {
    Net::GameEchoServerOptions o;
    // A client that has begun a frame must finish it within 200 ms.
    o.stallTimeoutMs = 200;
    Recorder log;  // outlives the server, whose threads write to it
    Net::GameEchoServer server(o);
    server.log = [&](const std::string& l) { log.Add(l); };
    int port = server.Start();
    asio::io_context io;
    // The idle client connects first and sends nothing: that is no stall, however long it lasts.
    asio::ip::tcp::socket idle(io), stalled(io), halfHeader(io), vanished(io);
    idle.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
    stalled.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
    halfHeader.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
    vanished.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
    // The literal is split because a hex escape takes in every hex digit that follows, and 'a',
    // 'b' and 'c' are hex digits. The length 5 keeps the leading zero byte.
    asio::write(stalled, asio::buffer(std::string("\x00\x10"
                                                  "abc",
                                                  5)));             // announces 16, sends 3
    asio::write(halfHeader, asio::buffer(std::string("\x00", 1)));  // one byte of the header
    asio::write(vanished, asio::buffer(std::string("\x00\x10"
                                                   "abc",
                                                   5)));
    // Closes after 5 of the 18 bytes of its frame, which the server must tell apart from a client
    // that is merely slow.
    vanished.close();
    // Two timeouts and one vanished client make three drops; the idle client must not add a
    // fourth.
    ASSERT_TRUE(WaitUntil([&] { return log.Count("dropped") == 3; }));
    EXPECT_EQ(log.Count("vanished inside a frame"), 1u);
    EXPECT_EQ(log.Count("not completed in time"), 2u);
    // The stalled clients were closed by the server.
    for (auto* sock : {&stalled, &halfHeader}) {
        std::error_code ec;
        char tmp[8];
        sock->read_some(asio::buffer(tmp), ec);
        // The blocking read ends with end of stream, meaning that the server closed the connection
        // and sent nothing back for the partial frame.
        EXPECT_EQ(ec, asio::error::eof);
    }
    // The idle one is still served.
    asio::write(idle, asio::buffer(std::string("\x00\x02"
                                               "hi",
                                               4)));
    std::string idleEcho(4, '\0');
    // By now the idle client has been silent for longer than the stall limit, since the two
    // timeouts had to run out first.
    asio::read(idle, asio::buffer(idleEcho.data(), idleEcho.size()));
    EXPECT_EQ(idleEcho, std::string("\x00\x02"
                                    "hi",
                                    4));
    // Others are still served.
    asio::ip::tcp::socket good(io);
    good.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
    asio::write(good, asio::buffer(std::string("\x00\x02"
                                               "hi",
                                               4)));
    char back[4];
    asio::read(good, asio::buffer(back));
    EXPECT_EQ(std::string(back, 4), std::string("\x00\x02"
                                                "hi",
                                                4));
    EXPECT_EQ(log.Count("dropped"), 3u);
}

TEST_F(TcpClientSocketTest, SendThreadCompletesAtMostSendHzFramesPerPass) {
    // A long pause between passes makes each pass's frames arrive as one group.
    constexpr int kPauseMs = 400, kSendHz = 5, kFrames = 12, kFrameBytes = 3;
    nettest::Peer peer;
    // Two-byte big-endian header, then the pause between send passes and the most frames one pass
    // may send.
    auto s = TcpClientSocket::Create("paced", 2, true, kPauseMs, kSendHz);
    s->Register(nullptr, nullptr, nullptr, [](const std::string&) {});
    std::thread connector([&] { s->Connect("127.0.0.1", peer.port()); });
    peer.Accept();
    ASSERT_TRUE(WaitUntil([&] { return s->Connected(); }));
    // Queued while the send thread is already running, so the first pass may catch fewer than five
    // frames. The checks below allow for that.
    for (int i = 0; i < kFrames; ++i) s->Send(Bytes{static_cast<uint8_t>(i)});
    auto pieces = peer.ReadTimed(kFrames * kFrameBytes, 20);
    std::vector<size_t> perPass;
    auto last = std::chrono::steady_clock::time_point{};
    size_t total = 0;
    for (const auto& p : pieces) {
        // A gap of more than 200 ms, half the pause, starts a new pass; pieces closer together
        // count as the same one.
        if (perPass.empty() || p.at - last > std::chrono::milliseconds(kPauseMs / 2)) perPass.push_back(0);
        perPass.back() += p.bytes;
        last = p.at;
        total += p.bytes;
    }
    ASSERT_EQ(total, size_t(kFrames * kFrameBytes));
    std::string shape;
    for (auto& bytes : perPass) {
        ASSERT_EQ(bytes % kFrameBytes, 0u) << "a frame was split between passes";
        // Turns the entry from bytes into frames in place, at 3 bytes each (two of header, one of
        // body).
        bytes /= kFrameBytes;
        shape += std::to_string(bytes) + " ";
    }
    for (size_t frames : perPass) EXPECT_LE(frames, size_t(kSendHz)) << "frames per pass: " << shape;
    // Twelve frames at five per pass need (12 + 5 - 1) / 5 = 3 passes or more, for example 5 5 2
    // or 1 5 5 1.
    EXPECT_GE(perPass.size(), size_t((kFrames + kSendHz - 1) / kSendHz)) << shape;
    // Without a full pass of five, a sender that sent one frame at a time would also meet the two
    // limits above.
    EXPECT_NE(std::find(perPass.begin(), perPass.end(), size_t(kSendHz)), perPass.end()) << shape;
    s->Abort();
    connector.join();
}
