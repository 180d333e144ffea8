// The development login server: the server side of the login handshake.
#include "tools/LoginServer.h"

#include "tools/ServerLoop.h"

#include "platform/fs/Files.h"

#include "platform/crypto/Digest.h"
#include "platform/crypto/Wipe.h"

#include <asio.hpp>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fmt/format.h>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "net/Crypt.h"
#include "util/StringUtils.h"

namespace Net {
namespace {

// Used for new accounts and for the dummy hash of unknown ids. A stored account is checked with
// the count on its own line, so existing lines stay valid when this changes.
constexpr int kPbkdf2Iterations = 20000;

using platform::crypto::RandomBytes;

// The 32-byte output must match the hash length LoadAccounts demands and the length Admit
// compares.
Bytes Pbkdf2(const std::string& auth, const Bytes& salt, int iterations) {
    return platform::crypto::Pbkdf2HmacSha256(auth, salt, static_cast<unsigned>(iterations), 32);
}

// A client-chosen text as it may appear in a log line: printable ASCII, the length capped.
std::string ForLog(const std::string& text) { return utils::EscapeForLog(text, 64); }

struct Account {
    int iterations = 0;
    Bytes salt, hash;
};

// Accounts file: one "openId:pbkdf2-sha256:iterations:salt-hex:hash-hex" per line; '#' comments.
std::map<std::string, Account> LoadAccounts(const std::string& file) {
    // A regular file of bounded size only: a FIFO or a device here would hang or flood the start.
    std::string text;
    try {
        text = platform::fs::ReadAll(file);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("cannot read the accounts file: ") + e.what());
    }
    std::istringstream in(text);
    std::map<std::string, Account> accounts;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // getline strips just the '\n', so in a file with CRLF line ends the '\r' would otherwise
        // become part of the hash field.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> parts;
        std::stringstream ss(line);
        std::string part;
        while (std::getline(ss, part, ':')) parts.push_back(part);
        // Blank and comment lines are counted too, so the number reported is the line's place in
        // the file.
        auto bad = [&] { return std::runtime_error(fmt::format("{0}:{1}: not an account line", file, number)); };
        // Splitting with getline yields no field after a final ':', so
        // "bob:pbkdf2-sha256:20000:aabb:" gives four parts and is refused here rather than as an
        // empty hash.
        if (parts.size() != 5 || parts[0].empty() || parts[1] != "pbkdf2-sha256") throw bad();
        Account a;
        try {
            a.iterations = std::stoi(parts[2]);
            a.salt = Crypt::HexDecode(parts[3]);
            a.hash = Crypt::HexDecode(parts[4]);
        } catch (const std::exception&) {
            throw bad();
        }
        // Admit reads 32 bytes of the hash without looking at its size, so a shorter one must not
        // get past this point.
        if (a.iterations < 1 || a.salt.empty() || a.hash.size() != 32) throw bad();
        // A later line for the same open id replaces the earlier one; this is how a line appended
        // by AddAccount changes an existing credential.
        accounts[parts[0]] = a;
    }
    return accounts;
}

std::string LocalZoneHours() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_gmtoff is in seconds east of UTC and includes daylight saving time when in force. The
    // division drops part hours: 19800 (+5:30) gives "5".
    return std::to_string(local.tm_gmtoff / 3600);
}

}  // namespace

struct LoginServer::Impl {
    LoginServerOptions options;
    std::map<std::string, Account> accounts;
    bool checkAccounts = false;
    std::mutex uidMutex;
    std::map<std::string, int> uids;
    std::atomic<int> nextSubid{1};

    // Hands out uids in order of first login: 100001, then 100002. Entries are not removed, so the
    // map's size yields an unused number. Lookup and insertion share one lock, or two simultaneous
    // first logins of one id could get different uids. The map is in memory, so numbering starts
    // again with a new server object.
    std::string UidFor(const std::string& openId) {
        std::lock_guard lock(uidMutex);
        auto it = uids.find(openId);
        if (it != uids.end()) return std::to_string(it->second);
        int uid = 100001 + static_cast<int>(uids.size());
        uids[openId] = uid;
        return std::to_string(uid);
    }

    // Wrong credentials per address: how many in a row, and when the next check may run.
    struct Penalty {
        int failures = 0;
        // next is the earliest start for a check not yet reserved; last is the time of the latest
        // failure, from which the quiet period is measured.
        std::chrono::steady_clock::time_point next{}, last{};
    };
    std::mutex penaltyMutex;
    std::map<std::string, Penalty> penalties;

    std::chrono::steady_clock::time_point Now() const { return loop.Now(); }
    std::chrono::milliseconds DelayAfter(int failures) const {
        int64_t ms = options.failureDelayMs;
        for (int i = 1; i < failures && ms < options.maxFailureDelayMs; ++i) ms *= 2;
        return std::chrono::milliseconds(std::min<int64_t>(ms, options.maxFailureDelayMs));
    }
    // When a check from `address` may run. Checks from one address that fails queue behind each
    // other, each a delay apart, so parallel connections gain nothing.
    std::chrono::steady_clock::time_point ReserveCheck(const std::string& address) {
        std::lock_guard lock(penaltyMutex);
        const auto now = Now();
        auto it = penalties.find(address);
        if (it == penalties.end() || it->second.failures == 0) return now;
        const auto start = std::max(now, it->second.next);
        it->second.next = start + DelayAfter(it->second.failures);
        return start;
    }
    // Returns the delay the next check from there will wait.
    std::chrono::milliseconds CheckFailed(const std::string& address) {
        std::lock_guard lock(penaltyMutex);
        const auto now = Now();
        // Forgotten after a quiet quarter of an hour; the table stays small under a flood of addresses.
        if (penalties.size() > 4096)
            std::erase_if(penalties, [&](const auto& e) { return now - e.second.last > std::chrono::minutes(15); });
        Penalty& p = penalties[address];
        if (p.failures > 0 && now - p.last > std::chrono::minutes(15)) p = Penalty{};
        ++p.failures;
        p.last = now;
        p.next = std::max(p.next, now + DelayAfter(p.failures));
        return DelayAfter(p.failures);
    }
    void CheckPassed(const std::string& address) {
        std::lock_guard lock(penaltyMutex);
        penalties.erase(address);
    }

    bool Admit(const std::string& openId, const std::string& auth) {
        if (!checkAccounts) return true;
        auto it = accounts.find(openId);
        // Unknown accounts still pay for a hash, so timing does not tell which ids exist.
        static const Account kDummy{kPbkdf2Iterations, Bytes(16, 1), Bytes(32, 0)};
        // Both cases run the same hash and comparison. The lookup result joins in only at the
        // return, where it also ensures that a match with the dummy cannot admit anybody.
        const Account& a = it == accounts.end() ? kDummy : it->second;
        Bytes h = Pbkdf2(auth, a.salt, a.iterations);
        bool same = platform::crypto::SameBytes(h.data(), a.hash.data(), 32);
        return it != accounts.end() && same;
    }

    // Last: it destroys the sessions it still holds, which use the members above.
    ServerLoop loop;
};

namespace {

class LoginSession : public ServerSession, public std::enable_shared_from_this<LoginSession> {
public:
    // The server outlives every session: its io context, which holds them, goes last.
    LoginSession(LoginServer::Impl* server, asio::ip::tcp::socket socket)
        : ServerSession(server->loop, std::move(socket)), server_(server), buffer_(1024) {}
    // Covers the paths that end early, such as a client dropped while its credential check still
    // waits.
    ~LoginSession() {
        platform::crypto::Wipe(secret_);
        platform::crypto::Wipe(serverKey_);
        platform::crypto::Wipe(auth_);
    }

    // The server speaks first. The session must already be owned by a shared_ptr, since
    // shared_from_this is called here.
    void Start() {
        challenge_ = RandomBytes(8);
        WriteLine(Crypt::Base64Encode(challenge_), [self = shared_from_this()] { self->ReadLine(); });
    }

private:
    // The line count tells a wait that ran out just as its line came from a current one.
    void Arm() {
        loop_.WaitUntil(timer_, loop_.Now() + std::chrono::milliseconds(server_->options.idleTimeoutMs),
                        [self = shared_from_this(), lines = lines_] {
                            if (lines == self->lines_) self->Drop("silent for too long");
                        });
    }

    void WriteLine(std::string line, std::function<void()> next) {
        // The handler shares ownership of the text because asio reads the buffer after this
        // function has returned. It is wiped on success and failure alike, as the final answer
        // contains the game secret. next runs only after a successful write.
        auto data = std::make_shared<std::string>(std::move(line) + "\n");
        asio::async_write(socket_, asio::buffer(*data),
                          [self = shared_from_this(), data, next](std::error_code ec, size_t) {
                              platform::crypto::Wipe(*data);
                              if (ec) {
                                  self->Drop("write failed: " + ec.message());
                                  return;
                              }
                              if (next) next();
                          });
    }

    void ReadLine() {
        Arm();
        asio::async_read_until(socket_, buffer_, '\n', [self = shared_from_this()](std::error_code ec, size_t n) {
            self->timer_.cancel();
            ++self->lines_;
            if (self->closed()) return;
            if (ec) {
                self->Drop(ec == asio::error::not_found ? "line too long"
                           : ec == asio::error::eof     ? "closed the connection"
                                                        : ec.message());
                return;
            }
            std::string line(asio::buffers_begin(self->buffer_.data()),
                             asio::buffers_begin(self->buffer_.data()) + static_cast<long>(n) - 1);
            self->buffer_.consume(n);
            try {
                self->OnLine(line);
            } catch (const std::exception& e) {
                self->Fail(400, std::string("bad request: ") + e.what());
            }
            platform::crypto::Wipe(line);
        });
    }

    // A result line other than 200, then the connection is closed.
    void Fail(int code, const std::string& why) {
        // The detailed reason goes to the log, while the client gets the code and a generic word.
        // No further read is started, so later lines are ignored.
        Log(fmt::format("refused ({0}): {1}", code, why));
        std::string text = code == 401 ? "unauthorized" : code == 403 ? "forbidden" : "bad request";
        WriteLine(fmt::format("{0} {1}", code, Crypt::Base64Encode(Bytes(text.begin(), text.end()))),
                  [self = shared_from_this()] { self->Close(); });
    }

    // Handles one line according to step_. Each accepted step advances step_ before starting the
    // next read, and after the token no read follows.
    void OnLine(const std::string& line) {
        switch (step_) {
            case 0: {  // the client's public value
                Bytes clientPub = Crypt::Base64Decode(line);
                if (clientPub.size() != 8) throw std::invalid_argument("public value is not 8 bytes");
                // A fresh key per connection: the secret combines it with the client's public
                // value, and the reply carries the public value derived from it, so the client can
                // reach the same secret.
                serverKey_ = Crypt::RandomKey();
                secret_ = Crypt::DHSecret(clientPub, serverKey_);
                step_ = 1;
                WriteLine(Crypt::Base64Encode(Crypt::DHExchange(serverKey_)),
                          [self = shared_from_this()] { self->ReadLine(); });
                return;
            }
            case 1: {  // the keyed digest of the challenge
                Bytes digest = Crypt::Base64Decode(line);
                Bytes expected = Crypt::HMAC64(challenge_, secret_);
                // The right digest shows that the client holds the same secret, before any token
                // is decrypted. The size test comes first because the comparison reads 8 bytes.
                if (digest.size() != 8 || !platform::crypto::SameBytes(digest.data(), expected.data(), 8)) {
                    Fail(401, "wrong handshake digest");
                    return;
                }
                step_ = 2;
                ReadLine();
                return;
            }
            case 2: {  // the encrypted token
                Bytes plain = Crypt::DesDecode(secret_, Crypt::Base64Decode(line));
                std::string token(plain.begin(), plain.end());
                platform::crypto::Wipe(plain);
                // Starting with one empty field means six '$' make seven fields, and empty ones
                // count, even at the end.
                std::vector<std::string> fields(1);
                for (char c : token) {
                    if (c == '$')
                        fields.emplace_back();
                    else
                        fields.back() += c;
                }
                platform::crypto::Wipe(token);
                if (fields.size() != 7) throw std::invalid_argument("token does not have seven fields");
                std::vector<std::string> values;
                for (auto& f : fields) {
                    // Decoding follows the split, so a decoded value may itself contain '$'. All
                    // seven fields are decoded, but just the first two, open id and credential,
                    // are used.
                    Bytes b = Crypt::Base64Decode(f);
                    values.emplace_back(b.begin(), b.end());
                    platform::crypto::Wipe(b);
                    platform::crypto::Wipe(f);
                }
                openId_ = values[0];
                auth_ = values[1];
                for (auto& v : values) platform::crypto::Wipe(v);
                step_ = 3;
                CheckCredential();
                return;
            }
            default: throw std::invalid_argument("unexpected line after the token");
        }
    }

    // Repeated wrong credentials from one address make its later checks wait; the wait runs on this
    // connection's timer, so other connections go on meanwhile.
    void CheckCredential() {
        const auto until = server_->ReserveCheck(address_);
        const auto hold = until - server_->Now();
        if (hold <= std::chrono::steady_clock::duration::zero()) {
            FinishCheck();
            return;
        }
        Log(fmt::format("check held {0} ms after wrong credentials from {1}",
                        std::chrono::duration_cast<std::chrono::milliseconds>(hold).count(), address_));
        loop_.WaitUntil(timer_, until, [self = shared_from_this()] {
            if (!self->closed()) self->FinishCheck();
        });
    }

    void FinishCheck() {
        const bool admitted = server_->Admit(openId_, auth_);
        // The credential is not needed past this point, whatever the result.
        platform::crypto::Wipe(auth_);
        if (!admitted) {
            if (server_->checkAccounts) {
                // The failure is recorded before the refusal is sent, so a client that reconnects
                // on seeing it already meets the new delay.
                const auto next = server_->CheckFailed(address_);
                Log(fmt::format("failed a credential check; the next from {0} waits {1} ms", address_, next.count()));
            }
            Fail(403, fmt::format("open id {0} not admitted", ForLog(openId_)));
            return;
        }
        if (server_->checkAccounts) server_->CheckPassed(address_);
        Answer(openId_);
    }

    void Answer(const std::string& openId) {
        std::string uid = server_->UidFor(openId);
        // Differs for each admitted login, while the uid stays the same for an open id.
        int subid = server_->nextSubid++;
        std::string gameSecret = Crypt::HexEncode(RandomBytes(16));
        std::string zone = server_->options.timeZone.empty() ? LocalZoneHours() : server_->options.timeZone;
        std::string text = fmt::format("{0}${1}${2}${3}${4}${5}", server_->options.gateHost, server_->options.gatePort,
                                       uid, gameSecret, subid, zone);
        platform::crypto::Wipe(gameSecret);
        std::string line = "200 " + Crypt::Base64Encode(Bytes(text.begin(), text.end()));
        platform::crypto::Wipe(text);
        step_ = 4;
        Log(fmt::format("admitted open id {0} as uid {1}, subid {2}", ForLog(openId), uid, subid));
        WriteLine(std::move(line), [self = shared_from_this()] { self->Close(); });
    }

    LoginServer::Impl* server_;
    asio::streambuf buffer_;
    Bytes challenge_, serverKey_, secret_;
    std::string openId_, auth_;  // held while a check waits its turn
    int step_ = 0;
    uint64_t lines_ = 0;  // lines read (or reads ended)
};

}  // namespace

LoginServer::LoginServer(LoginServerOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
}

LoginServer::~LoginServer() { Stop(); }

int LoginServer::Start() {
    auto& o = impl_->options;
    if (o.gateHost.find_first_of("$'") != std::string::npos)
        throw std::invalid_argument("gate host must not contain $ or '");
    if (!o.accountsFile.empty()) {
        impl_->accounts = LoadAccounts(o.accountsFile);
        impl_->checkAccounts = true;
    }
    impl_->loop.log = log;
    impl_->loop.clock = o.clock;
    int port = impl_->loop.Listen(o.bind, o.port);
    impl_->loop.Log(fmt::format("login: listening on {0}:{1}, gate {2}:{3}", o.bind, port, o.gateHost, o.gatePort));
    if (!impl_->checkAccounts)
        impl_->loop.Log("login: no accounts file given: every account is admitted");
    else
        impl_->loop.Log(fmt::format("login: {0} accounts loaded", impl_->accounts.size()));
    impl_->loop.Run(o.threads, "login", [impl = impl_.get()](asio::ip::tcp::socket s) {
        std::make_shared<LoginSession>(impl, std::move(s))->Start();
    });
    return port;
}

void LoginServer::Stop() { impl_->loop.Stop(); }

int LoginServer::port() const { return impl_->loop.port(); }

// Works on the file alone; a running server has its accounts in memory and sees the new one after
// its next Start.
void LoginServer::AddAccount(const std::string& file, const std::string& openId, const std::string& auth) {
    if (openId.empty() || openId.find_first_of(":\r\n") != std::string::npos)
        throw std::invalid_argument("open id must be non-empty and free of ':' and line breaks");
    std::string existing;
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as existing and goes through
    // the load instead of being treated as a new file.
    if (std::filesystem::exists(std::filesystem::symlink_status(file, ec))) {
        LoadAccounts(file);  // refuse to extend a broken file
        existing = platform::fs::ReadAll(file);
    }
    // Without this, a last line lacking its newline would run into the new entry.
    if (!existing.empty() && existing.back() != '\n') existing += '\n';
    // A new salt per entry gives equal credentials different hashes.
    Bytes salt = RandomBytes(16);
    Bytes hash = Pbkdf2(auth, salt, kPbkdf2Iterations);
    existing += fmt::format("{0}:pbkdf2-sha256:{1}:{2}:{3}\n", openId, kPbkdf2Iterations, Crypt::HexEncode(salt),
                            Crypt::HexEncode(hash));
    // The file holds credential hashes: readable by its owner only.
    platform::fs::WriteAtomic(file, existing, true, 0600);
}

}  // namespace Net
