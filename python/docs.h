// What help() shows for the module, its functions and Solution. The first lines of a
// function's text are its signature, which inspect.signature reads.
#pragma once

#include <string>
#include <string_view>

namespace kestrine::python {

// The package the compiled module lives in, whose names its classes and functions carry.
inline constexpr const char* PackageName = "kestrine";

extern const char* const ModuleDoc;
extern const char* const FactorDoc;
extern const char* const SolutionDoc;
extern const char* const SolutionInitDoc;

// lmtd's text, with the arrangements from their table; kept for the life of the process.
const char* LmtdDoc();

// solve's text, with the list of the fields it reports taken from the vocabulary of result
// fields; built on the first call and kept for the life of the process.
const char* SolveDoc();

// rate's text and Rating's, with the rated fields taken from RatingFields; built on the first
// call and kept for the life of the process.
const char* RateDoc();
const char* RatingDoc();

}  // namespace kestrine::python
