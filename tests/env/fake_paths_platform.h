#pragma once

#include <string>

#include "env/app_paths.h"

namespace kestrine {

// Folders as a test sets them; an empty one cannot be determined.
class FakePathsPlatform : public PathsPlatform {
  public:
    std::string DesktopFolder() const override { return desktop; }
    std::string DocumentsFolder() const override { return documents; }
    std::string WindowsFolder() const override { return "/usr"; }
    std::string SystemFolder() const override { return "/usr/lib"; }
    std::string ExecutablePath() const override { return exe; }

    std::string desktop;
    std::string documents;
    std::string exe = "/opt/Marrowfield/Kestrine/kestrine";
};

}  // namespace kestrine
