#include "app/models/base/html_nesting.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>
#include <vector>

namespace dravel::html {

namespace {

bool asciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool asciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

template <std::size_t N>
bool among(std::string_view name, const std::array<std::string_view, N>& names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// gumbo's scope checks walk the whole open-element stack at each block start
// tag, so deep nesting costs time quadratic in the depth. Before gumbo sees
// the text, a linear scan follows the tags with a rough model of the
// parser's open elements, and every element that would open beyond
// kMaxNesting is replaced, up to its end tag, by its text. The model errs
// towards counting too many open elements, never too few: formatting
// elements stay counted until their own end tag (the parser reopens them),
// and once foreign content appeared no raw-text element is skipped.

constexpr std::array<std::string_view, 16> kVoid = {"area",   "base",  "br",     "col",     "embed", "hr",
                                                    "img",    "input", "keygen", "link",    "meta",  "param",
                                                    "source", "track", "wbr",    "basefont"};
constexpr std::array<std::string_view, 14> kFormatting = {
    "a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"};
constexpr std::array<std::string_view, 8> kRawText = {"script",  "style",    "xmp",      "iframe",
                                                      "noembed", "noframes", "textarea", "title"};
// Raw text that shows as written: no character references, no markup.
constexpr std::array<std::string_view, 3> kLiteralText = {"xmp", "noembed", "noframes"};
// Elements whose content never shows once cleaned (the void ones aside).
constexpr std::array<std::string_view, 12> kHidden = {"script", "style",  "iframe", "video",
                                                      "audio",  "object", "svg",    "math",
                                                      "form",   "button", "label",  "colgroup"};
constexpr std::array<std::string_view, 34> kClosesParagraph = {
    "address", "article",  "aside",      "blockquote", "center",  "details", "dialog", "dir",  "div",
    "dl",      "fieldset", "figcaption", "figure",     "footer",  "header",  "hgroup", "main", "menu",
    "nav",     "ol",       "p",          "section",    "summary", "ul",      "h1",     "h2",   "h3",
    "h4",      "h5",       "h6",         "pre",        "listing", "form",    "hr"};
constexpr std::array<std::string_view, 16> kButtonScope = {
    "applet",   "caption", "html", "table", "td", "th", "marquee", "object",
    "template", "button",  "mi",   "mo",    "mn", "ms", "mtext",   "foreignobject"};
// Special elements that stop the search for an open li, dd or dt.
constexpr std::array<std::string_view, 62> kSpecial = {
    "applet",   "area",   "article",  "aside",    "base",       "basefont", "bgsound", "blockquote", "body",
    "br",       "button", "caption",  "center",   "col",        "colgroup", "dd",      "details",    "dir",
    "dl",       "dt",     "embed",    "fieldset", "figcaption", "figure",   "footer",  "form",       "frame",
    "frameset", "h1",     "h2",       "h3",       "h4",         "h5",       "h6",      "head",       "header",
    "hgroup",   "hr",     "html",     "iframe",   "img",        "input",    "li",      "listing",    "main",
    "marquee",  "menu",   "nav",      "object",   "ol",         "pre",      "section", "select",     "table",
    "tbody",    "td",     "template", "tfoot",    "th",         "thead",    "tr",      "ul"};

bool ignoredStart(std::string_view name) {
  return name == "html" || name == "head" || name == "body" || name == "frameset" || name == "frame";
}

class NestingScan {
 public:
  explicit NestingScan(std::string_view in) : _in(in) {}

  // Runs the scan; true when some markup nested too deep.
  bool run() {
    std::size_t i = 0;
    while (i < _in.size()) {
      if (_region) {
        i = regionStep(i);
        continue;
      }
      const auto lt = _in.find('<', i);
      if (lt == std::string_view::npos) break;
      i = tag(lt);
    }
    if (_region) _copied = _in.size();
    return _capped;
  }

  // The text to parse: the input with each region too deep replaced.
  [[nodiscard]] std::string result() && {
    _out.append(_in.substr(_copied));
    return std::move(_out);
  }

 private:
  // ---- Reading the markup ----

  std::size_t skipTo(std::size_t from, char ch) const {
    const auto at = _in.find(ch, from);
    return at == std::string_view::npos ? _in.size() : at + 1;
  }

  std::size_t declaration(std::size_t lt) const {
    if (_in.substr(lt, 4) != "<!--") return skipTo(lt, '>');
    // A comment ends at "-->" or "--!>"; "<!-->" and "<!--->" end at once.
    for (std::size_t j = lt + 2; j + 2 < _in.size(); ++j) {
      if (_in[j] != '-' || _in[j + 1] != '-') continue;
      if (_in[j + 2] == '>') return j + 3;
      if (_in[j + 2] == '!' && j + 3 < _in.size() && _in[j + 3] == '>') return j + 4;
    }
    return _in.size();
  }

  // Reads a tag name from `from`; gives its end.
  std::size_t readName(std::size_t from, std::string& name) const {
    name.clear();
    std::size_t j = from;
    while (j < _in.size() && !asciiSpace(_in[j]) && _in[j] != '/' && _in[j] != '>') {
      if (name.size() < 32) name.push_back(asciiLower(_in[j]));
      ++j;
    }
    return j;
  }

  // Skips the attributes the way the tokenizer reads them; gives the position
  // after the closing '>' and whether the tag closed itself.
  std::pair<std::size_t, bool> skipAttributes(std::size_t j) const {
    const std::size_t n = _in.size();
    bool selfClosing = false;
    while (j < n) {
      const char c = _in[j];
      if (c == '>') return {j + 1, selfClosing};
      if (asciiSpace(c)) {
        ++j;
        continue;
      }
      if (c == '/') {
        selfClosing = j + 1 < n && _in[j + 1] == '>';
        ++j;
        continue;
      }
      selfClosing = false;
      // An attribute name, then maybe a value.
      ++j;
      while (j < n && !asciiSpace(_in[j]) && _in[j] != '/' && _in[j] != '>' && _in[j] != '=') ++j;
      while (j < n && asciiSpace(_in[j])) ++j;
      if (j < n && _in[j] == '=') {
        ++j;
        while (j < n && asciiSpace(_in[j])) ++j;
        if (j < n && (_in[j] == '"' || _in[j] == '\'')) {
          const auto close = _in.find(_in[j], j + 1);
          j = close == std::string_view::npos ? n : close + 1;
        } else {
          while (j < n && !asciiSpace(_in[j]) && _in[j] != '>') ++j;
        }
      }
    }
    return {n, false};
  }

  // Raw text runs to the matching end tag, which the scan then reads.
  std::size_t skipRawText(std::size_t from, std::string_view name) const {
    std::size_t j = from;
    while (true) {
      const auto lt = _in.find("</", j);
      if (lt == std::string_view::npos) return _in.size();
      std::size_t k = lt + 2;
      std::size_t m = 0;
      while (m < name.size() && k + m < _in.size() && asciiLower(_in[k + m]) == name[m]) ++m;
      if (m == name.size() &&
          (k + m >= _in.size() || asciiSpace(_in[k + m]) || _in[k + m] == '/' || _in[k + m] == '>')) {
        return lt;
      }
      j = lt + 2;
    }
  }

  // ---- Following the parser's open elements ----

  // Handles the markup starting at `lt`; gives where the scan goes on.
  std::size_t tag(std::size_t lt) {
    const std::size_t n = _in.size();
    if (lt + 1 >= n) return n;
    const char c = _in[lt + 1];
    if (c == '!') return declaration(lt);
    if (c == '?') return skipTo(lt, '>');
    if (c == '/') {
      if (lt + 2 < n && asciiAlpha(_in[lt + 2])) return endTag(lt);
      return skipTo(lt, '>');
    }
    if (asciiAlpha(c)) return startTag(lt);
    return lt + 1;
  }

  struct Open {
    std::string name;
    bool formatting;
    bool special;      // stops the search for an open li, dd or dt
    bool buttonScope;  // stops the search for an open p
  };

  // Closes the open element at `index` and those above it, except the
  // formatting elements above it (the parser reopens those).
  void popFrom(std::size_t index) {
    std::size_t keep = index;
    for (std::size_t k = index; k < _open.size(); ++k) {
      if (k > index && _open[k].formatting) {
        _open[keep++] = std::move(_open[k]);
      } else if (_open[k].name == "p") {
        --_paragraphs;
      }
    }
    _open.resize(keep);
  }

  void closeParagraph() {
    if (_paragraphs == 0) return;
    for (std::size_t k = _open.size(); k-- > 0;) {
      if (_open[k].name == "p") return popFrom(k);
      if (_open[k].buttonScope) return;
    }
  }

  void closeListItem(std::string_view a, std::string_view b) {
    for (std::size_t k = _open.size(); k-- > 0;) {
      const Open& e = _open[k];
      if (e.name == a || e.name == b) return popFrom(k);
      if (e.special && e.name != "address" && e.name != "div" && e.name != "p") return;
    }
  }

  // Closes the nearest open `name` when no `stop` element comes first.
  void closeOpen(std::string_view name, std::string_view stop, std::string_view stop2) {
    for (std::size_t k = _open.size(); k-- > 0;) {
      if (_open[k].name == name) return popFrom(k);
      if (_open[k].name == stop || _open[k].name == stop2) return;
    }
  }

  // Opens `name`; false when it would nest too deep, and then the markup
  // from `lt` on is read as a region too deep.
  bool push(std::size_t lt, std::string name) {
    if (_open.size() >= static_cast<std::size_t>(kMaxNesting)) {
      openRegion(lt);
      return false;
    }
    if (name == "p") ++_paragraphs;
    const bool formatting = among(name, kFormatting);
    const bool special = among(name, kSpecial);
    const bool buttonScope = among(name, kButtonScope);
    _open.push_back({std::move(name), formatting, special, buttonScope});
    return true;
  }

  std::size_t startTag(std::size_t lt) {
    std::string name;
    const auto [end, selfClosing] = skipAttributes(readName(lt + 1, name));
    if (ignoredStart(name) || among(name, kVoid)) return end;
    if (name == "svg" || name == "math") {
      _foreignSeen = true;
      if (selfClosing) return end;
    }
    if (among(name, kClosesParagraph)) closeParagraph();
    if (name == "li") closeListItem("li", "li");
    if (name == "dd" || name == "dt") closeListItem("dd", "dt");
    if (name == "tr") closeOpen("tr", "table", "table");
    if (name == "td" || name == "th") {
      closeOpen("td", "table", "tr");
      closeOpen("th", "table", "tr");
    }
    // Rows and cells imply the sections between them and their table.
    if ((name == "tr" || name == "td" || name == "th") && !_open.empty() && _open.back().name == "table" &&
        !push(lt, "tbody")) {
      return lt;
    }
    if ((name == "td" || name == "th") && !_open.empty() &&
        (_open.back().name == "tbody" || _open.back().name == "thead" || _open.back().name == "tfoot") &&
        !push(lt, "tr")) {
      return lt;
    }
    if (!push(lt, name)) return lt;
    if (name == "plaintext" && !_foreignSeen) return _in.size();
    if (!_foreignSeen && among(name, kRawText)) return skipRawText(end, name);
    return end;
  }

  std::size_t endTag(std::size_t lt) {
    std::string name;
    const auto end = skipAttributes(readName(lt + 2, name)).first;
    for (std::size_t k = _open.size(); k-- > 0;) {
      if (_open[k].name != name) continue;
      if (_open[k].formatting) {
        _open.erase(_open.begin() + static_cast<std::ptrdiff_t>(k));
      } else {
        popFrom(k);
      }
      break;
    }
    return end;
  }

  // ---- Regions too deep, reduced to their text ----
  //
  // A region runs from the start tag that would nest too deep to the end tag
  // that closes it, counted roughly (every start tag opens, every end tag
  // closes). Its text goes out with '<' escaped, so that nothing in it reads
  // as markup again; the rest of its markup goes nowhere. An element whose
  // content never shows hides everything up to its own end tag.

  void openRegion(std::size_t lt) {
    _out.append(_in.substr(_copied, lt - _copied));
    _region = true;
    _capped = true;
    _depth = 0;
  }

  void closeLevel(std::size_t end) {
    if (--_depth > 0) return;
    _region = false;
    _copied = end;
  }

  // Appends raw text; `literal` when the parser takes its '&' as written too.
  void emit(std::size_t from, std::size_t to, bool literal) {
    for (std::size_t j = from; j < to; ++j) {
      const char c = _in[j];
      if (c == '<') {
        _out.append("&lt;");
      } else if (c == '&' && literal) {
        _out.append("&amp;");
      } else {
        _out.push_back(c);
      }
    }
  }

  std::size_t regionStep(std::size_t i) {
    const auto lt = _in.find('<', i);
    const std::size_t to = lt == std::string_view::npos ? _in.size() : lt;
    // Text between tags holds no '<'.
    if (_hidden.empty()) _out.append(_in.substr(i, to - i));
    if (lt == std::string_view::npos) return _in.size();
    return regionTag(lt);
  }

  std::size_t regionTag(std::size_t lt) {
    const std::size_t n = _in.size();
    const char c = lt + 1 < n ? _in[lt + 1] : '\0';
    if (c == '!') return declaration(lt);
    if (c == '?') return skipTo(lt, '>');
    if (c == '/') {
      if (lt + 2 < n && asciiAlpha(_in[lt + 2])) return regionEndTag(lt);
      return skipTo(lt, '>');
    }
    if (asciiAlpha(c)) return regionStartTag(lt);
    if (_hidden.empty()) _out.append("&lt;");
    return lt + 1;
  }

  std::size_t regionStartTag(std::size_t lt) {
    std::string name;
    const auto [end, selfClosing] = skipAttributes(readName(lt + 1, name));
    if (ignoredStart(name) || among(name, kVoid)) return end;
    if ((name == "svg" || name == "math") && selfClosing) return end;
    if (!_hidden.empty()) {
      if (name == _hidden) ++_hiddenOpen;
      // Inside foreign content no tag starts raw text.
      if (_hidden == "svg" || _hidden == "math") return end;
      if (name == "plaintext") return _in.size();
      return among(name, kRawText) ? skipRawText(end, name) : end;
    }
    ++_depth;
    if (among(name, kHidden)) {
      _hidden = name;
      _hiddenOpen = 1;
      return among(name, kRawText) ? skipRawText(end, name) : end;
    }
    if (name == "plaintext") {
      emit(end, _in.size(), true);
      return _in.size();
    }
    if (!among(name, kRawText)) return end;
    const std::size_t close = skipRawText(end, name);
    emit(end, close, among(name, kLiteralText));
    return close;
  }

  std::size_t regionEndTag(std::size_t lt) {
    std::string name;
    const auto end = skipAttributes(readName(lt + 2, name)).first;
    if (!_hidden.empty()) {
      if (name == _hidden && --_hiddenOpen == 0) {
        _hidden.clear();
        closeLevel(end);
      }
      return end;
    }
    // "</br>" and its like open nothing that would close.
    if (!among(name, kVoid)) closeLevel(end);
    return end;
  }

  std::string_view _in;
  std::vector<Open> _open;
  std::size_t _paragraphs = 0;
  bool _foreignSeen = false;
  bool _capped = false;
  // The text for the parser, up to `_copied` in the input.
  std::string _out;
  std::size_t _copied = 0;
  bool _region = false;
  std::size_t _depth = 0;
  // Inside a region, the element whose content is left out, and how many of
  // its name are open.
  std::string _hidden;
  std::size_t _hiddenOpen = 0;
};

}  // namespace

std::optional<std::string> capNesting(std::string_view utf8) {
  NestingScan scan(utf8);
  if (!scan.run()) return std::nullopt;
  return std::move(scan).result();
}

}  // namespace dravel::html
