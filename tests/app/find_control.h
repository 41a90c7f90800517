#pragma once

#include <QLineEdit>
#include <QObject>
#include <QTest>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace kestrine {

// A control of the window by its object name; a missing one fails the test loudly.
template <typename T>
T& Find(QObject& parent, const char* name) {
    T* child = parent.findChild<T*>(name);
    if (child == nullptr) throw std::runtime_error(std::string("no control ") + name);
    return *child;
}

// Text typed into a box as a user reaches it by Tab: the old text selected, replaced, Enter.
inline void Enter(QLineEdit& box, const char* text) {
    box.setFocus(Qt::TabFocusReason);
    box.selectAll();
    QTest::keyClicks(&box, text);
    QTest::keyClick(&box, Qt::Key_Return);
}

// What a command line writes on standard output, as a shell runs it.
inline std::string CommandOutput(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

}  // namespace kestrine
