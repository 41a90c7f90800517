#pragma once

// The rating problem: an exchanger of known UA, both inlets and both capacity rates known;
// the outlets and the duty follow from its effectiveness.

#include <optional>

#include "numerics/arrangements.h"

namespace kestrine {

struct Rating {
    double h2 = 0.0;             // hot outlet
    double c2 = 0.0;             // cold outlet
    double duty = 0.0;           // heat from the hot stream to the cold; below 0 where h1 < c1
    double effectiveness = 0.0;  // duty / (Cmin (h1 - c1))
    double ntu = 0.0;            // UA / Cmin
    double cr = 0.0;             // Cmin / Cmax
    double lmtd = 0.0;           // duty / UA: the counter-flow LMTD of the outlets times ft
    std::optional<double> ft;    // NTU of counter-flow at the same duty over ntu, from 1 - eps
                                 // (which holds where eps rounds to 1); none where no double
                                 // holds it
    MinStream minStream = MinStream::msHot;
};

// What is wrong with rating these inputs, or nullptr: inlets finite, UA and both capacity
// rates finite and at least the least normal double, shells from 1 (other than 1 only for fmCross),
// and for fmCrossUnmixed an NTU within CrossUnmixedNtuLimit. A text for the user, in lower case.
const char* RatingProblem(FlowModel model, double h1, double c1, double ua, double ch, double cc,
                          int shells = 1);

// The outlets of the exchanger. A hot inlet below the cold one is rated as it is: heat flows
// to the hot stream, the duty and the LMTD are below 0. Raises EMathError where RatingProblem
// finds a fault or an intermediate overflows.
Rating Rate(FlowModel model, double h1, double c1, double ua, double ch, double cc, int shells = 1);

}  // namespace kestrine
