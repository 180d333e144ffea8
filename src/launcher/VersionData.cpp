// Version records and their compact JSON form.
#include "launcher/VersionData.h"

#include <limits>
#include <stdexcept>

namespace Larkmoor {
namespace {

[[noreturn]] void BadKey(const char* key, const char* what) {
    throw std::runtime_error(std::string("version record: \"") + key + "\" is not " + what);
}

bool ReadBool(const JSONNode& node, const char* key) {
    auto it = node.find(key);
    if (it == node.end()) return false;
    if (!it->is_boolean()) BadKey(key, "true or false");
    return it->get<bool>();
}

int ReadInt(const JSONNode& node, const char* key) {
    auto it = node.find(key);
    if (it == node.end()) return 0;
    if (it->is_number_integer()) {
        if (it->is_number_unsigned()) {
            auto v = it->get<uint64_t>();
            if (v > uint64_t(std::numeric_limits<int>::max())) BadKey(key, "an integer in range");
            return int(v);
        }
        auto v = it->get<int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            BadKey(key, "an integer in range");
        return int(v);
    }
    BadKey(key, "an integer");
}

}  // namespace

JSONNode VersionData::Serialize() {
    JSONNode node = JSONNode::object();
    node["isExtractAll"] = isExtractAll;
    node["isDownloadAll"] = isDownloadAll;
    JSONNode list = JSONNode::object();
    for (auto& [name, digest] : files) list[name] = digest;
    node["files"] = std::move(list);
    return node;
}

void VersionData::Deserialize(const JSONNode& aNode) {
    if (!aNode.is_object()) throw std::runtime_error("version record: not a JSON object");
    isExtractAll = ReadBool(aNode, "isExtractAll");
    isDownloadAll = ReadBool(aNode, "isDownloadAll");
    files.clear();
    auto it = aNode.find("files");
    if (it == aNode.end()) return;
    if (!it->is_object()) BadKey("files", "an object");
    for (auto& [name, digest] : it->items()) {
        if (!digest.is_string())
            throw std::runtime_error("version record: the digest of \"" + name + "\" is not a string");
        files[name] = digest.get<std::string>();
    }
}

JSONNode ResVersionData::Serialize() {
    JSONNode node = VersionData::Serialize();
    node["packageVersion"] = packageVersion;
    node["resVersion"] = resVersion;
    return node;
}

void ResVersionData::Deserialize(const JSONNode& aNode) {
    VersionData::Deserialize(aNode);
    packageVersion = ReadInt(aNode, "packageVersion");
    resVersion = ReadInt(aNode, "resVersion");
}

JSONNode ScriptVersionData::Serialize() {
    JSONNode node = VersionData::Serialize();
    node["patchVersion"] = patchVersion;
    return node;
}

void ScriptVersionData::Deserialize(const JSONNode& aNode) {
    VersionData::Deserialize(aNode);
    patchVersion = ReadInt(aNode, "patchVersion");
}

void ParseVersionRecord(std::string_view text, const std::string& source, VersionData& record) {
    JSONNode node;
    try {
        node = platform::ParseJson(text, source);
    } catch (const nlohmann::json::exception& e) {
        // The parser reports some malformed input (a number out of range) outside its parse errors.
        throw std::runtime_error(source + ": malformed JSON: " + e.what());
    }
    record.Deserialize(node);
}

bool IsSafeRecordFileName(std::string_view name) {
    if (name.empty()) return false;
    size_t start = 0;
    while (true) {
        size_t end = name.find('/', start);
        std::string_view seg = name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (seg.empty() || seg == "." || seg == "..") return false;
        for (char c : seg)
            if (c == '\\' || c == '\0') return false;
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

}  // namespace Larkmoor
