// larkmoor sproto compile SCHEMA.sproto --out FILE: schema text to the binary schema `newproto` reads.
#include <cstdio>
#include <string>

#include "Commands.h"
#include "platform/fs/Files.h"
#include "platform/sproto/SchemaText.h"

void RegisterSprotoCommand(CLI::App& app) {
    auto* cmd = app.add_subcommand("sproto", "The sproto message schemas");
    cmd->require_subcommand(1);
    auto* compile = cmd->add_subcommand("compile", "Compile a schema text into a binary schema");
    static std::string input, output;
    compile->add_option("SCHEMA", input, "The schema text (.sproto)")->required();
    compile->add_option("--out", output, "The binary schema to write")->required();
    compile->callback([] {
        try {
            std::string text = platform::fs::ReadAll(input);
            auto schema = platform::sproto::CompileSchemaText(text, input);
            std::string bytes = schema->Write();
            platform::fs::WriteAtomic(output, bytes);
            std::printf("%s: %zu types, %zu protocols, %zu bytes\n", output.c_str(), schema->types.size(),
                        schema->protocols.size(), bytes.size());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "larkmoor sproto compile: %s\n", e.what());
            g_exitStatus = 1;
        }
    });
}
