// Cloning, file access, memory clean-up and big-number scaling for the scripts.
#include "util/Utils.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <lua.hpp>

#include "util/Log.h"

namespace fs = std::filesystem;
using platform::GameObject;
using platform::GameObjectPtr;

namespace {

std::chrono::steady_clock::time_point Now() {
    return Utils::clock ? Utils::clock() : std::chrono::steady_clock::now();
}

void StripClone(std::string& name) {
    static const std::string tag = "(Clone)";
    for (auto pos = name.find(tag); pos != std::string::npos; pos = name.find(tag, pos)) name.erase(pos, tag.size());
}

void CheckPrefab(const GameObjectPtr& prefab) {
    if (!prefab || prefab->destroyed()) throw std::invalid_argument("The Object you want to instantiate is null.");
}

void ReportSlowClone(std::chrono::steady_clock::time_point started) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Now() - started).count();
    if (ms > 1000) GM::Log::d("加载时间：" + std::to_string(ms));
}

// ln of a non-negative big integer. Small values go through one exact conversion; larger ones as
// mantissa * 2^exp so values past the double range still have a logarithm.
double BigLn(const mpz_class& a) {
    if (sgn(a) < 0) return std::nan("");
    if (sgn(a) == 0) return -HUGE_VAL;
    if (mpz_sizeinbase(a.get_mpz_t(), 2) <= 53) return std::log(a.get_d());
    long exp = 0;
    double mant = mpz_get_d_2exp(&exp, a.get_mpz_t());
    return std::log(mant) + static_cast<double>(exp) * std::log(2.0);
}

mpz_class FromScaled(double lnResult, const char* op) {
    double value = std::floor(std::exp(lnResult) + 0.5);
    if (std::isnan(value)) throw std::domain_error(std::string(op) + ": no result for a negative or undefined operand");
    if (std::isinf(value)) throw std::overflow_error(std::string(op) + ": result is beyond the double range");
    return mpz_class(value);
}

std::string SysError(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

GameObjectPtr Utils::CreateInstance(const GameObjectPtr& prefab, const GameObjectPtr& parent, bool isActive) {
    CheckPrefab(prefab);
    auto started = Now();
    auto clone = GameObject::Instantiate(*prefab, parent ? &parent->transform() : nullptr, false);
    StripClone(clone->name);
    clone->SetActive(isActive);
    ReportSlowClone(started);
    return clone;
}

GameObjectPtr Utils::CreateInstance(const GameObjectPtr& prefab) {
    CheckPrefab(prefab);
    auto started = Now();
    auto clone = GameObject::Instantiate(*prefab);
    StripClone(clone->name);
    ReportSlowClone(started);
    return clone;
}

std::optional<std::string> Utils::FileReadAllText(const std::string& path) {
    std::error_code ec;
    // Like a file-exists check: a folder or a missing path is no file.
    if (path.empty() || !fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(SysError("Cannot read file", path));
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) throw std::runtime_error(SysError("Cannot read file", path));
    std::string text = std::move(ss).str();
    // Text readers drop a UTF-8 byte-order mark.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    return text;
}

void Utils::FileWriteAllText(const std::string& path, const std::string& data) {
    if (path.empty()) throw std::invalid_argument("FileWriteAllText: empty path");
    fs::path target(path);
    fs::path dir = target.parent_path();
    if (!dir.empty()) {
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (ec || !fs::is_directory(dir))
            throw std::runtime_error("Cannot create directory " + dir.string() + ": " +
                                     (ec ? ec.message() : std::string("not a directory")));
    }
    // A reader never sees half a file: write beside the target, flush, then rename over it.
    static std::atomic<unsigned> counter{0};
    std::string tmp = path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error(SysError("Cannot write file", path));
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            std::string msg = SysError("Cannot write file", path);
            ::close(fd);
            ::unlink(tmp.c_str());
            throw std::runtime_error(msg);
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        std::string msg = SysError("Cannot write file", path);
        ::unlink(tmp.c_str());
        throw std::runtime_error(msg);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        std::string msg = SysError("Cannot write file", path);
        ::unlink(tmp.c_str());
        throw std::runtime_error(msg);
    }
}

GameObjectPtr Utils::GetChildGameObject(const GameObjectPtr& fromGameObject, const std::string& withName) {
    if (!fromGameObject) throw std::invalid_argument("GetChildGameObject: fromGameObject is null");
    std::vector<GameObjectPtr> stack{fromGameObject};
    while (!stack.empty()) {
        auto o = std::move(stack.back());
        stack.pop_back();
        if (o->name == withName) return o;
        auto& kids = o->transform().children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
    }
    return nullptr;
}

void Utils::CleanMemory() {
    if (unloadUnusedAssets) unloadUnusedAssets();
    lua_State* L = luaStateProvider ? luaStateProvider() : nullptr;
    if (!L) throw std::runtime_error("CleanMemory: there is no Lua environment to collect");
    lua_gc(L, LUA_GCCOLLECT, 0);
}

mpz_class Utils::BigDividedNum(const mpz_class& bigA, double num) {
    return FromScaled(BigLn(bigA) - std::log(num), "BigDividedNum");
}

mpz_class Utils::BigMultiNum(const mpz_class& bigA, double num) {
    return FromScaled(std::log(num) + BigLn(bigA), "BigMultiNum");
}
