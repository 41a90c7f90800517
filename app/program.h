#pragma once

#include <functional>

class QWidget;

namespace kestrine {

// The calculator program: its options, the application, the start-up modules, the window and
// its event loop; the exit status. `shown` is called once the window has been shown (the
// start-up benchmark's probe watches it there); the program itself passes none.
int RunCalculator(int argc, char** argv, const std::function<void(QWidget& window)>& shown = {});

}  // namespace kestrine
