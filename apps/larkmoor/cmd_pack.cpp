// larkmoor pack: script and resource bundles with their manifests.
#include <cstdio>
#include <exception>
#include <memory>

#include "Commands.h"
#include "config/CommonConfigs.h"
#include "tools/Packer.h"

void RegisterPackCommand(CLI::App& app) {
    auto* cmd = app.add_subcommand("pack", "Pack Lua scripts and resources into bundles");
    auto options = std::make_shared<PackOptions>();
    auto encrypt = std::make_shared<std::string>(CommonConfigs::isABEncrypt ? "on" : "off");
    auto resVersion = std::make_shared<int>(0);
    auto patchVersion = std::make_shared<int>(0);
    cmd->add_option("--scripts", options->scriptsDir, "Folder of .lua sources")->check(CLI::ExistingDirectory);
    cmd->add_option("--res", options->resDir, "Resource tree")->check(CLI::ExistingDirectory);
    cmd->add_option("--out", options->outDir, "Output folder (gets Script/ and Android/)")->required();
    auto* rv = cmd->add_option("--res-version", *resVersion, "Resource version for the version records");
    auto* pv = cmd->add_option("--patch-version", *patchVersion, "Script patch version for the version records");
    cmd->add_option("--package-json", options->packageJson, "package.json to take over")->check(CLI::ExistingFile);
    cmd->add_option("--ab-encrypt", *encrypt, "Lead-in before each bundle's data (must match the host)")
        ->check(CLI::IsMember({"on", "off"}));
    cmd->callback([options, encrypt, resVersion, patchVersion, rv, pv] {
        options->abEncrypt = *encrypt == "on";
        options->platformName = CommonConfigs::platformName;
        if (rv->count()) options->resVersion = *resVersion;
        if (pv->count()) options->patchVersion = *patchVersion;
        try {
            PackReport r = Packer::Pack(*options);
            for (const auto& w : r.warnings) std::fprintf(stderr, "larkmoor pack: warning: %s\n", w.c_str());
            std::printf("packed %zu script bundles and %zu resource bundles into %s\n", r.scriptBundles, r.resBundles,
                        options->outDir.c_str());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "larkmoor pack: %s\n", e.what());
            g_exitStatus = 1;
        }
    });
}
