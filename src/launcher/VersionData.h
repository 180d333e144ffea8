// Version records: the list of files of a resource or script set, each with its MD5 digest.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/json/Json.h"

namespace Larkmoor {

using JSONNode = platform::OrderedJson;
// File name to digest, in the order the names were added: a record's order on disk is the order
// in which its files are fetched.
class FileMap {
public:
    using value_type = std::pair<std::string, std::string>;
    using iterator = std::vector<value_type>::iterator;
    using const_iterator = std::vector<value_type>::const_iterator;

    std::string& operator[](const std::string& name) {
        auto it = index_.find(name);
        if (it != index_.end()) return items_[it->second].second;
        index_.emplace(name, items_.size());
        items_.emplace_back(name, std::string());
        return items_.back().second;
    }
    const_iterator find(const std::string& name) const {
        auto it = index_.find(name);
        return it == index_.end() ? items_.end() : items_.begin() + std::ptrdiff_t(it->second);
    }
    size_t count(const std::string& name) const { return index_.count(name); }
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    void clear() {
        items_.clear();
        index_.clear();
    }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }

private:
    std::vector<value_type> items_;
    std::unordered_map<std::string, size_t> index_;
};

class VersionData {
public:
    virtual ~VersionData() = default;

    bool isExtractAll = false;
    bool isDownloadAll = false;
    // File name, relative to the record's directory, to the digest as 32 lower-case hex digits.
    FileMap files;

    virtual JSONNode Serialize();
    // Throws std::runtime_error naming the key when the node is not a record.
    virtual void Deserialize(const JSONNode& aNode);
    // The same, with errors naming `source` (the record's file or address).
    virtual void DeserializeFrom(const JSONNode& aNode, const std::string& source);
};

class ResVersionData : public VersionData {
public:
    int packageVersion = 1;
    int resVersion = 0;

    JSONNode Serialize() override;
    void Deserialize(const JSONNode& aNode) override;
    void DeserializeFrom(const JSONNode& aNode, const std::string& source) override;
};

class ScriptVersionData : public VersionData {
public:
    int patchVersion = 0;

    JSONNode Serialize() override;
    void Deserialize(const JSONNode& aNode) override;
    void DeserializeFrom(const JSONNode& aNode, const std::string& source) override;
};

// Parses a record's text; `source` names it in errors.
void ParseVersionRecord(std::string_view text, const std::string& source, VersionData& record);

// Whether a file name of a record stays inside the record's directory once joined to it: relative,
// '/'-separated, no empty, "." or ".." segment, no backslash and no NUL.
bool IsSafeRecordFileName(std::string_view name);

}  // namespace Larkmoor
