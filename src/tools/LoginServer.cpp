#include "tools/LoginServer.h"

#include "tools/ServerLoop.h"

#include "platform/fs/Files.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <asio.hpp>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "net/Crypt.h"

namespace Net {
namespace {

constexpr int kPbkdf2Iterations = 20000;

Bytes RandomBytes(size_t n) {
    Bytes b(n);
    if (RAND_bytes(b.data(), static_cast<int>(n)) != 1) throw std::runtime_error("random generator failed");
    return b;
}

Bytes Pbkdf2(const std::string& auth, const Bytes& salt, int iterations) {
    Bytes out(32);
    if (PKCS5_PBKDF2_HMAC(auth.data(), static_cast<int>(auth.size()), salt.data(), static_cast<int>(salt.size()),
                          iterations, EVP_sha256(), static_cast<int>(out.size()), out.data()) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return out;
}

// A client-chosen text as it may appear in a log line: printable ASCII kept, everything else
// (line breaks, escape sequences, bytes of other encodings) written as \xHH, and the length capped,
// so a client cannot forge or flood lines.
std::string ForLog(const std::string& text) {
    constexpr size_t kMax = 64;
    std::string out;
    for (size_t i = 0; i < text.size() && i < kMax; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f && c != '\\')
            out += static_cast<char>(c);
        else
            out += fmt::format("\\x{0:02x}", c);
    }
    if (text.size() > kMax) out += fmt::format("... ({0} bytes)", text.size());
    return out;
}

struct Account {
    int iterations = 0;
    Bytes salt, hash;
};

// Accounts file: one "openId:pbkdf2-sha256:iterations:salt-hex:hash-hex" per line; '#' comments.
std::map<std::string, Account> LoadAccounts(const std::string& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read the accounts file " + file);
    std::map<std::string, Account> accounts;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> parts;
        std::stringstream ss(line);
        std::string part;
        while (std::getline(ss, part, ':')) parts.push_back(part);
        auto bad = [&] { return std::runtime_error(fmt::format("{0}:{1}: not an account line", file, number)); };
        if (parts.size() != 5 || parts[0].empty() || parts[1] != "pbkdf2-sha256") throw bad();
        Account a;
        try {
            a.iterations = std::stoi(parts[2]);
            a.salt = Crypt::HexDecode(parts[3]);
            a.hash = Crypt::HexDecode(parts[4]);
        } catch (const std::exception&) {
            throw bad();
        }
        if (a.iterations < 1 || a.salt.empty() || a.hash.size() != 32) throw bad();
        accounts[parts[0]] = a;
    }
    return accounts;
}

std::string LocalZoneHours() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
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

    std::string UidFor(const std::string& openId) {
        std::lock_guard lock(uidMutex);
        auto it = uids.find(openId);
        if (it != uids.end()) return std::to_string(it->second);
        int uid = 100001 + static_cast<int>(uids.size());
        uids[openId] = uid;
        return std::to_string(uid);
    }

    bool Admit(const std::string& openId, const std::string& auth) {
        if (!checkAccounts) return true;
        auto it = accounts.find(openId);
        // Unknown accounts still pay for a hash, so timing does not tell which ids exist.
        static const Account kDummy{kPbkdf2Iterations, Bytes(16, 1), Bytes(32, 0)};
        const Account& a = it == accounts.end() ? kDummy : it->second;
        Bytes h = Pbkdf2(auth, a.salt, a.iterations);
        bool same = CRYPTO_memcmp(h.data(), a.hash.data(), 32) == 0;
        return it != accounts.end() && same;
    }

    // Last: it destroys the sessions it still holds, which use the members above.
    ServerLoop loop;
};

namespace {

class LoginSession : public std::enable_shared_from_this<LoginSession> {
public:
    // The server outlives every session: its io context, which holds them, goes last.
    LoginSession(LoginServer::Impl* server, asio::ip::tcp::socket socket)
        : server_(server), socket_(std::move(socket)), timer_(socket_.get_executor()), buffer_(1024) {
        std::error_code ec;
        auto ep = socket_.remote_endpoint(ec);
        peer_ = ec ? std::string("?") : fmt::format("{0}:{1}", ep.address().to_string(), ep.port());
    }
    ~LoginSession() {
        OPENSSL_cleanse(secret_.data(), secret_.size());
        OPENSSL_cleanse(serverKey_.data(), serverKey_.size());
    }

    void Start() {
        challenge_ = RandomBytes(8);
        WriteLine(Crypt::Base64Encode(challenge_), [self = shared_from_this()] { self->ReadLine(); });
    }

private:
    void Arm() {
        timer_.expires_after(std::chrono::milliseconds(server_->options.idleTimeoutMs));
        timer_.async_wait([self = shared_from_this()](std::error_code ec) {
            if (ec) return;
            self->Drop("silent for too long");
        });
    }

    void Drop(const std::string& why) {
        if (done_) return;
        done_ = true;
        server_->loop.Log(fmt::format("login: {0} dropped: {1}", peer_, why));
        std::error_code ignored;
        timer_.cancel();
        socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
    }

    void WriteLine(std::string line, std::function<void()> next) {
        auto data = std::make_shared<std::string>(std::move(line) + "\n");
        asio::async_write(socket_, asio::buffer(*data), [self = shared_from_this(), data, next](std::error_code ec, size_t) {
            OPENSSL_cleanse(data->data(), data->size());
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
            if (self->done_) return;
            if (ec) {
                self->Drop(ec == asio::error::not_found ? "line too long" : ec == asio::error::eof ? "closed the connection" : ec.message());
                return;
            }
            std::string line(asio::buffers_begin(self->buffer_.data()), asio::buffers_begin(self->buffer_.data()) + static_cast<long>(n) - 1);
            self->buffer_.consume(n);
            try {
                self->OnLine(line);
            } catch (const std::exception& e) {
                self->Fail(400, std::string("bad request: ") + e.what());
            }
            OPENSSL_cleanse(line.data(), line.size());
        });
    }

    // A result line other than 200, then the connection is closed.
    void Fail(int code, const std::string& why) {
        server_->loop.Log(fmt::format("login: {0} refused ({1}): {2}", peer_, code, why));
        std::string text = code == 401 ? "unauthorized" : code == 403 ? "forbidden" : "bad request";
        WriteLine(fmt::format("{0} {1}", code, Crypt::Base64Encode(Bytes(text.begin(), text.end()))),
                  [self = shared_from_this()] { self->Close(); });
    }

    void Close() {
        done_ = true;
        std::error_code ignored;
        timer_.cancel();
        socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
    }

    void OnLine(const std::string& line) {
        switch (step_) {
            case 0: {  // the client's public value
                Bytes clientPub = Crypt::Base64Decode(line);
                if (clientPub.size() != 8) throw std::invalid_argument("public value is not 8 bytes");
                serverKey_ = Crypt::RandomKey();
                secret_ = Crypt::DHSecret(clientPub, serverKey_);
                step_ = 1;
                WriteLine(Crypt::Base64Encode(Crypt::DHExchange(serverKey_)), [self = shared_from_this()] { self->ReadLine(); });
                return;
            }
            case 1: {  // the keyed digest of the challenge
                Bytes digest = Crypt::Base64Decode(line);
                Bytes expected = Crypt::HMAC64(challenge_, secret_);
                if (digest.size() != 8 || CRYPTO_memcmp(digest.data(), expected.data(), 8) != 0) {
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
                OPENSSL_cleanse(plain.data(), plain.size());
                std::vector<std::string> fields(1);
                for (char c : token) {
                    if (c == '$')
                        fields.emplace_back();
                    else
                        fields.back() += c;
                }
                OPENSSL_cleanse(token.data(), token.size());
                if (fields.size() != 7) throw std::invalid_argument("token does not have seven fields");
                std::vector<std::string> values;
                for (auto& f : fields) {
                    Bytes b = Crypt::Base64Decode(f);
                    values.emplace_back(b.begin(), b.end());
                    OPENSSL_cleanse(b.data(), b.size());
                    OPENSSL_cleanse(f.data(), f.size());
                }
                const std::string& openId = values[0];
                bool admitted = server_->Admit(openId, values[1]);
                for (auto& v : values)
                    if (&v != &values[0]) OPENSSL_cleanse(v.data(), v.size());
                if (!admitted) {
                    Fail(403, fmt::format("open id {0} not admitted", ForLog(openId)));
                    return;
                }
                Answer(openId);
                return;
            }
            default: throw std::invalid_argument("unexpected line after the token");
        }
    }

    void Answer(const std::string& openId) {
        std::string uid = server_->UidFor(openId);
        int subid = server_->nextSubid++;
        std::string gameSecret = Crypt::HexEncode(RandomBytes(16));
        std::string zone = server_->options.timeZone.empty() ? LocalZoneHours() : server_->options.timeZone;
        std::string text = fmt::format("{0}${1}${2}${3}${4}${5}", server_->options.gateHost, server_->options.gatePort,
                                       uid, gameSecret, subid, zone);
        OPENSSL_cleanse(gameSecret.data(), gameSecret.size());
        std::string line = "200 " + Crypt::Base64Encode(Bytes(text.begin(), text.end()));
        OPENSSL_cleanse(text.data(), text.size());
        step_ = 3;
        server_->loop.Log(fmt::format("login: {0} admitted open id {1} as uid {2}, subid {3}", peer_, ForLog(openId), uid, subid));
        WriteLine(std::move(line), [self = shared_from_this()] { self->Close(); });
    }

    LoginServer::Impl* server_;
    asio::ip::tcp::socket socket_;
    asio::steady_timer timer_;
    asio::streambuf buffer_;
    std::string peer_;
    Bytes challenge_, serverKey_, secret_;
    int step_ = 0;
    bool done_ = false;
};

}  // namespace

LoginServer::LoginServer(LoginServerOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
}

LoginServer::~LoginServer() { Stop(); }

int LoginServer::Start() {
    auto& o = impl_->options;
    if (o.gateHost.find_first_of("$'") != std::string::npos) throw std::invalid_argument("gate host must not contain $ or '");
    if (!o.accountsFile.empty()) {
        impl_->accounts = LoadAccounts(o.accountsFile);
        impl_->checkAccounts = true;
    }
    impl_->loop.log = log;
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

void LoginServer::AddAccount(const std::string& file, const std::string& openId, const std::string& auth) {
    if (openId.empty() || openId.find_first_of(":\r\n") != std::string::npos)
        throw std::invalid_argument("open id must be non-empty and free of ':' and line breaks");
    std::string existing;
    if (std::filesystem::exists(file)) {
        std::ifstream in(file, std::ios::binary);
        existing.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        LoadAccounts(file);  // refuse to extend a broken file
    }
    if (!existing.empty() && existing.back() != '\n') existing += '\n';
    Bytes salt = RandomBytes(16);
    Bytes hash = Pbkdf2(auth, salt, kPbkdf2Iterations);
    existing += fmt::format("{0}:pbkdf2-sha256:{1}:{2}:{3}\n", openId, kPbkdf2Iterations, Crypt::HexEncode(salt),
                            Crypt::HexEncode(hash));
    // The file holds credential hashes: readable by its owner only.
    platform::fs::WriteAtomic(file, existing, true, 0600);
}

}  // namespace Net
