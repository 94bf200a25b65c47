#include "title_bar_theme.h"

#include <dwmapi.h>

namespace dravel::runner {

namespace {
constexpr const wchar_t* kPersonalizeKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr const wchar_t* kLightThemeValue = L"AppsUseLightTheme";
// DWMWA_USE_IMMERSIVE_DARK_MODE, missing from older SDK headers.
constexpr DWORD kUseImmersiveDarkMode = 20;
}  // namespace

SetWindowAttributeFunction& SetWindowAttributeSeam() {
  static SetWindowAttributeFunction function = &DwmSetWindowAttribute;
  return function;
}

void ApplyTitleBarTheme(HWND window) {
  DWORD light = 0;
  DWORD size = sizeof(light);
  if (RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, kLightThemeValue, RRF_RT_REG_DWORD, nullptr, &light,
                   &size) != ERROR_SUCCESS)
    return;
  const BOOL dark = light == 0 ? TRUE : FALSE;
  SetWindowAttributeSeam()(window, kUseImmersiveDarkMode, &dark, sizeof(dark));
}

}  // namespace dravel::runner
