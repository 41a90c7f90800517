#include "app/startup.h"

#include <clocale>
#include <iostream>

namespace kestrine {

void StartupSequence::Initialise() {
    try {
        while (reached_ < modules_.size()) {
            const Module& module = modules_[reached_++];
            if (module.Initialise) module.Initialise();
        }
    } catch (...) {
        Finalise();
        throw;
    }
}

void StartupSequence::Finalise() {
    while (reached_ > 0) {
        const Module& module = modules_[--reached_];
        if (module.Finalise) module.Finalise();
    }
}

void AddCalculatorModules(StartupSequence& sequence, StartupState& state, const Hive& user,
                          const Hive& machine, const PathsPlatform& platform) {
    // The catalogue is constant data.
    sequence.Add({"units catalogue", {}, {}});
    sequence.Add({"company record", [&] { state.Company = LoadCompanyInfo(user, machine); },
                  [&] { state.Company.reset(); }});
    // Every number text of the program is converted without the locale; this keeps the C
    // library's own conversions on "." too, while dates and the rest follow the user.
    sequence.Add({"number format", [] { std::setlocale(LC_NUMERIC, "C"); }, {}});
    sequence.Add({"application paths", [&] { state.Paths = ResolveAppPaths(platform, machine); },
                  [&] { state.Paths.reset(); }});
    sequence.Add({"refrigerant library",
                  [&] {
                      state.RefrigLib = CreateRefrigLib(state.Paths->DataFolder);
                      if (const std::string& warning = state.RefrigLib->FileWarning();
                          !warning.empty()) {
                          std::cerr << "kestrine: " << warning << '\n';
                      }
                  },
                  [&] { state.RefrigLib.reset(); }});
    // COM has no counterpart here; the coil-maker module's step is part of this one.
    sequence.Add({"engineering data", [&] { state.Engineering.emplace(); },
                  [&] { state.Engineering.reset(); }});
    sequence.Add({"registered user", [&] { state.Registered = LoadRegisteredUser(machine); },
                  [&] { state.Registered.reset(); }});
    sequence.Add({"report data", [&] { state.Report.emplace(); }, [&] { state.Report.reset(); }});
    sequence.Add(
        {"fraction look-up", [&] { state.Fractions.emplace(); }, [&] { state.Fractions.reset(); }});
}

}  // namespace kestrine
