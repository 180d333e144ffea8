// larkmoor docs scripting | ui-packages: the references generated from the code (the script bindings'
// tables, the UI package readers' tables).
#include <cstdio>
#include <functional>
#include <string>

#include "Commands.h"
#include "host/ScriptReference.h"
#include "platform/fs/Files.h"
#include "platform/ui/PackageReference.h"

namespace {

// Writes `make()` to standard output, or to `out` when one is given; a failure is the exit status 1.
void Emit(const char* command, const std::string& out, const std::function<std::string()>& make) {
    try {
        const std::string md = make();
        if (out.empty())
            std::fwrite(md.data(), 1, md.size(), stdout);
        else
            platform::fs::WriteAtomic(out, md);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "larkmoor docs %s: %s\n", command, e.what());
        g_exitStatus = 1;
    }
}

}  // namespace

void RegisterDocsCommand(CLI::App& app) {
    auto* cmd = app.add_subcommand("docs", "Reference documents generated from the code");
    cmd->require_subcommand(1);

    auto* scripting = cmd->add_subcommand("scripting", "Everything scripts reach (docs/scripting.md)");
    static std::string scriptingOut;
    scripting->add_option("--out", scriptingOut, "Write to this file instead of standard output");
    scripting->callback([] { Emit("scripting", scriptingOut, ScriptReferenceMarkdown); });

    auto* packages = cmd->add_subcommand(
        "ui-packages",
        "The member tables of the UI package files (docs/ui-packages.md): DOCUMENT with its tables refreshed "
        "and its prose kept, or without one the tables alone, each between its markers");
    static std::string document, packagesOut;
    packages->add_option("DOCUMENT", document, "A reference whose tables to refresh (docs/ui-packages.md)");
    packages->add_option("--out", packagesOut, "Write to this file instead of standard output (may be DOCUMENT)");
    packages->callback([] {
        Emit("ui-packages", packagesOut, [] {
            if (document.empty()) return platform::ui::PackageMemberTables();
            return platform::ui::RefreshPackageReference(platform::fs::ReadAll(document), document);
        });
    });
}
