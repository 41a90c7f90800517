// Started by the start-up benchmark, once a measurement: runs the calculator as the program
// starts it, reports when the window's first paint has been drawn, and ends.
#include "app/program.h"
#include "bench/first_paint.h"

int main(int argc, char** argv) {
    return kestrine::RunCalculator(argc, argv, kestrine::bench::WatchFirstPaint);
}
