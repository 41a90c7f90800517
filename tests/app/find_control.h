#pragma once

#include <QObject>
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

}  // namespace kestrine
