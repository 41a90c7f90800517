/*
 * The program's entry point: RunCalculator's result is the exit code.
 */
#include "app/program.h"

int main(int argc, char** argv) {
    return kestrine::RunCalculator(argc, argv);
}
