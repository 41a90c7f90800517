#include <cerrno>
#include <clocale>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"

int main(int argc, char** argv) {
    // Take the user's locale as the window's toolkit does; number text must not follow it.
    std::setlocale(LC_ALL, "");
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        const int status = kestrine::cli::RunCli(args, std::cin, std::cout, std::cerr);
        // A full disk or a closed descriptor shows only when the buffer goes out.
        errno = 0;
        std::cout.flush();
        if (!std::cout) return kestrine::cli::OutputError(std::cerr);
        return status;
    } catch (const std::exception& e) {
        std::cerr << "kestrine-cli: " << e.what() << '\n';
        return 70;  // EX_SOFTWARE
    }
}
