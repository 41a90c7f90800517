#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "env/app_paths.h"
#include "env/settings_store.h"

// kestrine-cli's look at the environment: what start-up resolves, and version blocks.
namespace kestrine::cli {

// Everything the calculator beside this executable resolves at start-up: folders, settings
// files, registry key, company and user records, version caption. Exit 0, or 1 when start-up
// would fail (the error is printed).
int RunInfo(const std::vector<std::string>& args, const PathsPlatform& platform,
            const SettingsPaths& settings, std::ostream& out, std::ostream& err);

// The string table, versions and flags of FILE's version block; exit 1 with the reader's error.
int RunVersionInfo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kestrine::cli
