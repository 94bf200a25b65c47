// Regular expressions that match as script engines match them, so the host
// and the editor page agree on every value.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringView>

namespace dravel {

// A pattern written with script semantics, compiled once. `\s` is the
// script engine's white space, `\d` and `\w` are ASCII, `$` is the very end
// (PCRE's `$` also matches before a final line feed), and a caseless pattern
// folds ASCII letters only (PCRE's caseless mode also folds the Kelvin sign
// and the long s into k and s). A caseless pattern is written in lowercase.
class ScriptRegex {
 public:
  enum class Case { sensitive, insensitive };
  ScriptRegex(QStringView pattern, Case mode);

  // Whether the pattern is found anywhere in `subject`.
  [[nodiscard]] bool search(const QString& subject) const;

  // The pattern as PCRE reads it; for tests.
  [[nodiscard]] QString pcrePattern() const { return _regex.pattern(); }

 private:
  QRegularExpression _regex;
  bool _caseless;
};

// `text` with A-Z turned into a-z and every other character kept.
[[nodiscard]] QString asciiLower(QString text);
// Whether `c` is white space as a script regular expression's `\s` reads it.
[[nodiscard]] bool isScriptSpace(char16_t c);

}  // namespace dravel
