// Whole-file reads and crash-safe replacement of files that later steps read back.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform::fs {

// "<path>: cannot read (<reason>)" and the like.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The longest text file read whole by default: level, configuration, record and source files.
inline constexpr size_t kMaxTextBytes = size_t(64) << 20;
// The longest resource file read whole: bundles, pictures, sounds.
inline constexpr size_t kMaxResourceBytes = size_t(256) << 20;

// The whole content of a regular file of at most `maxBytes`. Anything else (a folder, a device, a
// FIFO, which would block for ever), a longer file, or a link that does not resolve throws FileError
// saying which.
std::string ReadAll(const std::string& path, size_t maxBytes = kMaxTextBytes);
// The same into `out`, whose capacity is reused (a kept buffer); `out` is empty after a failure.
void ReadAll(const std::string& path, std::string& out, size_t maxBytes);

// "64 MiB", "300 bytes": a byte count as the errors name limits.
std::string DescribeSize(size_t bytes);

// A hidden name beside `target` for writing it: short, so that a target name of any legal length
// still leaves room ("." + a digest of the target's name + "." + process id + "-" + counter +
// `suffix`), and not yet taken.
std::string TempPathBeside(const std::string& target, std::string_view suffix);
// Removes the temporary files with `suffix` that TempPathBeside named for processes that no longer
// run, anywhere under `folder` (a killed process leaves them). Returns how many went; failures to
// list or remove are skipped, as the next run tries again.
size_t RemoveStaleTempFiles(const std::string& folder, std::string_view suffix);

// Replaces the file's content: the bytes go to a uniquely named temporary file in the same folder,
// which is then renamed over the target, so a reader never sees half a file, whenever the process
// dies. (No fsync: the level export and the launcher write many files, and the rename is what makes a
// killed process safe.) Missing folders are created when `createFolders` is set.
// Throws FileError; the temporary file never stays behind.
// `mode` is the new file's permission bits (before the umask).
void WriteAtomic(const std::string& path, std::string_view bytes, bool createFolders = true, unsigned mode = 0644);

}  // namespace platform::fs
