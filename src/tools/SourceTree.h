// The files of a source tree (scripts, resources) as the packer takes them.
#pragma once

#include <string>
#include <vector>

namespace tools {

// The files under `root` as sorted '/'-separated relative paths; links to folders are followed.
// Throws std::runtime_error naming the path for what cannot be packed: a link that leads back into
// a folder it is inside (a loop), a link that does not resolve, and a name with a control character
// (the launcher could never fetch it). Files that are not regular files are listed: reading them
// fails with the reason.
std::vector<std::string> ListSourceTree(const std::string& root);

}  // namespace tools
