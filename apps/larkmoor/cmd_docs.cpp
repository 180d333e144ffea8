// larkmoor docs scripting [--out FILE]: the script reference, printed from the binding tables.
#include <cstdio>
#include <string>

#include "Commands.h"
#include "host/ScriptReference.h"
#include "platform/fs/Files.h"

void RegisterDocsCommand(CLI::App& app) {
    auto* cmd = app.add_subcommand("docs", "Reference documents generated from the code");
    cmd->require_subcommand(1);
    auto* scripting = cmd->add_subcommand("scripting", "Everything scripts reach (docs/scripting.md)");
    // Static because CLI11 keeps a reference to it and the callback reads it during parsing, after
    // this function has returned.
    static std::string out;
    scripting->add_option("--out", out, "Write to this file instead of standard output");
    scripting->callback([] {
        try {
            // The whole text is built before anything is written, so an exception from the
            // generator leaves standard output empty and the --out file untouched.
            std::string md = ScriptReferenceMarkdown();
            if (out.empty())
                std::fwrite(md.data(), 1, md.size(), stdout);
            else
                platform::fs::WriteAtomic(out, md);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "larkmoor docs scripting: %s\n", e.what());
            g_exitStatus = 1;
        }
    });
}
