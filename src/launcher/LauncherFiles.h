// Where the launcher reads and writes, and the file operations it needs.
#pragma once

#include <string>

namespace Larkmoor {

// The packaged asset folder, the writable data folder and the platform folder's name.
std::string PackagedRoot();
std::string WritableRoot();
std::string PlatformName();

// Joins with "/" (no separator doubled).
std::string JoinPath(const std::string& a, const std::string& b);

// Whole-file reads and replacements are platform::fs::ReadAll and WriteAtomic.
// The copy is written beside the target and renamed over it, so readers see the old or the new file,
// never half; missing folders are made. Throws std::runtime_error naming the path and the reason.
void CopyFileAtomically(const std::string& from, const std::string& to);
void RemoveIfExists(const std::string& path);

}  // namespace Larkmoor
