// Arbitrary bytes as a case document: the reader never raises, a refusal always says why, and
// a document it takes writes back to a text that reads to the same document.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "solve/case_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrine;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const CaseRead read = ParseCase(input);
    if (!read.document) {
        if (read.problem.empty()) std::abort();
        (void)CaseProblemMessage("fuzz.json", read);
        return 0;
    }
    const std::string text = CaseText(*read.document);
    const CaseRead again = ParseCase(text);
    if (!again.document || CaseText(*again.document) != text) std::abort();
    return 0;
}
