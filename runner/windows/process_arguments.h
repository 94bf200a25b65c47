// The program's command-line arguments as the application receives them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace dravel::runner {

// UTF-8 form of a NUL-terminated UTF-16 text (at most 32767 units are read);
// empty for null or for text that is not valid UTF-16, such as an unpaired
// surrogate.
[[nodiscard]] std::string WideToUtf8(const wchar_t* text);

// The arguments of commandLine (normally GetCommandLineW()) without the
// program path, each converted on its own, so one that cannot be converted
// arrives as "" and the others keep their positions.
[[nodiscard]] std::vector<std::string> CollectProcessArguments(const wchar_t* commandLine);

}  // namespace dravel::runner
