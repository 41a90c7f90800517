#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/refrig_lib.h"
#include "data/startup_tables.h"
#include "env/app_paths.h"
#include "env/company_info.h"
#include "env/settings_store.h"

// The program's start-up table: modules initialised in a fixed order before any window
// exists and finalised in reverse, for the steps reached, after the window has gone.
namespace kestrine {

class StartupSequence {
  public:
    struct Module {
        std::string Name;
        std::function<void()> Initialise;  // may be empty
        std::function<void()> Finalise;    // may be empty
    };

    StartupSequence() = default;
    StartupSequence(const StartupSequence&) = delete;
    StartupSequence& operator=(const StartupSequence&) = delete;
    ~StartupSequence() { Finalise(); }

    void Add(Module module) { modules_.push_back(std::move(module)); }
    // Runs every initialise step in order. When one raises, the finalise steps of the modules
    // reached (the failing one included) run in reverse and the error passes on.
    void Initialise();
    // Reverse order, each module reached once; later calls do nothing.
    void Finalise();

  private:
    std::vector<Module> modules_;
    std::size_t reached_ = 0;
};

// What the calculator's modules hold between start-up and shutdown.
struct StartupState {
    std::optional<CompanyInfo> Company;
    std::optional<AppPaths> Paths;
    std::unique_ptr<TRefrigLib> RefrigLib;
    std::optional<EngineeringData> Engineering;
    std::optional<RegisteredUser> Registered;
    std::optional<ReportData> Report;
    std::optional<FractionPositions> Fractions;
};

// The calculator's table, in its order: units catalogue, company record, number format,
// application paths, refrigerant library, engineering data, registered user, report data,
// fraction look-up. The hives and the platform must outlive the sequence.
void AddCalculatorModules(StartupSequence& sequence, StartupState& state, const Hive& user,
                          const Hive& machine, const PathsPlatform& platform);

}  // namespace kestrine
