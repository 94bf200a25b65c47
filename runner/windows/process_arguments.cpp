#include "process_arguments.h"

#include <shellapi.h>

namespace dravel::runner {

namespace {
constexpr int kMaxArgumentUnits = 32767;
}

std::string WideToUtf8(const wchar_t* text) {
  if (text == nullptr) return {};
  const int length = static_cast<int>(wcsnlen(text, kMaxArgumentUnits));
  const int needed =
      WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, nullptr, 0, nullptr, nullptr);
  if (needed == 0) return {};
  std::string utf8(static_cast<size_t>(needed), '\0');
  if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, utf8.data(), needed, nullptr,
                          nullptr) == 0)
    return {};
  return utf8;
}

std::vector<std::string> CollectProcessArguments(const wchar_t* commandLine) {
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(commandLine, &count);
  if (argv == nullptr) return {};
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(WideToUtf8(argv[i]));
  LocalFree(argv);
  return arguments;
}

}  // namespace dravel::runner
