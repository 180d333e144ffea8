// Version records: the list of files of a resource or script set, each with its MD5 digest.
#pragma once

#include <string>
#include <string_view>

#include "platform/json/Json.h"

namespace Larkmoor {

using JSONNode = platform::OrderedJson;
// Keeps the order in which names were added: the record's order on disk is its download order.
using FileMap = nlohmann::ordered_map<std::string, std::string>;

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
};

class ResVersionData : public VersionData {
public:
    int packageVersion = 1;
    int resVersion = 0;

    JSONNode Serialize() override;
    void Deserialize(const JSONNode& aNode) override;
};

class ScriptVersionData : public VersionData {
public:
    int patchVersion = 0;

    JSONNode Serialize() override;
    void Deserialize(const JSONNode& aNode) override;
};

// Parses a record's text; `source` names it in errors.
void ParseVersionRecord(std::string_view text, const std::string& source, VersionData& record);

// Whether a file name of a record stays inside the record's directory once joined to it: relative,
// '/'-separated, no empty, "." or ".." segment, no backslash and no NUL.
bool IsSafeRecordFileName(std::string_view name);

}  // namespace Larkmoor
