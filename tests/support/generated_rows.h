// Row texts for checking that both parsers read a record alike: each key of
// a record with values of every JSON type, numbers in each written form (7
// and 7.0, -0, exponents, the 64-bit extremes), escapes and repeated keys.
// Written as text, so the forms survive exactly as a server would send them.
#pragma once

#include <random>
#include <span>
#include <string>

namespace dravel::test {

inline const char* const kValueTexts[] = {
    R"("texto")",
    R"("")",
    R"("\u00e9\ud83d\ude00 \"x\" \\ \n\t\u0000")",
    "null",
    "true",
    "false",
    "7",
    "7.0",
    "-0",
    "-0.0",
    "1.5e3",
    "-12",
    "0.1",
    "9223372036854775807",
    "-9223372036854775808",
    "18446744073709551615",
    "[]",
    R"(["a","b"])",
    R"(["a","a"])",
    R"(["x",3,null,""])",
    "{}",
    R"({"id":"u2","name":"Ana","email":"a@x.es","avatar":null})",
    R"({"id":"u2","id":"u3","name":7.0})",
    R"({"interval":2,"unit":"week","resetSubtasks":true})",
    R"({"interval":2.0,"unit":"week","resetSubtasks":true})",
    R"({"interval":2,"unit":"week","resetSubtasks":true,"unit":"day"})",
    R"({"enabled":true,"allowed":["completed"],"n":7,"f":7.0})",
    R"({"kind":"agent","channel":"mcp"})",
    R"([{"id":"s1","order":7.0},{"id":"s2","order":7,"order":-0}])",
    R"([{"id":"u2","name":"Ana"},{"id":"u2","name":"Eva"},3,{"name":"sin id"}])",
    R"([{"at":"2024-01-01","n":1.0},"x"])",
    R"("watch")",
};

// An object with each of `keys` (most of them present, a few twice) and
// values drawn from kValueTexts; the keys of `strings` mostly hold strings.
inline std::string generatedRow(std::mt19937& random, std::span<const char* const> keys,
                                std::span<const char* const> strings = {}) {
  std::string row = "{";
  auto add = [&](const char* key, const std::string& value) {
    if (row.size() > 1) row += ',';
    row += '"';
    row += key;
    row += "\":";
    row += value;
  };
  auto anyValue = [&] { return std::string(kValueTexts[random() % std::size(kValueTexts)]); };
  for (const char* key : keys) {
    if (random() % 5 == 0) continue;
    bool mostlyString = false;
    for (const char* s : strings) mostlyString = mostlyString || std::string(s) == key;
    add(key, mostlyString && random() % 10 != 0
                 ? "\"" + std::string(key) + "-" + std::to_string(random() % 100) + "\""
                 : anyValue());
    if (random() % 12 == 0) add(key, anyValue());
  }
  row += '}';
  return row;
}

}  // namespace dravel::test
