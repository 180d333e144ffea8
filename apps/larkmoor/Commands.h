// Each subcommand of the larkmoor executable registers itself from its own file.
#pragma once

#include <CLI/CLI.hpp>

// A subcommand's callback stores its exit status here; main returns it.
extern int g_exitStatus;

void RegisterRunCommand(CLI::App& app);
void RegisterEditCommand(CLI::App& app);
void RegisterPackCommand(CLI::App& app);
void RegisterServeCommand(CLI::App& app);
void RegisterProbeCommand(CLI::App& app);
void RegisterLevelCommand(CLI::App& app);
void RegisterUiCommand(CLI::App& app);
void RegisterSprotoCommand(CLI::App& app);
void RegisterDocsCommand(CLI::App& app);
void RegisterNotificationsCommand(CLI::App& app);
// `serve update`, added to the serve subcommand.
void RegisterServeUpdateCommand(CLI::App& serve);
