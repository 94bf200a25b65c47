#include "app/presentation/features/rich_content/safe_rich_content.h"

#include <array>
#include <exception>
#include <string_view>
#include <utility>
#include <vector>

namespace dravel {

using html::HtmlNode;
using html::HtmlTree;
using html::NodeKind;

namespace {

// Tables nested deeper than this are shown as their text.
constexpr int kMaxTableNesting = 8;
constexpr int kMaxCellSpan = 20;

enum class Treatment { drop, dropPartial, keep, flatten };

constexpr std::array<std::string_view, 4> kDropped = {"colgroup", "col", "label", "input"};
constexpr std::array<std::string_view, 14> kDroppedPartial = {"script", "style",  "iframe", "img",   "video",
                                                              "audio",  "source", "object", "embed", "svg",
                                                              "math",   "link",   "form",   "button"};
constexpr std::array<std::string_view, 29> kKept = {
    "p",    "br", "h1",    "h2",    "h3",         "strong", "b",  "em", "i",  "s",
    "del",  "u",  "code",  "pre",   "blockquote", "hr",     "ul", "ol", "li", "div",
    "span", "a",  "table", "thead", "tbody",      "tfoot",  "tr", "th", "td"};

template <std::size_t N>
bool among(std::string_view name, const std::array<std::string_view, N>& names) {
  for (const auto n : names) {
    if (n == name) return true;
  }
  return false;
}

Treatment treatmentOf(std::string_view name) {
  if (among(name, kKept)) return Treatment::keep;
  if (among(name, kDroppedPartial)) return Treatment::dropPartial;
  if (among(name, kDropped)) return Treatment::drop;
  return Treatment::flatten;
}

// Sections whose text the parser would move out in front of the table.
bool tableSection(std::string_view name) {
  return name == "table" || name == "thead" || name == "tbody" || name == "tfoot" || name == "tr";
}

bool asciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// A whole number from 1 to 20 in ASCII digits, white space around it ignored.
std::optional<int> cellSpan(const std::string* value) {
  if (value == nullptr) return std::nullopt;
  std::string_view v(*value);
  while (!v.empty() && asciiSpace(v.front())) v.remove_prefix(1);
  while (!v.empty() && asciiSpace(v.back())) v.remove_suffix(1);
  if (v.empty()) return std::nullopt;
  int number = 0;
  for (const char c : v) {
    if (c < '0' || c > '9') return std::nullopt;
    number = std::min(number * 10 + (c - '0'), kMaxCellSpan + 1);
  }
  if (number < 1 || number > kMaxCellSpan) return std::nullopt;
  return number;
}

const char* taskGlyph(std::string_view state) {
  if (state == "completed") return "\u2611 ";
  if (state == "in_progress") return "\u25D0 ";
  if (state == "cancelled") return "\u2298 ";
  return "\u2610 ";
}

bool hasClassWord(const std::string& classes, std::string_view word) {
  std::size_t from = 0;
  while (true) {
    const auto space = classes.find(' ', from);
    const std::string_view part = std::string_view(classes).substr(from, space - from);
    if (part == word) return true;
    if (space == std::string::npos) return false;
    from = space + 1;
  }
}

class Cleaner {
 public:
  Cleaner(HtmlTree& tree, QStringList* taskMentionIds) : _t(tree), _mentions(taskMentionIds) {}

  bool run() {
    _stack.push_back({HtmlTree::root(), _t[HtmlTree::root()].first, false, 0});
    while (!_stack.empty()) {
      Frame& frame = _stack.back();
      if (frame.next < 0) {
        const Frame done = frame;
        _stack.pop_back();
        if (done.flatten) flatten(done.node);
        continue;
      }
      // Take the next sibling first: the child may be removed or replaced.
      const std::int32_t child = frame.next;
      frame.next = _t[child].next;
      if (_t[child].kind == NodeKind::element) visit(child, frame.tables);
    }
    return _partial;
  }

 private:
  struct Frame {
    std::int32_t node;
    std::int32_t next;
    bool flatten;
    int tables;
  };

  void visit(std::int32_t element, int tables) {
    HtmlNode& n = _t[element];
    Treatment treatment = n.overDeep ? Treatment::flatten : treatmentOf(n.name);
    if (treatment == Treatment::keep && n.name == "table") {
      if (tables >= kMaxTableNesting)
        treatment = Treatment::flatten;
      else
        ++tables;
    }
    switch (treatment) {
      case Treatment::dropPartial:
        _partial = true;
        [[fallthrough]];
      case Treatment::drop:
        _t.unlink(element);
        return;
      case Treatment::keep:
        rewrite(element);
        _stack.push_back({element, _t[element].first, false, tables});
        return;
      case Treatment::flatten:
        _partial = true;
        _stack.push_back({element, _t[element].first, true, tables});
        return;
    }
  }

  void rewrite(std::int32_t element) {
    // The tests below read the attributes as parsed.
    const std::vector<html::HtmlAttribute> parsed = std::move(_t[element].attributes);
    HtmlNode& n = _t[element];
    n.attributes.clear();
    const auto value = [&](std::string_view name) -> const std::string* {
      for (const auto& a : parsed) {
        if (a.name == name) return &a.value;
      }
      return nullptr;
    };
    if (const auto* style = value("style"); style != nullptr && !style->empty() && n.name != "table")
      _partial = true;
    if (value("data-indent") != nullptr || value("data-text-align") != nullptr) _partial = true;

    if (n.name == "span") {
      HtmlNode probe;
      probe.kind = NodeKind::element;
      probe.name = "span";
      probe.attributes = parsed;
      if (auto mention = recogniseMention(probe)) {
        if (_mentions != nullptr && mention->kind == "task" && !mention->id.empty())
          _mentions->append(QString::fromStdString(mention->id));
        n.attributes.push_back({"data-dravel-mention", std::move(mention->kind)});
        n.attributes.push_back({"data-dravel-id", std::move(mention->id)});
      }
    } else if (n.name == "td" || n.name == "th") {
      for (const char* span : {"colspan", "rowspan"}) {
        if (const auto number = cellSpan(value(span)))
          n.attributes.push_back({span, std::to_string(*number)});
      }
    } else if (n.name == "li") {
      const auto* type = value("data-type");
      if (type != nullptr && *type == "taskItem") {
        const auto* state = value("data-state");
        const auto* checked = value("data-checked");
        const std::string_view shown = state != nullptr                             ? std::string_view(*state)
                                       : (checked != nullptr && *checked == "true") ? "completed"
                                                                                    : "pending";
        HtmlNode glyph;
        glyph.kind = NodeKind::text;
        glyph.data = taskGlyph(shown);
        _t.prepend(element, _t.create(std::move(glyph)));
      }
    }
  }

  // Replaces the element by one text node of its (already cleaned) text.
  void flatten(std::int32_t element) {
    HtmlNode& n = _t[element];
    HtmlNode text;
    text.kind = NodeKind::text;
    if (n.first >= 0 && n.first == n.last && _t[n.first].kind == NodeKind::text) {
      text.data = std::move(_t[n.first].data);
    } else {
      text.data = html::textContent(_t, element);
    }
    const std::int32_t parent = _t[element].parent;
    if (text.data.empty()) {
      _t.unlink(element);
      return;
    }
    const std::int32_t node = _t.create(std::move(text));
    if (parent >= 0 && tableSection(_t[parent].name)) {
      // Text cannot stand inside a table's rows: it goes in front of the
      // table, as a parser reading the output would put it.
      std::int32_t table = parent;
      while (table >= 0 && !_t[table].isElement("table")) table = _t[table].parent;
      _t.unlink(element);
      if (table >= 0) _t.insertBefore(table, node);
      return;
    }
    _t.replace(element, node);
  }

  HtmlTree& _t;
  QStringList* _mentions;
  std::vector<Frame> _stack;
  bool _partial = false;
};

}  // namespace

std::optional<RichMention> recogniseMention(const HtmlNode& element) {
  if (!element.isElement("span")) return std::nullopt;
  const auto* type = element.attribute("data-type");
  const auto* classes = element.attribute("class");
  const bool mention = (type != nullptr && *type == "mention") ||
                       (classes != nullptr && hasClassWord(*classes, "mention-chip"));
  if (!mention) return std::nullopt;
  RichMention out;
  const auto* kind = element.attribute("data-mention-type");
  out.kind = kind != nullptr ? *kind : "document";
  if (const auto* id = element.attribute("data-mention-id"))
    out.id = *id;
  else if (const auto* oldId = element.attribute("data-id"))
    out.id = *oldId;
  return out;
}

bool cleanFragment(HtmlTree& tree, QStringList* taskMentionIds) {
  return Cleaner(tree, taskMentionIds).run();
}

SafeRichContent SafeRichContent::fromHtml(const QString& html) noexcept {
  SafeRichContent out;
  try {
    const QByteArray utf8 = html.toUtf8();
    html::ParsedFragment parsed = html::parseFragment(std::string_view(utf8.constData(), utf8.size()));
    out._partial = cleanFragment(parsed.tree, &out._taskMentionIds) || parsed.capped;
    out._html = QString::fromStdString(html::serializeChildren(parsed.tree, HtmlTree::root()));
    out._tree = std::make_shared<const HtmlTree>(std::move(parsed.tree));
  } catch (const std::exception&) {
    // Out of memory: show nothing rather than fail.
    out = SafeRichContent();
    out._partial = true;
  }
  if (!out._tree) out._tree = std::make_shared<const HtmlTree>();
  return out;
}

}  // namespace dravel
