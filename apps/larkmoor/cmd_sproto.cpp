// larkmoor sproto compile SCHEMA.sproto --out FILE: schema text to the binary schema `newproto` reads.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "Commands.h"
#include "platform/fs/Files.h"
#include "platform/sproto/SchemaText.h"

namespace {

// A Lua module returning `bytes` as one string literal: printable ASCII as it is, every other byte
// (and the quote and backslash) as a three-digit escape, 32 bytes a line.
std::string LuaModule(std::string_view bytes, const std::string& source) {
    std::string out =
        "-- The binary schema of " + source + ", written by `larkmoor sproto compile --lua`.\nreturn \"\"";
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i % 32 == 0) out += "\n    .. \"";
        auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char esc[5];
            std::snprintf(esc, sizeof esc, "\\%03u", static_cast<unsigned>(c));
            out += esc;
        }
        if (i % 32 == 31 || i + 1 == bytes.size()) out += '"';
    }
    return out + "\n";
}

}  // namespace

void RegisterSprotoCommand(CLI::App& app) {
    auto* cmd = app.add_subcommand("sproto", "The sproto message schemas");
    cmd->require_subcommand(1);
    auto* compile = cmd->add_subcommand("compile", "Compile a schema text into a binary schema");
    static std::string input, output;
    static bool asLua = false;
    compile->add_option("SCHEMA", input, "The schema text (.sproto)")->required();
    compile->add_option("--out", output, "The binary schema to write")->required();
    compile->add_flag("--lua", asLua, "Write a Lua module that returns the binary schema as a string");
    compile->callback([] {
        try {
            std::string text = platform::fs::ReadAll(input);
            auto schema = platform::sproto::CompileSchemaText(text, input);
            std::string bytes = schema->Write();
            platform::fs::WriteAtomic(
                output, asLua ? LuaModule(bytes, std::filesystem::path(input).filename().string()) : bytes);
            std::printf("%s: %zu types, %zu protocols, %zu bytes\n", output.c_str(), schema->types.size(),
                        schema->protocols.size(), bytes.size());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "larkmoor sproto compile: %s\n", e.what());
            g_exitStatus = 1;
        }
    });
}
