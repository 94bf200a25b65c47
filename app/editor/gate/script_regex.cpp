#include "app/editor/gate/script_regex.h"

namespace dravel {

namespace {

// The characters of `\s` in a script regular expression, as a class body.
constexpr char16_t kSpaceClass[] =
    u"\\t\\x{0B}\\f\\r\\n "
    u"\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}";

QString pcreFrom(QStringView pattern) {
  QString out;
  bool inClass = false;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern[i];
    if (c == u'\\' && i + 1 < pattern.size()) {
      const QChar escaped = pattern[++i];
      QString body;
      if (escaped == u's') body = QString::fromUtf16(kSpaceClass);
      if (escaped == u'd') body = QStringLiteral("0-9");
      if (escaped == u'w') body = QStringLiteral("A-Za-z0-9_");
      if (body.isEmpty())
        out.append(c).append(escaped);
      else
        out += inClass ? body : u'[' + body + u']';
      continue;
    }
    if (inClass) {
      if (c == u']') inClass = false;
    } else if (c == u'[') {
      inClass = true;
    } else if (c == u'$') {
      out += QStringLiteral("\\z");
      continue;
    }
    out += c;
  }
  return out;
}

}  // namespace

ScriptRegex::ScriptRegex(QStringView pattern, Case mode)
    : _regex(pcreFrom(pattern)), _caseless(mode == Case::insensitive) {
  _regex.optimize();
  Q_ASSERT(_regex.isValid());
}

bool ScriptRegex::search(const QString& subject) const {
  return _regex.match(_caseless ? asciiLower(subject) : subject).hasMatch();
}

QString asciiLower(QString text) {
  for (QChar& c : text)
    if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + (u'a' - u'A'));
  return text;
}

bool isScriptSpace(char16_t c) {
  switch (c) {
    case u'\t':
    case u'\v':
    case u'\f':
    case u'\r':
    case u'\n':
    case u' ':
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

}  // namespace dravel
