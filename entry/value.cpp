#include "entry/value.h"

#include <charconv>
#include <cmath>
#include <type_traits>

#include "text/number_text.h"

namespace kestrine {

double ValueToDouble(const Value& v) {
    return std::visit(
        [](const auto& x) -> double {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return 0.0;
            } else if constexpr (std::is_same_v<T, NullValue>) {
                throw EConvertError("Could not convert variant of type (Null) into type (Double)");
            } else if constexpr (std::is_same_v<T, std::string>) {
                return ParseFloat(x);
            } else {
                // 64-bit integers beyond 2^53 may be rounded here.
                return static_cast<double>(x);
            }
        },
        v);
}

std::string ValueToText(const Value& v) {
    return std::visit(
        [](const auto& x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate> || std::is_same_v<T, NullValue>) {
                return {};
            } else if constexpr (std::is_same_v<T, std::string>) {
                return x;
            } else {
                if constexpr (std::is_floating_point_v<T>) {
                    if (!std::isfinite(x)) throw EConvertError("Invalid floating point value");
                    std::string text;
                    AppendShortestChars(text, x);
                    return text;
                } else {
                    char buf[24];
                    auto res = std::to_chars(buf, buf + sizeof buf, x);
                    return std::string(buf, res.ptr);
                }
            }
        },
        v);
}

}  // namespace kestrine
