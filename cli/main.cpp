#include <unistd.h>

#include <clocale>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/output_file.h"

int main(int argc, char** argv) {
    // Take the user's locale as the window's toolkit does; number text must not follow it.
    std::setlocale(LC_ALL, "");
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    kestrine::cli::OutputFile standardOutput(STDOUT_FILENO);
    std::ostream out(&standardOutput);
    try {
        const int status = kestrine::cli::RunCli(args, std::cin, out, std::cerr);
        // A full disk or a closed descriptor may show only when the buffer goes out.
        out.flush();
        if (!out && status != kestrine::cli::ExitIoErr) {
            return kestrine::cli::OutputError(out, std::cerr);
        }
        return status;
    } catch (const std::exception& e) {
        std::cerr << "kestrine-cli: " << e.what() << '\n';
        return 70;  // EX_SOFTWARE
    }
}
