// Whole-file reads and crash-safe replacement of files that later steps read back.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace platform::fs {

// "<path>: cannot read (<reason>)" and the like.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The whole content of a file. Throws FileError.
std::string ReadAll(const std::string& path);

// Replaces the file's content: the bytes go to a uniquely named temporary file in the same folder,
// which is then renamed over the target, so a reader never sees half a file, whenever the process
// dies. (No fsync: the level export and the launcher write many files, and the rename is what makes a
// killed process safe.) Missing folders are created when `createFolders` is set.
// Throws FileError; the temporary file never stays behind.
// `mode` is the new file's permission bits (before the umask).
void WriteAtomic(const std::string& path, std::string_view bytes, bool createFolders = true, unsigned mode = 0644);

// A name beside `target` that is hidden, unique to this process and not yet taken:
// ".<target's name>.<process id>-<counter><suffix>". For files written under a temporary name first.
std::string FreshHiddenSibling(const std::string& target, std::string_view suffix);

}  // namespace platform::fs
