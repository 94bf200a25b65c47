// Stand-ins of the embedding library, the plug-ins and the application write
// what they are asked, one line each, to the file named by DRAVEL_STANDIN_LOG,
// so tests can read back the order of events across the whole process.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace dravel::standin {

inline void Log(const char* format, ...) {
  const char* path = std::getenv("DRAVEL_STANDIN_LOG");
  if (path == nullptr || *path == '\0') return;
  FILE* file = std::fopen(path, "ab");  // the same line ends on every platform
  if (file == nullptr) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(file, format, args);
  va_end(args);
  std::fputc('\n', file);
  std::fclose(file);
}

inline int EnvInt(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value == nullptr || *value == '\0' ? fallback : std::atoi(value);
}

}  // namespace dravel::standin
