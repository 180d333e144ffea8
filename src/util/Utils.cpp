// Cloning, file access and big-number scaling for the scripts.
#include "util/Utils.h"

#include "platform/fs/Files.h"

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

#include "util/Log.h"

namespace fs = std::filesystem;
using platform::GameObject;
using platform::GameObjectPtr;

namespace {

// Clones scene objects, reads and writes whole text files, searches an object's descendants, frees
// memory and scales big integers. Both CreateInstance overloads check the template, clone it,
// strip the clone tag from the name and log a slow clone, with times taken from a replaceable
// clock. CleanMemory works through two hooks that other subsystems set, one for assets and one for
// the Lua state. Scaling adds or subtracts logarithms and lets FromScaled round and check the
// result.
std::chrono::steady_clock::time_point Now() { return Utils::clock ? Utils::clock() : std::chrono::steady_clock::now(); }

// Removes each occurrence, so a clone of a clone, "Box(Clone)(Clone)", becomes "Box".
void StripClone(std::string& name) {
    static const std::string kCloneTag = "(Clone)";
    for (auto pos = name.find(kCloneTag); pos != std::string::npos; pos = name.find(kCloneTag, pos))
        name.erase(pos, kCloneTag.size());
}

void CheckPrefab(const GameObjectPtr& prefab) {
    if (!prefab || prefab->destroyed()) throw std::invalid_argument("The Object you want to instantiate is null.");
}

void ReportSlowClone(std::chrono::steady_clock::time_point started) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Now() - started).count();
    // The cast drops fractions of a millisecond, so 1000.9 ms counts as 1000 and is not reported;
    // 1001 is.
    if (ms > 1000) GM::Log::d("加载时间：" + std::to_string(ms));
}

platform::math::BigInteger FromScaled(double lnResult, const char* op) {
    // Adding 0.5 before floor rounds halves up. NaN and infinity pass through floor unchanged and
    // are turned into exceptions below, before a big integer is built.
    double value = std::floor(std::exp(lnResult) + 0.5);
    if (std::isnan(value)) throw std::domain_error(std::string(op) + ": no result for a negative or undefined operand");
    if (std::isinf(value)) throw std::overflow_error(std::string(op) + ": result is beyond the double range");
    return platform::math::BigInteger(value);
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
    std::string text = platform::fs::ReadAll(path);
    // Text readers drop a UTF-8 byte-order mark.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    return text;
}

void Utils::FileWriteAllText(const std::string& path, const std::string& data) {
    if (path.empty()) throw std::invalid_argument("FileWriteAllText: empty path");
    fs::path target(path);
    fs::path dir = target.parent_path();
    // A bare file name has no parent path, so there is nothing to create. A directory that already
    // exists is no error.
    if (!dir.empty()) {
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (ec || !fs::is_directory(dir))
            throw std::runtime_error("Cannot create directory " + dir.string() + ": " +
                                     (ec ? ec.message() : std::string("not a directory")));
    }
    platform::fs::WriteAtomic(path, data, false);
}

GameObjectPtr Utils::GetChildGameObject(const GameObjectPtr& fromGameObject, const std::string& withName) {
    if (!fromGameObject) throw std::invalid_argument("GetChildGameObject: fromGameObject is null");
    // The search starts with the object itself, so it is returned when its own name matches.
    std::vector<GameObjectPtr> stack{fromGameObject};
    while (!stack.empty()) {
        auto o = std::move(stack.back());
        stack.pop_back();
        if (o->name == withName) return o;
        auto& kids = o->transform().children();
        // Pushed in reverse so that the first child is on top of the stack: with children A and B,
        // A and everything below it are visited before B.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
    }
    return nullptr;
}

platform::math::BigInteger Utils::BigDividedNum(const platform::math::BigInteger& bigA, double num) {
    return FromScaled(platform::math::Ln(bigA) - std::log(num), "BigDividedNum");
}

// With `num` 0 the logarithm is minus infinity, so for a finite Ln(bigA) the exponential, and with
// it the result, is 0.
platform::math::BigInteger Utils::BigMultiNum(const platform::math::BigInteger& bigA, double num) {
    return FromScaled(std::log(num) + platform::math::Ln(bigA), "BigMultiNum");
}
