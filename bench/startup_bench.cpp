// From starting the program to its window's first paint, as a user waits for it: each
// measurement starts a new process (the dynamic linker, Qt's application, the settings, the
// window) and takes the time the probe reports at the end of the first paint. The plain Qt
// form with the same controls is the yardstick. The platform is the environment's: under a
// display (Xvfb with a window manager, say) the X11 one, else offscreen.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/first_paint.h"

extern char** environ;

namespace {

using kestrine::bench::MonotonicNanoseconds;

// The probe's settings and documents go to a folder of the benchmark's own.
struct ScratchHome {
    ScratchHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrine-startup-XXXXXX");
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~ScratchHome() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

// The probe's output, the nanoseconds at its first paint; -1 where it failed.
long long RunProbe(const std::vector<std::string>& arguments, const ScratchHome& home) {
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (entry.rfind("HOME=", 0) == 0 || entry.rfind("XDG_CONFIG_HOME=", 0) == 0) continue;
        environment.push_back(entry);
    }
    environment.push_back("HOME=" + home.path);
    environment.push_back("XDG_CONFIG_HOME=" + home.path + "/.config");
    const auto unset = [](const char* name) {
        const char* value = std::getenv(name);
        return value == nullptr || *value == '\0';
    };
    if (unset("DISPLAY") && unset("WAYLAND_DISPLAY") && unset("QT_QPA_PLATFORM")) {
        environment.push_back("QT_QPA_PLATFORM=offscreen");
    }
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> argumentsCopy = arguments;
    std::vector<char*> argv;
    for (std::string& a : argumentsCopy)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[64];
    for (ssize_t n; spawned == 0 && (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::strtoll(text.c_str(), nullptr, 10);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Each iteration starts the calculator and the plain form in Qt's default font and in the
// calculator's, in turns (the machine's state drifts between runs more than the differences
// measured); the time is the calculator's, "ratio" the median over the iterations of the
// calculator's time over the plain form's, "ratio_same_fonts" the same against the form in the
// calculator's fonts.
void BM_StartToFirstPaint(benchmark::State& state) {
    const ScratchHome home;
    if (home.path.empty()) state.SkipWithError("no scratch folder");
    const std::vector<std::vector<std::string>> programs = {
        {KESTRINE_STARTUP_PROBE},
        {KESTRINE_PLAIN_FORM_PROBE},
        {KESTRINE_PLAIN_FORM_PROBE, "--calculator-fonts"}};
    std::vector<std::vector<double>> ms(programs.size());
    std::vector<double> ratios, sameFontRatios;
    std::size_t first = 0;
    for (auto _ : state) {
        std::vector<double> taken(programs.size());
        bool failed = false;
        for (std::size_t k = 0; k < programs.size(); ++k) {
            const std::size_t i = (first + k) % programs.size();
            const long long started = MonotonicNanoseconds();
            const long long painted = RunProbe(programs[i], home);
            failed = failed || painted < started;
            taken[i] = static_cast<double>(painted - started) * 1e-6;
        }
        first = (first + 1) % programs.size();
        if (failed) {
            state.SkipWithError("the probe did not report its first paint");
            break;
        }
        state.SetIterationTime(taken[0] * 1e-3);
        for (std::size_t i = 0; i < programs.size(); ++i)
            ms[i].push_back(taken[i]);
        ratios.push_back(taken[0] / taken[1]);
        sameFontRatios.push_back(taken[0] / taken[2]);
    }
    state.counters["calculator_ms"] = Median(ms[0]);
    state.counters["plain_form_ms"] = Median(ms[1]);
    state.counters["same_fonts_ms"] = Median(ms[2]);
    state.counters["ratio"] = Median(ratios);
    state.counters["ratio_same_fonts"] = Median(sameFontRatios);
}
BENCHMARK(BM_StartToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
