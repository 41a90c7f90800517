// Prints the arrangements' names, blank-separated, for the bash completion written at build time.
#include <cstdio>

#include "solve/arrangement_table.h"

int main() {
    const char* separator = "";
    for (const kestrine::ArrangementRow& row : kestrine::kArrangementTable) {
        std::printf("%s%.*s", separator, static_cast<int>(row.name.size()), row.name.data());
        separator = " ";
    }
    std::printf("\n");
    return 0;
}
