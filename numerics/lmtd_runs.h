// The counter- and parallel-flow LMTD over runs of doubles, vectorised where the target and
// the processor can (x86-64 with AVX2 and FMA, glibc's vector logarithm), element by element
// through the scalar core everywhere else.
#pragma once

#include <cstddef>

namespace kestrine {

// The value of one exchanger by the caller's rules (the module's NaN for no value), for the
// elements the fast formula leaves alone.
using ScalarLmtd = double (*)(double h1, double h2, double c1, double c2);

// True when this processor runs LmtdRun's vectorised form (AVX2 with FMA).
bool FastLmtdAvailable();

// out[j] for j < n from h1[j], h2[j], c1[j], c2[j]: the LMTD of counter-flow (parallel-flow
// when parallel) between the ends a and b. Where both ends are positive and distinct, their
// ratio is a normal number and the five differences finite, it is (a-b)/ln(a/b) within a few
// ulp of the scalar core; every other element is exceptional(h1[j], h2[j], c1[j], c2[j]).
// Without FastLmtdAvailable() every element is exceptional(...).
void LmtdRun(bool parallel, const double* h1, const double* h2, const double* c1, const double* c2,
             std::size_t n, double* out, ScalarLmtd exceptional);

}  // namespace kestrine
