// The packer's walk through a source tree: links followed, loops and unfetchable names refused.
#include "tools/SourceTree.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "util/StringUtils.h"

namespace fs = std::filesystem;

namespace tools {
namespace {

// The path is escaped because it may hold the very control bytes it is refused for.
[[noreturn]] void Refuse(const fs::path& at, const std::string& why) {
    throw std::runtime_error(utils::EscapeForLog(at.string(), 4096, false) + ": " + why);
}

// ancestors holds the canonical paths of the folders from the root down to dir, not of all folders
// visited. Two links to one folder are therefore both walked and their files listed twice, under
// different names; only a link back up the current chain is refused.
void Walk(const fs::path& dir, const std::string& rel, std::vector<fs::path>& ancestors,
          std::vector<std::string>& out) {
    std::error_code ec;
    fs::directory_iterator it(dir, ec), end;
    if (ec) Refuse(dir, "cannot list (" + ec.message() + ")");
    for (; it != end; it.increment(ec)) {
        if (ec) Refuse(dir, "cannot list (" + ec.message() + ")");
        const fs::path path = it->path();
        const std::string name = path.filename().string();
        // Joined by hand with '/', so names are alike on every platform: "UI/Main" and "a.png"
        // give "UI/Main/a.png".
        const std::string relName = rel.empty() ? name : rel + "/" + name;
        if (utils::HasControlBytes(name))
            Refuse(path, "a name with a control character, which the launcher could not fetch; rename it");
        std::error_code statusEc;
        const fs::file_status st = fs::status(path, statusEc);  // follows links
        if (statusEc) {
            std::error_code linkEc;
            // Only picks the wording: a link that leads nowhere is reported with its target, other
            // failures without.
            if (fs::is_symlink(fs::symlink_status(path, linkEc))) {
                std::error_code readEc;
                const fs::path target = fs::read_symlink(path, readEc);
                Refuse(path, "a symbolic link to " + utils::EscapeForLog(target.string(), 4096, false) +
                                 " that does not resolve (" + statusEc.message() + ")");
            }
            Refuse(path, "cannot read (" + statusEc.message() + ")");
        }
        if (!fs::is_directory(st)) {
            out.push_back(relName);
            continue;
        }
        std::error_code canonEc;
        // A folder reached through a link is spelled differently from the folder itself, so only
        // canonical paths can be compared. A link root/a/b that points to root/a resolves to
        // root/a, which is already in the chain.
        fs::path real = fs::canonical(path, canonEc);
        if (canonEc) Refuse(path, "cannot read (" + canonEc.message() + ")");
        if (std::find(ancestors.begin(), ancestors.end(), real) != ancestors.end())
            Refuse(path, "a symbolic link loop: it leads back to " + utils::EscapeForLog(real.string(), 4096, false));
        ancestors.push_back(real);
        // Goes on with path and not real, so names and messages keep the spelling of the source
        // tree.
        Walk(path, relName, ancestors, out);
        ancestors.pop_back();
    }
}

}  // namespace

std::vector<std::string> ListSourceTree(const std::string& root) {
    std::error_code ec;
    fs::path real = fs::canonical(root, ec);
    if (ec) Refuse(root, "cannot read (" + ec.message() + ")");
    // The root starts the chain, so a link back to the root itself is found too.
    std::vector<fs::path> ancestors{real};
    std::vector<std::string> out;
    Walk(fs::path(root), "", ancestors, out);
    // Directory listing order is unspecified. Sorting fixes the order in which the packer meets
    // files, and with it the order of entries inside a UI package.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace tools
