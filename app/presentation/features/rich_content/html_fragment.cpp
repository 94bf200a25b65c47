#include "app/presentation/features/rich_content/html_fragment.h"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <utility>

namespace dravel::html {

namespace {

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

template <std::size_t N>
bool among(std::string_view name, const std::array<std::string_view, N>& names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// ---- gumbo's memory ------------------------------------------------------
//
// gumbo takes its memory from this arena and the arena drops it all at once:
// gumbo_destroy_output frees the tree recursively, one frame per level.
class Arena {
 public:
  static void* allocate(void* self, size_t size) { return static_cast<Arena*>(self)->take(size); }
  static void release(void*, void*) {}

 private:
  void* take(std::size_t size) {
    size = (size + 15) & ~std::size_t{15};
    if (size > _left) {
      _blockSize = std::min<std::size_t>(_blockSize * 2, 8u << 20);
      const std::size_t bytes = std::max(size, _blockSize);
      auto* block = static_cast<char*>(::operator new(bytes, std::nothrow));
      // gumbo has no way to report a failed allocation.
      if (block == nullptr) std::abort();
      _blocks.emplace_back(block);
      _next = block;
      _left = bytes;
    }
    void* at = _next;
    _next += size;
    _left -= size;
    return at;
  }

  struct Free {
    void operator()(char* p) const { ::operator delete(p); }
  };
  std::vector<std::unique_ptr<char, Free>> _blocks;
  char* _next = nullptr;
  std::size_t _left = 0;
  std::size_t _blockSize = 32u << 10;
};

std::string elementName(const GumboElement& element) {
  if (element.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(element.tag);
  GumboStringPiece piece = element.original_tag;
  gumbo_tag_from_original_text(&piece);
  std::string name(piece.data == nullptr ? "" : std::string_view(piece.data, piece.length));
  for (char& c : name) c = asciiLower(c);
  return name;
}

// Copies gumbo's tree below `from` into ours, without recursion.
void copyTree(const GumboNode* from, HtmlTree& tree, bool& capped) {
  struct Frame {
    const GumboVector* children;
    unsigned index;
    std::int32_t parent;
    int depth;
  };
  std::vector<Frame> stack;
  stack.push_back({&from->v.element.children, 0, HtmlTree::root(), 0});
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.index >= frame.children->length) {
      stack.pop_back();
      continue;
    }
    const auto* child = static_cast<const GumboNode*>(frame.children->data[frame.index++]);
    HtmlNode node;
    switch (child->type) {
      case GUMBO_NODE_ELEMENT:
      case GUMBO_NODE_TEMPLATE: {
        const GumboElement& element = child->v.element;
        node.kind = NodeKind::element;
        node.name = elementName(element);
        node.attributes.reserve(element.attributes.length);
        for (unsigned a = 0; a < element.attributes.length; ++a) {
          const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[a]);
          node.attributes.push_back({attribute->name, attribute->value});
        }
        const int depth = frame.depth + 1;
        if (depth > kMaxNesting) {
          node.overDeep = true;
          capped = true;
        }
        const std::int32_t parent = frame.parent;
        const std::int32_t id = tree.create(std::move(node));
        tree.append(parent, id);
        // `frame` may dangle once the stack grows.
        stack.push_back({&element.children, 0, id, depth});
        continue;
      }
      case GUMBO_NODE_COMMENT:
        node.kind = NodeKind::comment;
        node.data = child->v.text.text;
        break;
      case GUMBO_NODE_TEXT:
      case GUMBO_NODE_CDATA:
      case GUMBO_NODE_WHITESPACE:
        node.kind = NodeKind::text;
        node.data = child->v.text.text;
        break;
      case GUMBO_NODE_DOCUMENT:
        continue;
    }
    tree.append(frame.parent, tree.create(std::move(node)));
  }
}

void appendEscaped(std::string& out, std::string_view text, bool attribute) {
  std::size_t from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char* with = nullptr;
    std::size_t skip = 1;
    if (c == '&') {
      with = "&amp;";
    } else if (c == '<') {
      with = "&lt;";
    } else if (c == '>') {
      with = "&gt;";
    } else if (c == '"' && attribute) {
      with = "&quot;";
    } else if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') {
      with = "&nbsp;";
      skip = 2;
    }
    if (with == nullptr) continue;
    out.append(text.substr(from, i - from));
    out.append(with);
    from = i + skip;
    i += skip - 1;
  }
  out.append(text.substr(from));
}

bool blockBoundary(std::string_view name) {
  static constexpr std::array<std::string_view, 34> kBlocks = {
      "p",     "div",   "li",    "br",    "h1",      "h2",         "h3",      "h4",     "h5",
      "h6",    "td",    "th",    "tr",    "hr",      "blockquote", "pre",     "ul",     "ol",
      "table", "thead", "tbody", "tfoot", "caption", "section",    "article", "header", "footer",
      "nav",   "aside", "dl",    "dt",    "dd",      "figure",     "address"};
  return among(name, kBlocks);
}

// Blanks (white space of any script) collapse to one space; ends trimmed.
QString collapseBlanks(const QString& text) {
  QString out;
  out.reserve(text.size());
  bool blank = false;
  for (const QChar c : text) {
    if (c.isSpace()) {
      blank = !out.isEmpty();
      continue;
    }
    if (blank) out.append(QLatin1Char(' '));
    blank = false;
    out.append(c);
  }
  return out;
}

}  // namespace

const std::string* HtmlNode::attribute(std::string_view attributeName) const {
  for (const auto& a : attributes) {
    if (a.name == attributeName) return &a.value;
  }
  return nullptr;
}

HtmlTree::HtmlTree() {
  HtmlNode root;
  root.kind = NodeKind::element;
  root.name = "div";
  _nodes.push_back(std::move(root));
}

std::int32_t HtmlTree::create(HtmlNode node) {
  node.parent = node.first = node.last = node.prev = node.next = -1;
  _nodes.push_back(std::move(node));
  return static_cast<std::int32_t>(_nodes.size() - 1);
}

void HtmlTree::append(std::int32_t parent, std::int32_t child) {
  HtmlNode& p = (*this)[parent];
  HtmlNode& c = (*this)[child];
  c.parent = parent;
  c.prev = p.last;
  c.next = -1;
  if (p.last >= 0)
    (*this)[p.last].next = child;
  else
    p.first = child;
  p.last = child;
}

void HtmlTree::prepend(std::int32_t parent, std::int32_t child) {
  const std::int32_t first = (*this)[parent].first;
  if (first < 0)
    append(parent, child);
  else
    insertBefore(first, child);
}

void HtmlTree::insertBefore(std::int32_t reference, std::int32_t child) {
  HtmlNode& r = (*this)[reference];
  HtmlNode& c = (*this)[child];
  c.parent = r.parent;
  c.next = reference;
  c.prev = r.prev;
  if (r.prev >= 0)
    (*this)[r.prev].next = child;
  else
    (*this)[r.parent].first = child;
  r.prev = child;
}

void HtmlTree::unlink(std::int32_t node) {
  HtmlNode& n = (*this)[node];
  if (n.parent < 0) return;
  HtmlNode& p = (*this)[n.parent];
  if (n.prev >= 0)
    (*this)[n.prev].next = n.next;
  else
    p.first = n.next;
  if (n.next >= 0)
    (*this)[n.next].prev = n.prev;
  else
    p.last = n.prev;
  n.parent = n.prev = n.next = -1;
}

void HtmlTree::replace(std::int32_t node, std::int32_t with) {
  insertBefore(node, with);
  unlink(node);
}

int HtmlTree::depth(std::int32_t node) const {
  int depth = 0;
  for (std::int32_t at = (*this)[node].parent; at >= 0; at = (*this)[at].parent) ++depth;
  return depth;
}

ParsedFragment parseFragment(std::string_view utf8) {
  ParsedFragment parsed;
  const std::optional<std::string> capped = capNesting(utf8);
  if (capped) {
    utf8 = *capped;
    parsed.capped = true;
  }
  Arena arena;
  GumboOptions options = kGumboDefaultOptions;
  options.allocator = &Arena::allocate;
  options.deallocator = &Arena::release;
  options.userdata = &arena;
  options.fragment_context = GUMBO_TAG_DIV;
  options.fragment_namespace = GUMBO_NAMESPACE_HTML;
  options.max_errors = 0;
  const GumboOutput* output = gumbo_parse_with_options(&options, utf8.data(), utf8.size());
  // In a fragment parse the root element's children are the fragment.
  copyTree(output->root, parsed.tree, parsed.capped);
  return parsed;
}

std::string serializeChildren(const HtmlTree& tree, std::int32_t node) {
  std::string out;
  // Each entry is a node to open, or (negative) an element to close.
  std::vector<std::int32_t> stack;
  const auto pushChildren = [&](std::int32_t parent) {
    const std::size_t mark = stack.size();
    for (std::int32_t c = tree[parent].first; c >= 0; c = tree[c].next) stack.push_back(c);
    std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(mark), stack.end());
  };
  pushChildren(node);
  while (!stack.empty()) {
    const std::int32_t at = stack.back();
    stack.pop_back();
    if (at < 0) {
      out.append("</").append(tree[~at].name).append(">");
      continue;
    }
    const HtmlNode& n = tree[at];
    switch (n.kind) {
      case NodeKind::text:
        appendEscaped(out, n.data, false);
        break;
      case NodeKind::comment:
        out.append("<!--").append(n.data).append("-->");
        break;
      case NodeKind::element: {
        out.append("<").append(n.name);
        for (const auto& a : n.attributes) {
          out.append(" ").append(a.name).append("=\"");
          appendEscaped(out, a.value, true);
          out.append("\"");
        }
        out.append(">");
        if (n.name == "br" || n.name == "hr") break;
        // The parser drops a newline right after <pre>, so one leading
        // newline of the content needs another in front.
        if (n.name == "pre" && n.first >= 0 && tree[n.first].kind == NodeKind::text &&
            !tree[n.first].data.empty() && tree[n.first].data.front() == '\n') {
          out.append("\n");
        }
        stack.push_back(~at);
        pushChildren(at);
        break;
      }
    }
  }
  return out;
}

std::string textContent(const HtmlTree& tree, std::int32_t node) {
  std::string out;
  std::int32_t at = tree[node].first;
  while (at >= 0) {
    const HtmlNode& n = tree[at];
    if (n.kind == NodeKind::text) out.append(n.data);
    if (n.first >= 0) {
      at = n.first;
      continue;
    }
    // Up to the next sibling of the nearest node that has one, below `node`.
    while (at != node && tree[at].next < 0) at = tree[at].parent;
    if (at == node) break;
    at = tree[at].next;
  }
  return out;
}

QString readableText(const HtmlTree& tree, std::int32_t node,
                     std::initializer_list<std::string_view> leaveOut) {
  std::string out;
  const auto left = [&](const HtmlNode& n) {
    return n.kind == NodeKind::element &&
           std::find(leaveOut.begin(), leaveOut.end(), n.name) != leaveOut.end();
  };
  const auto boundary = [&](std::int32_t at) {
    if (tree[at].kind == NodeKind::element && blockBoundary(tree[at].name)) out.push_back(' ');
  };
  std::int32_t at = tree[node].first;
  while (at >= 0) {
    const HtmlNode& n = tree[at];
    const bool skip = left(n);
    if (!skip) {
      boundary(at);
      if (n.kind == NodeKind::text) out.append(n.data);
      if (n.first >= 0) {
        at = n.first;
        continue;
      }
      boundary(at);
    }
    while (at != node && tree[at].next < 0) {
      at = tree[at].parent;
      if (at != node) boundary(at);
    }
    if (at == node) break;
    at = tree[at].next;
  }
  return collapseBlanks(QString::fromStdString(out));
}

QString readableText(QStringView html, std::initializer_list<std::string_view> leaveOut) {
  const QByteArray utf8 = html.toUtf8();
  const ParsedFragment parsed = parseFragment(std::string_view(utf8.constData(), utf8.size()));
  return readableText(parsed.tree, HtmlTree::root(), leaveOut);
}

}  // namespace dravel::html
