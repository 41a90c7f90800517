// Drives an entry box with arbitrary keys, pastes, selections, commits and unit changes. The
// box must never crash, never hold a non-finite value, and never show an infinity or NaN that
// the user did not put there.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

#include "../tests/entry/fake_edit_host.h"
#include "entry/edit_model.h"

namespace {

using kestrine::EditModel;
using kestrine::FakeEditHost;
using kestrine::TFormatType;
using kestrine::TUnitsType;

constexpr const char* kFormats[] = {"%0.1f", "%d", "%0.4g", "%0.1f/%0.1f", "%s", "%0.6g"};
// As an array, its sizeof counts the terminating NUL, which is why the paste case draws an index
// below sizeof - 1.
constexpr char kAlphabet[] = "0123456789.-eE/ ,a+";
// Low and high are drawn independently, so the box also meets equal and inverted ranges, such as
// 100 to -50.
constexpr double kBounds[] = {0.0, 10.0, 100.0, -50.0, 1e300, -1e300, 1e-300};

// Turns the fuzz bytes into decisions. Once they run out, Next() gives 0, so an operation cut
// short still completes with defined arguments.
struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::uint8_t Next() {
        if (size == 0) return 0;
        --size;
        return *data++;
    }
};

bool HasNonFinite(const std::string& text) {
    return text.find("inf") != std::string::npos || text.find("nan") != std::string::npos;
}

// Clamps pos to the text and steps back over UTF-8 continuation bytes, so a selection never splits
// a character: in the bytes C3 A9, position 1 becomes 0.
std::size_t CharBoundary(const std::string& text, std::size_t pos) {
    pos = std::min(pos, text.size());
    while (pos > 0 && pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) {
        --pos;
    }
    return pos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in{data, size};
    FakeEditHost host;
    EditModel box(host);
    box.SetFormatStr(kFormats[in.Next() % std::size(kFormats)]);
    box.SetFormatType(static_cast<TFormatType>(in.Next() % 4));
    box.SetRangeLo(kBounds[in.Next() % std::size(kBounds)]);
    box.SetRangeHi(kBounds[in.Next() % std::size(kBounds)]);
    host.maxLength = in.Next() % 12;
    bool userText = false;  // a paste may bring "inf" that the box rightly keeps as text

    // Each pass takes at least the op byte, so the loop ends with the input.
    while (in.size > 0) {
        const std::uint8_t op = in.Next();
        switch (op % 9) {
            case 0:
                box.KeyPress(static_cast<char32_t>(in.Next()));
                break;
            case 1:
                box.BackspaceKeyDown();
                box.KeyPress(8);
                break;
            case 2: {
                const std::string text = host.text;
                const std::size_t start = CharBoundary(text, in.Next() % (text.size() + 1));
                // At most 3 bytes past start. Stepping back stops at start, itself a boundary, so
                // end - start cannot wrap below zero.
                const std::size_t end = CharBoundary(text, start + in.Next() % 4);
                host.SetSelection(start, end - start);
                break;
            }
            case 3:
                box.FocusLeaving();
                break;
            case 4:
                box.KeyPress(27);
                break;
            case 5:
                box.FocusEntering();
                box.DoEnter();
                break;
            case 6: {
                std::string pasted;
                for (int n = in.Next() % 8; n > 0; --n) {
                    pasted += kAlphabet[in.Next() % (sizeof kAlphabet - 1)];
                }
                host.UserEdit(pasted);
                break;
            }
            case 7: {
                const std::uint8_t which = in.Next();
                // Runs from -1 to 8, so a negative index is tried too.
                const int index = in.Next() % 10 - 1;
                // Multiples of 3 up to 255 still reach each remainder from 0 to 55; 57, for
                // example, gives 1.
                if (which % 3 == 0) box.SetUnitsType(static_cast<TUnitsType>(which % 56));
                if (which % 3 == 1) box.SetUnitsValue(index);
                if (which % 3 == 2) box.SetUnitsBase(index);
                break;
            }
            default:
                // Always finite: at most 128 * 2^990 in size, while the smallest exponent, -1050,
                // reaches into the subnormals.
                box.SetValue(std::ldexp(static_cast<double>(in.Next()) - 128,
                                        static_cast<int>(in.Next()) * 8 - 1050));
                // The program has now supplied the value, so the text check applies again until
                // the next key or paste.
                userText = false;
                break;
        }
        if (op % 9 == 0 || op % 9 == 6) userText = true;
        const kestrine::Value v = box.GetValue();
        if (const double* d = std::get_if<double>(&v); d != nullptr && !std::isfinite(*d))
            std::abort();
        if (!userText && HasNonFinite(host.text)) std::abort();
    }
    return 0;
}
