/*
 * Times opening and saving a large registry-text settings file, with its entries either as values
 * of one key or as subkeys. The text is built first, BenchFile keeps it on disk while one
 * benchmark function runs, and Load or Save then works on that file through SettingsStore.
 * Building the text and writing the file stay outside the timed loop. Throughput counts the size
 * of the text first written.
 */
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "env/reg_file.h"
#include "env/settings_store.h"

namespace kestrine {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kRoot = "HKEY_CURRENT_USER";
constexpr int kCount = 100000;

// 100,000 values in one key: a settings file of 1.4 MB.
std::string ManyValues() {
    std::string file = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Big]\r\n";
    for (int i = 0; i < kCount; ++i)
        file += "\"v" + std::to_string(i) + "\"=\"1\"\r\n";
    return file;
}

// 100,000 subkeys of one key: a settings file of 3.4 MB.
std::string ManySubkeys() {
    std::string file = "Windows Registry Editor Version 5.00\r\n\r\n";
    for (int i = 0; i < kCount; ++i)
        file += "[HKEY_CURRENT_USER\\Big\\k" + std::to_string(i) + "]\r\n\r\n";
    return file;
}

// A settings file in a folder of its own, removed afterwards.
class BenchFile {
  public:
    explicit BenchFile(const std::string& content) {
        std::string pattern = (fs::temp_directory_path() / "kestrine-bench-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs the string's own writable
        // buffer, which then holds the real folder name.
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        folder_ = pattern;
        // The stream is a temporary that ends with this statement, so the file is closed before a
        // store opens it.
        std::ofstream(File(), std::ios::binary) << content;
    }
    // A copy would share the folder, and the first of the two destroyed would remove it under the
    // other.
    BenchFile(const BenchFile&) = delete;
    BenchFile& operator=(const BenchFile&) = delete;
    ~BenchFile() {
        // With an error code, a failed removal is ignored and not thrown out of the destructor.
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    fs::path File() const { return folder_ / "user.reg"; }

  private:
    fs::path folder_;
};

// The store as a program opens it at start-up: read and parse the whole file.
void Load(benchmark::State& state, const std::string& content) {
    const BenchFile file(content);
    std::ostringstream diag;
    for (auto _ : state) {
        // The store is local to the loop body, so its destruction is timed along with the load.
        SettingsStore store(file.File(), std::string(kRoot), false, diag);
        benchmark::DoNotOptimize(store.Root().HasChanges());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(content.size()));
}

// One changed value saved: lock, re-read, replay, format, replace.
void Save(benchmark::State& state, const std::string& content) {
    const BenchFile file(content);
    std::ostringstream diag;
    SettingsStore store(file.File(), std::string(kRoot), false, diag);
    int n = 0;
    for (auto _ : state) {
        // The number grows with each pass, so no pass writes the value the one before has saved.
        WriteNumber(store.Root(), "Big", "changed", ++n);
        store.Save();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(content.size()));
}

void BM_LoadValues(benchmark::State& state) {
    Load(state, ManyValues());
}
void BM_SaveValues(benchmark::State& state) {
    Save(state, ManyValues());
}
void BM_LoadSubkeys(benchmark::State& state) {
    Load(state, ManySubkeys());
}
void BM_SaveSubkeys(benchmark::State& state) {
    Save(state, ManySubkeys());
}

BENCHMARK(BM_LoadValues)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveValues)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSubkeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveSubkeys)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrine
