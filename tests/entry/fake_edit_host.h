#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "entry/edit_model.h"

namespace kestrine {

// A single-line edit in memory, as a platform edit behaves: replacing the text from code
// clears the modified flag and puts the caret at the end.
class FakeEditHost : public EditHost {
  public:
    std::string Text() const override { return text; }
    void ReplaceText(std::string_view t) override {
        text = t;
        modified = false;
        selStart = text.size();
        selLength = 0;
        ++replacements;
    }
    std::size_t SelStart() const override { return selStart; }
    std::size_t SelLength() const override { return selLength; }
    void SetSelection(std::size_t start, std::size_t length) override {
        selStart = start;
        selLength = length;
    }
    bool ReadOnly() const override { return readOnly; }
    int MaxLength() const override { return maxLength; }
    bool Modified() const override { return modified; }
    void SetModified(bool m) override { modified = m; }
    void TakeFocusBack() override { ++focusRequests; }
    void Alert() override { ++alerts; }

    // A native edit by the user (paste, Delete): the platform sets the modified flag.
    void UserEdit(std::string_view t) {
        text = t;
        selStart = text.size();
        selLength = 0;
        modified = true;
    }

    std::string text;
    std::size_t selStart = 0;
    std::size_t selLength = 0;
    bool readOnly = false;
    int maxLength = 0;
    bool modified = false;
    int focusRequests = 0;
    int alerts = 0;
    int replacements = 0;
};

class FakeUnitsLabel : public UnitsLabel {
  public:
    void SetCaption(std::string_view c) override { caption = c; }
    std::string caption = "(unset)";
};

}  // namespace kestrine
