// Arbitrary bytes as a CSV batch: the reader and the batch command must neither crash nor
// hang, and every well-formed record must survive a write and a re-read unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "cli/commands.h"
#include "cli/csv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);

    {
        std::istringstream in(input);
        kestrine::CsvReader reader(in, 4096);
        kestrine::CsvRecord record;
        while (reader.Next(record)) {
            if (!record.error.empty()) continue;
            std::ostringstream out;
            kestrine::WriteCsvRecord(out, record.fields);
            std::istringstream again(out.str());
            kestrine::CsvReader rereader(again, 1 << 20);
            kestrine::CsvRecord copy;
            if (!rereader.Next(copy) || copy.fields != record.fields || !copy.error.empty()) {
                std::abort();
            }
        }
    }

    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    kestrine::cli::RunBatch({}, in, out, err);
    return 0;
}
