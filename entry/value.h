#pragma once

#include <cstdint>
#include <string>
#include <variant>

// The tagged value that crosses an entry box's boundary.
namespace kestrine {

struct NullValue {
    bool operator==(const NullValue&) const = default;
};

// Empty (unassigned), null, 32-bit or 64-bit integer, double or text.
using Value =
    std::variant<std::monostate, NullValue, std::int32_t, std::int64_t, double, std::string>;

// The value as a number: empty reads as 0, integers and doubles as they are, text through the
// strict parser. Raises EConvertError for null and for text that is not a number.
double ValueToDouble(const Value& v);

// The value as text: empty and null give "", numbers their shortest round-trip decimal text.
std::string ValueToText(const Value& v);

}  // namespace kestrine
