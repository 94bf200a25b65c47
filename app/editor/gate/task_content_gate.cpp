#include "app/editor/gate/task_content_gate.h"

#include <gumbo.h>

#include <QByteArray>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/editor/gate/script_regex.h"
#include "app/models/base/html_nesting.h"

namespace dravel {

namespace {

using Case = ScriptRegex::Case;

constexpr const char* kTooDeep = "nesting:too-deep";

struct Patterns {
  ScriptRegex style{
      uR"(^(\s*(color\s*:\s*(#[0-9a-f]{3,8}|[a-z]+|rgb\([\d\s,.%]+\))|(?:min-)?width\s*:\s*\d+(?:\.\d+)?px)\s*;?\s*)+$)",
      Case::insensitive};
  ScriptRegex safeClass{uR"(^(mention-chip|mention-status-(pending|in-progress|completed)|language-[\w-]+)$)",
                        Case::sensitive};
  ScriptRegex legacyCheckbox{uR"(^\s*\[(?:[ \t]|[xX])?\])", Case::sensitive};
  ScriptRegex spanColour{uR"(^\s*color\s*:)", Case::insensitive};
  ScriptRegex tableWidth{uR"(^\s*(?:min-)?width\s*:)", Case::insensitive};
  ScriptRegex link{uR"(^(https?:|mailto:|#))", Case::insensitive};
  ScriptRegex indent{uR"(^[0-5]$)", Case::sensitive};
  ScriptRegex irregularSpacing{uR"((?:^\s|\s$|\s{2,}|[\t\r\n]))", Case::sensitive};
};

const Patterns& patterns() {
  static const Patterns compiled;
  return compiled;
}

constexpr std::string_view kAllowedTags[] = {
    "p",    "br", "h1",    "h2",    "h3",    "strong", "b",     "em",    "i",   "s",          "del",
    "u",    "a",  "span",  "ul",    "ol",    "li",     "label", "input", "div", "blockquote", "pre",
    "code", "hr", "table", "tbody", "thead", "tfoot",  "tr",    "th",    "td",  "colgroup",   "col"};

struct TagAttributes {
  std::string_view tag;
  std::vector<std::string_view> names;
};

const std::vector<TagAttributes>& allowedAttributes() {
  static const std::vector<TagAttributes> table{
      {"p", {"data-indent"}},
      {"h1", {"data-indent"}},
      {"h2", {"data-indent"}},
      {"h3", {"data-indent"}},
      {"blockquote", {"data-indent"}},
      {"pre", {"data-indent"}},
      {"li", {"data-indent", "data-type", "data-state", "data-checked"}},
      {"ul", {"data-type"}},
      {"ol", {"start"}},
      {"span",
       {"style", "class", "data-type", "data-id", "data-label", "data-mention-type", "data-mention-id",
        "data-mention-status", "data-mention-group", "data-mention-suggestion-char", "role", "tabindex",
        "aria-label"}},
      {"a", {"href", "target", "rel"}},
      {"code", {"class"}},
      {"input", {"type", "checked"}},
      {"table", {"style"}},
      {"col", {"style"}},
      {"td", {"colspan", "rowspan", "colwidth"}},
      {"th", {"colspan", "rowspan", "colwidth"}},
  };
  return table;
}

bool tagAllowed(std::string_view tag) {
  for (std::string_view allowed : kAllowedTags)
    if (allowed == tag) return true;
  return false;
}

bool attributeAllowed(std::string_view tag, std::string_view name) {
  for (const TagAttributes& row : allowedAttributes())
    if (row.tag == tag) {
      for (std::string_view allowed : row.names)
        if (allowed == name) return true;
      return false;
    }
  return false;
}

QString qs(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

bool isAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Lowercases a name: bytes for ASCII, the full case mapping otherwise.
std::string lowerName(std::string_view name) {
  if (!isAscii(name)) return qs(name).toLower().toStdString();
  std::string out(name);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The local name as the DOM gives it: a tag gumbo does not know comes from
// the text of its start tag.
std::string tagName(const GumboElement& element) {
  if (element.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(element.tag);
  GumboStringPiece original = element.original_tag;
  gumbo_tag_from_original_text(&original);
  return lowerName(std::string_view(original.data, original.length));
}

// The qualified name as the DOM gives it: gumbo keeps "xlink:href" as
// "href" in the XLink namespace.
std::string qualifiedName(const GumboAttribute& attribute) {
  std::string name = lowerName(attribute.name);
  switch (attribute.attr_namespace) {
    case GUMBO_ATTR_NAMESPACE_XLINK:
      return "xlink:" + name;
    case GUMBO_ATTR_NAMESPACE_XML:
      return "xml:" + name;
    case GUMBO_ATTR_NAMESPACE_XMLNS:
      return name == "xmlns" ? name : "xmlns:" + name;
    case GUMBO_ATTR_NAMESPACE_NONE:
      break;
  }
  return name;
}

// gumbo keeps the name of a repeated attribute written without a value and
// puts it before the next attribute's name ("checked checked type" gives
// "checkedtype"); the source text of that name then runs over both, and the
// attribute's real name is its last part.
std::string attributeName(const GumboAttribute& attribute) {
  const std::string_view source(attribute.original_name.data, attribute.original_name.length);
  const std::size_t cut = source.find_last_of(" \t\n\f\r/");
  if (cut == std::string_view::npos) return qualifiedName(attribute);
  return lowerName(source.substr(cut + 1));
}

struct Attribute {
  std::string name;
  std::string_view value;
};

struct Element {
  const GumboNode* node = nullptr;
  const Element* parent = nullptr;  // none at the top of the fragment or of a template's contents
  std::string tag;
  std::vector<Attribute> attributes;

  [[nodiscard]] const std::string_view* find(std::string_view name) const {
    for (const Attribute& attribute : attributes)
      if (attribute.name == name) return &attribute.value;
    return nullptr;
  }
  [[nodiscard]] bool is(std::string_view name, std::string_view value) const {
    const std::string_view* found = find(name);
    return found && *found == value;
  }
};

Element makeElement(const GumboNode* node, const Element* parent) {
  const GumboElement& element = node->v.element;
  Element made{node, parent, tagName(element), {}};
  made.attributes.reserve(element.attributes.length);
  for (unsigned i = 0; i < element.attributes.length; ++i) {
    const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
    std::string name = attributeName(*attribute);
    // A repeated attribute counts once, with its first value, as in the DOM.
    if (!made.find(name)) made.attributes.push_back({std::move(name), attribute->value});
  }
  return made;
}

bool isTextNode(const GumboNode* node) {
  return node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE ||
         node->type == GUMBO_NODE_CDATA;
}

// All descendant text; a template's contents are not its descendants.
QString descendantText(const GumboNode* node) {
  std::string text;
  std::vector<const GumboNode*> pending{node};
  while (!pending.empty()) {
    const GumboNode* current = pending.back();
    pending.pop_back();
    if (isTextNode(current)) {
      text += current->v.text.text;
    } else if (current->type == GUMBO_NODE_ELEMENT) {
      const GumboVector& children = current->v.element.children;
      for (unsigned i = children.length; i-- > 0;)
        pending.push_back(static_cast<const GumboNode*>(children.data[i]));
    }
  }
  return QString::fromStdString(text);
}

// Splits at runs of script white space, dropping empty parts.
QStringList scriptWords(const QString& value) {
  QStringList words;
  qsizetype start = -1;
  for (qsizetype i = 0; i <= value.size(); ++i) {
    const bool space = i == value.size() || isScriptSpace(value[i].unicode());
    if (space && start >= 0) {
      words << value.mid(start, i - start);
      start = -1;
    } else if (!space && start < 0) {
      start = i;
    }
  }
  return words;
}

// The DOM's class list: tokens split at ASCII white space.
bool classListHas(const Element& element, std::string_view token) {
  const std::string_view* value = element.find("class");
  if (!value) return false;
  std::size_t i = 0;
  while (i < value->size()) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; };
    while (i < value->size() && isSpace((*value)[i])) ++i;
    std::size_t end = i;
    while (end < value->size() && !isSpace((*value)[end])) ++end;
    if (end > i && value->substr(i, end - i) == token) return true;
    i = end;
  }
  return false;
}

class Inspection {
 public:
  void inspect(const Element& element);
  void add(const QString& code) {
    if (!_codes.contains(code)) _codes << code;
  }
  [[nodiscard]] QStringList codes() && { return std::move(_codes); }

 private:
  void inspectLegacyCheckbox(const Element& element);
  [[nodiscard]] static bool isMention(const Element& element);
  [[nodiscard]] static bool mentionVerified(const Element& element);
  void inspectAttribute(const Element& element, const Attribute& attribute, bool mention);

  QStringList _codes;
};

void Inspection::inspectLegacyCheckbox(const Element& element) {
  const Patterns& p = patterns();
  const QString text = descendantText(element.node);
  if (!p.legacyCheckbox.search(text)) return;
  // The marker must be plain text at the start: its inner HTML begins with
  // the first child, and only a text child can begin with the marker.
  const GumboVector& children = element.node->v.element.children;
  const auto* first = children.length ? static_cast<const GumboNode*>(children.data[0]) : nullptr;
  const bool plainMarker =
      first && isTextNode(first) && p.legacyCheckbox.search(QString::fromUtf8(first->v.text.text));
  if (element.parent || !plainMarker || p.irregularSpacing.search(text) || element.is("data-indent", "0"))
    add(QStringLiteral("legacy:unsupported-structure"));
}

bool Inspection::isMention(const Element& element) {
  return element.tag == "span" &&
         (element.is("data-type", "mention") || classListHas(element, "mention-chip"));
}

bool Inspection::mentionVerified(const Element& element) {
  const std::string_view* id = element.find("data-id");
  const std::string_view* mentionId = element.find("data-mention-id");
  return classListHas(element, "mention-chip") && id && mentionId && !id->empty() && *id == *mentionId &&
         element.find("data-label");
}

void Inspection::inspect(const Element& element) {
  const std::string& tag = element.tag;
  if (tag == "p") inspectLegacyCheckbox(element);

  const bool inTaskItem =
      element.parent && element.parent->tag == "li" && element.parent->is("data-type", "taskItem");
  const bool mention = isMention(element);
  if (mention && !mentionVerified(element)) add(QStringLiteral("mention:identity-unverified"));
  if (tag == "div" && !inTaskItem) add(QStringLiteral("wrapper:unknown"));
  if (tag == "label" && !inTaskItem) add(QStringLiteral("label:unknown"));
  if (tag == "input") {
    const Element* label = element.parent;
    const bool inLabel =
        label && label->tag == "label" && label->parent && label->parent->is("data-type", "taskItem");
    if (!inLabel) add(QStringLiteral("input:unknown"));
  }
  if (!tagAllowed(tag)) add(QStringLiteral("tag:") + QString::fromStdString(tag));
  for (const Attribute& attribute : element.attributes) inspectAttribute(element, attribute, mention);
}

void Inspection::inspectAttribute(const Element& element, const Attribute& attribute, bool mention) {
  const Patterns& p = patterns();
  const std::string& tag = element.tag;
  const std::string& name = attribute.name;
  const std::string_view value = attribute.value;
  const auto attributeCode = [&](const std::string& on) {
    return QStringLiteral("attribute:%1:%2").arg(QString::fromStdString(on), QString::fromStdString(name));
  };
  const auto unsupportedStyle = [this] { add(QStringLiteral("style:unsupported")); };

  if (!attributeAllowed(tag, name)) add(attributeCode(tag));
  if (tag == "span" && !mention && name != "style") add(attributeCode("span"));
  if (tag == "li" && (name == "data-state" || name == "data-checked") && !element.is("data-type", "taskItem"))
    add(attributeCode("li"));
  if (name == "style") {
    const QString style = qs(value);
    if (tag == "span" && !p.spanColour.search(style)) unsupportedStyle();
    if ((tag == "table" || tag == "col") && !p.tableWidth.search(style)) unsupportedStyle();
    if (!p.style.search(style)) unsupportedStyle();
  }
  if (name == "class") {
    for (const QString& part : scriptWords(qs(value)))
      if (!p.safeClass.search(part)) {
        add(QStringLiteral("class:unknown"));
        break;
      }
  }
  if (name == "href" && !p.link.search(qs(value))) add(QStringLiteral("link:unsupported"));
  if (name == "data-mention-suggestion-char" && value != "@") add(QStringLiteral("mention:suggestion-char"));
  if (name == "data-type") {
    const bool known = (tag == "span" && value == "mention") || (tag == "ul" && value == "taskList") ||
                       (tag == "li" && value == "taskItem");
    if (!known) add(QStringLiteral("data-type:unknown"));
  }
  if (name == "data-indent" && !p.indent.search(qs(value))) add(QStringLiteral("indent:unknown"));
  if (name == "data-state" && value != "pending" && value != "in_progress" && value != "completed" &&
      value != "cancelled")
    add(QStringLiteral("state:unknown"));
  if (name == "data-checked" && value != "true" && value != "false" && !value.empty())
    add(QStringLiteral("checked:unknown"));
  if (name == "type" && tag == "input" && value != "checkbox") add(QStringLiteral("input:unknown"));
}

struct OutputDeleter {
  void operator()(GumboOutput* output) const { gumbo_destroy_output(&kGumboDefaultOptions, output); }
};

}  // namespace

QStringList inspectTaskContent(const QString& html) {
  if (html.isEmpty()) return {};
  // The tree a browser's innerHTML of a div builds is the body of a standards
  // mode document. gumbo's own fragment mode follows an older rule that keeps
  // HTML elements inside SVG and MathML ("<svg><p>"); its document mode
  // breaks out of them as browsers do.
  QByteArray source = QByteArrayLiteral("<!DOCTYPE html><body>");
  const QByteArray utf8 = html.toUtf8();
  // The parser is quadratic in the depth, and markup that deep is more than
  // the editor keeps: past the bound only its text is read.
  const std::optional<std::string> capped =
      html::capNesting(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
  if (capped)
    source.append(capped->data(), static_cast<qsizetype>(capped->size()));
  else
    source.append(utf8);
  GumboOptions options = kGumboDefaultOptions;
  options.max_errors = 0;
  const std::unique_ptr<GumboOutput, OutputDeleter> output(
      gumbo_parse_with_options(&options, source.constData(), static_cast<std::size_t>(source.size())));
  const GumboVector& sections = output->root->v.element.children;
  const GumboNode* body = nullptr;
  for (unsigned i = 0; i < sections.length && !body; ++i) {
    const auto* node = static_cast<const GumboNode*>(sections.data[i]);
    if (node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == GUMBO_TAG_BODY) body = node;
  }
  if (!body) return {};

  Inspection inspection;
  // Depth-first in document order. Each element is kept until its subtree
  // is done, so its children can read it as their parent.
  struct Frame {
    Element element;
    const GumboVector* children;
    unsigned next = 0;
  };
  std::deque<Frame> stack;  // grows and shrinks at the back, so parents stay put
  const GumboVector* top = &body->v.element.children;
  unsigned topNext = 0;
  while (true) {
    const GumboVector* children = stack.empty() ? top : stack.back().children;
    unsigned& next = stack.empty() ? topNext : stack.back().next;
    if (next >= children->length) {
      if (stack.empty()) break;
      stack.pop_back();
      continue;
    }
    const auto* node = static_cast<const GumboNode*>(children->data[next++]);
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE) continue;
    // A template's contents form a fragment of their own: their top
    // elements have no parent element.
    const bool inTemplate = !stack.empty() && stack.back().element.node->type == GUMBO_NODE_TEMPLATE;
    const Element* parent = stack.empty() || inTemplate ? nullptr : &stack.back().element;
    stack.push_back(Frame{makeElement(node, parent), &node->v.element.children});
    inspection.inspect(stack.back().element);
  }
  if (capped) inspection.add(QString::fromLatin1(kTooDeep));
  return std::move(inspection).codes();
}

}  // namespace dravel
