#pragma once

#include <string>
#include <string_view>

#include "env/settings_store.h"

// A window's position, size, visibility and state in the user's settings, one sub-key per
// window below the program's key.
namespace kestrine {

enum class WindowState : int { Normal = 0, Minimized = 1, Maximized = 2 };

// What placement needs of a window. Sizes are the outer frame's, in pixels.
class PlacementWindow {
  public:
    virtual ~PlacementWindow() = default;
    // The sub-key: the window's component name ("MainForm").
    virtual std::string Name() const = 0;
    virtual int Left() const = 0;
    virtual int Top() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual bool Visible() const = 0;
    virtual WindowState State() const = 0;
    virtual void SetLeft(int left) = 0;
    virtual void SetTop(int top) = 0;
    virtual void SetWidth(int width) = 0;
    virtual void SetHeight(int height) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void SetState(WindowState state) = 0;
};

struct ScreenSize {
    int Width = 0;
    int Height = 0;
};

// Applies the stored placement (the window's own values where nothing is stored) and pulls the
// position back onto the primary screen. Creates the program's key, and saves the store when
// that was new. Raises ERegistryException for a value of another type.
void RestoreFormPlacement(SettingsStore& user, std::string_view appKey, PlacementWindow& form,
                          ScreenSize screen, bool restoreVisible, bool restoreSize);
// Writes all six values and saves the store.
void SaveFormPlacement(SettingsStore& user, std::string_view appKey, const PlacementWindow& form);

}  // namespace kestrine
