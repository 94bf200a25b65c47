// Unit checks of the Windows runner, run under wine: argument conversion,
// DPI scaling, the title-bar theme, the window class's lifetime and the
// program's resources.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "process_arguments.h"
#include "title_bar_theme.h"
#include "win32_window.h"
#include "window_geometry.h"

using namespace dravel::runner;

namespace {

int passed = 0;
int failed = 0;

void Check(bool ok, const std::string& what) {
  if (ok) {
    ++passed;
  } else {
    ++failed;
    std::printf("FAILED: %s\n", what.c_str());
  }
}

std::string Show(const std::vector<std::string>& list) {
  std::string out = "{";
  for (const auto& item : list) out += "\"" + item + "\" ";
  return out + "}";
}

void CheckWideToUtf8() {
  struct Case {
    const char* name;
    const wchar_t* input;
    std::string expected;
  };
  const wchar_t loneHigh[] = {L'a', 0xD800, L'b', 0};
  const wchar_t loneLow[] = {0xDC00, 0};
  const wchar_t pair[] = {0xD834, 0xDD1E, 0};  // U+1D11E
  const Case cases[] = {
      {"null", nullptr, ""},
      {"empty", L"", ""},
      {"ascii", L"--demo", "--demo"},
      {"latin", L"a\u00f1o", "a\xc3\xb1o"},
      {"surrogate pair", pair, "\xf0\x9d\x84\x9e"},
      {"unpaired high surrogate", loneHigh, ""},
      {"unpaired low surrogate", loneLow, ""},
  };
  for (const Case& c : cases) {
    const std::string got = WideToUtf8(c.input);
    Check(got == c.expected, std::string("WideToUtf8 ") + c.name + ": got \"" + got + "\"");
  }
  // Text longer than the limit is cut, not read past.
  std::wstring longText(40000, L'x');
  Check(WideToUtf8(longText.c_str()).size() == 32767, "WideToUtf8 reads at most 32767 units");
}

void CheckCollectProcessArguments() {
  struct Case {
    const char* name;
    std::wstring commandLine;
    std::vector<std::string> expected;
  };
  const std::wstring surrogate(1, wchar_t(0xD800));
  const Case cases[] = {
      {"no arguments", L"dravel.exe", {}},
      {"two in order", L"dravel.exe first second", {"first", "second"}},
      {"quoted program path", L"\"C:\\Program Files\\dravel\\dravel.exe\" --x", {"--x"}},
      {"quoted argument", L"dravel.exe \"two words\" \"\"", {"two words", ""}},
      {"unpaired surrogate keeps positions", L"dravel.exe a " + surrogate + L"b c", {"a", "", "c"}},
      {"json argument",
       L"dravel.exe multi_window 3 \"{\\\"kind\\\":\\\"task\\\"}\"",
       {"multi_window", "3", "{\"kind\":\"task\"}"}},
  };
  for (const Case& c : cases) {
    const auto got = CollectProcessArguments(c.commandLine.c_str());
    Check(got == c.expected, std::string("CollectProcessArguments ") + c.name + ": got " + Show(got));
  }
}

void CheckScaling() {
  struct Case {
    unsigned dpi;
    PhysicalRect expected;
  };
  // 168 DPI: 10 x 1.75 = 17.5 is truncated, not rounded.
  const Case cases[] = {{96, {10, 10, 1280, 720}},
                        {120, {12, 12, 1600, 900}},
                        {144, {15, 15, 1920, 1080}},
                        {168, {17, 17, 2240, 1260}},
                        {100, {10, 10, 1333, 750}}};
  for (const Case& c : cases) {
    const PhysicalRect got = ScaleToMonitor({10, 10}, {1280, 720}, c.dpi);
    Check(got == c.expected, "ScaleToMonitor at " + std::to_string(c.dpi) + " DPI: got " +
                                 std::to_string(got.x) + "," + std::to_string(got.y) + " " +
                                 std::to_string(got.width) + "x" + std::to_string(got.height));
  }
}

struct AttributeCall {
  DWORD attribute;
  BOOL value;
  DWORD size;
};
std::vector<AttributeCall> attributeCalls;

HRESULT WINAPI RecordAttribute(HWND, DWORD attribute, LPCVOID value, DWORD size) {
  attributeCalls.push_back({attribute, *static_cast<const BOOL*>(value), size});
  return S_OK;
}

constexpr const wchar_t* kPersonalize = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

void SetLightTheme(const DWORD* value) {
  HKEY key;
  RegCreateKeyExW(HKEY_CURRENT_USER, kPersonalize, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  if (value != nullptr)
    RegSetValueExW(key, L"AppsUseLightTheme", 0, REG_DWORD, reinterpret_cast<const BYTE*>(value),
                   sizeof(*value));
  else
    RegDeleteValueW(key, L"AppsUseLightTheme");
  RegCloseKey(key);
}

void SetLightThemeText() {
  HKEY key;
  RegCreateKeyExW(HKEY_CURRENT_USER, kPersonalize, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  const wchar_t text[] = L"0";
  RegSetValueExW(key, L"AppsUseLightTheme", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof(text));
  RegCloseKey(key);
}

void CheckTitleBarTheme() {
  SetWindowAttributeSeam() = &RecordAttribute;
  struct Case {
    const char* name;
    std::function<void()> setup;
    bool expectCall;
    BOOL dark;
  };
  const DWORD zero = 0, one = 1;
  const Case cases[] = {
      {"value 0 is dark", [&] { SetLightTheme(&zero); }, true, TRUE},
      {"value 1 is light", [&] { SetLightTheme(&one); }, true, FALSE},
      {"missing value sets nothing", [] { SetLightTheme(nullptr); }, false, FALSE},
      {"a text value sets nothing", [] { SetLightThemeText(); }, false, FALSE},
  };
  for (const Case& c : cases) {
    c.setup();
    attributeCalls.clear();
    ApplyTitleBarTheme(nullptr);
    if (!c.expectCall) {
      Check(attributeCalls.empty(), std::string("theme ") + c.name);
      continue;
    }
    Check(attributeCalls.size() == 1 && attributeCalls[0].attribute == 20 &&
              attributeCalls[0].value == c.dark && attributeCalls[0].size == 4,
          std::string("theme ") + c.name);
  }

  // A window applies the theme when created and again when the colour
  // settings change.
  SetLightTheme(&one);
  attributeCalls.clear();
  Win32Window window;
  Check(window.CreateTopLevel(L"theme", {10, 10}, {320, 200}), "theme window created");
  Check(attributeCalls.size() == 1 && attributeCalls[0].value == FALSE, "theme applied at creation");
  SetLightTheme(&zero);
  SendMessageW(window.GetHandle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
  Check(attributeCalls.size() == 2 && attributeCalls[1].value == TRUE,
        "theme applied again after a colour change");
  SetLightTheme(nullptr);
  SendMessageW(window.GetHandle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
  Check(attributeCalls.size() == 2, "a colour change without a value sets nothing");
  SetWindowAttributeSeam() = nullptr;
}

void CheckWindowCreation() {
  SetWindowAttributeSeam() = &RecordAttribute;
  SetEnvironmentVariableW(L"DRAVEL_STANDIN_DPI", L"144");
  _wputenv(L"DRAVEL_STANDIN_DPI=144");
  {
    Win32Window first;
    Check(first.CreateTopLevel(L"dravel", {10, 10}, {1280, 720}), "window created");
    RECT rect{};
    GetWindowRect(first.GetHandle(), &rect);
    Check(
        rect.left == 15 && rect.top == 15 && rect.right - rect.left == 1920 && rect.bottom - rect.top == 1080,
        "window at 144 DPI is at 15,15 with 1920x1080: got " + std::to_string(rect.left) + "," +
            std::to_string(rect.top) + " " + std::to_string(rect.right - rect.left) + "x" +
            std::to_string(rect.bottom - rect.top));
    Check(!IsWindowVisible(first.GetHandle()), "window is created hidden");
    Check(!first.ShowNormal(), "ShowNormal yields that it was hidden");
    Check(first.ShowNormal(), "ShowNormal yields that it was visible");
    {
      Win32Window second;
      Check(second.CreateTopLevel(L"second", {10, 10}, {200, 100}), "second window created");
    }
    WNDCLASSW info;
    Check(Win32Window::ClassRegisteredForTesting() &&
              GetClassInfoW(GetModuleHandleW(nullptr), L"DRAVEL_RUNNER_WINDOW", &info) != 0,
          "the class stays while a window object is left");
    // Creating again replaces the earlier native window.
    HWND earlier = first.GetHandle();
    Check(first.CreateTopLevel(L"again", {10, 10}, {200, 100}) && !IsWindow(earlier),
          "re-creating destroys the earlier window");
  }
  WNDCLASSW info;
  Check(!Win32Window::ClassRegisteredForTesting() &&
            GetClassInfoW(GetModuleHandleW(nullptr), L"DRAVEL_RUNNER_WINDOW", &info) == 0,
        "the class is unregistered with the last window object");
  _wputenv(L"DRAVEL_STANDIN_DPI=");
  SetWindowAttributeSeam() = nullptr;
}

std::wstring ProgramPath() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L"\\/")) + L"\\dravel.exe";
}

#pragma pack(push, 2)
struct GroupIconEntry {
  BYTE width, height, colors, reserved;
  WORD planes, bitCount;
  DWORD bytes;
  WORD id;
};
struct GroupIconHeader {
  WORD reserved, type, count;
};
#pragma pack(pop)

std::wstring VersionString(const std::vector<BYTE>& data, const wchar_t* name) {
  wchar_t* value = nullptr;
  UINT length = 0;
  const std::wstring path = std::wstring(L"\\StringFileInfo\\040904e4\\") + name;
  if (!VerQueryValueW(data.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) ||
      value == nullptr)
    return L"(missing)";
  return std::wstring(value);
}

void CheckResources() {
  const std::wstring exe = ProgramPath();
  HMODULE module =
      LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  Check(module != nullptr, "dravel.exe loads as data");
  if (module == nullptr) return;

  HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(101), RT_GROUP_ICON);
  Check(group != nullptr, "icon group 101 exists");
  if (group != nullptr) {
    const auto* header = static_cast<const GroupIconHeader*>(LockResource(LoadResource(module, group)));
    const auto* entries = reinterpret_cast<const GroupIconEntry*>(header + 1);
    std::set<int> sizes;
    bool all32 = true;
    for (int i = 0; i < header->count; ++i) {
      sizes.insert(entries[i].width == 0 ? 256 : entries[i].width);
      all32 = all32 && entries[i].bitCount == 32;
    }
    Check(sizes == std::set<int>{16, 20, 24, 32, 40, 48, 64, 128, 256}, "icon group holds the nine sizes");
    Check(all32, "every icon image has 32 bits");
  }

  HRSRC manifest = FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST);
  Check(manifest != nullptr, "manifest exists");
  if (manifest != nullptr) {
    const char* text = static_cast<const char*>(LockResource(LoadResource(module, manifest)));
    const std::string xml(text, SizeofResource(module, manifest));
    for (const char* needle : {"level=\"asInvoker\"", "uiAccess=\"false\"", ">PerMonitorV2<",
                               "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})
      Check(xml.find(needle) != std::string::npos, std::string("manifest holds ") + needle);
  }
  FreeLibrary(module);

  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
  Check(size > 0, "version resource exists");
  if (size == 0) return;
  std::vector<BYTE> data(size);
  GetFileVersionInfoW(exe.c_str(), 0, size, data.data());
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length);
  Check(fixed != nullptr && fixed->dwFileVersionMS == MAKELONG(4, 0) &&
            fixed->dwFileVersionLS == MAKELONG(20, 3) && fixed->dwProductVersionMS == MAKELONG(4, 0) &&
            fixed->dwProductVersionLS == MAKELONG(20, 3),
        "numeric file and product version 0.4.3.20");
  struct {
    const wchar_t* name;
    const wchar_t* value;
  } const strings[] = {{L"FileVersion", L"0.4.3+20"},   {L"ProductVersion", L"0.4.3+20"},
                       {L"FileDescription", L"dravel"}, {L"InternalName", L"dravel"},
                       {L"ProductName", L"dravel"},     {L"OriginalFilename", L"dravel.exe"},
                       {L"CompanyName", L"com.corvath"}};
  for (const auto& s : strings) {
    const std::wstring got = VersionString(data, s.name);
    Check(got == s.value, "version string " + WideToUtf8(s.name) + ": got " + WideToUtf8(got.c_str()));
  }
  Check(VersionString(data, L"LegalCopyright") != L"(missing)", "version holds a legal text");
  WORD* translation = nullptr;
  VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length);
  Check(translation != nullptr && length >= 4 && translation[0] == 0x0409 && translation[1] == 1252,
        "language 0409 with code page 1252");
}

}  // namespace

int wmain() {
  CheckWideToUtf8();
  CheckCollectProcessArguments();
  CheckScaling();
  CheckTitleBarTheme();
  CheckWindowCreation();
  CheckResources();
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
