// The title bar follows the user's app theme (light or dark).
#pragma once

#include <windows.h>

namespace dravel::runner {

using SetWindowAttributeFunction = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);

// Reads "AppsUseLightTheme" and sets the window's immersive dark mode to
// match; leaves the title bar alone when the value cannot be read.
void ApplyTitleBarTheme(HWND window);

// The window-attribute call ApplyTitleBarTheme makes; tests record it.
SetWindowAttributeFunction& SetWindowAttributeSeam();

}  // namespace dravel::runner
