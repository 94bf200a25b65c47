// A small HTML node tree of our own, parsed from a fragment by gumbo with its
// nesting bounded, and the standard fragment serialisation gumbo lacks.
// Nodes live in one vector and link by index, so no step (parse, copy,
// walk, teardown) recurses on the input's depth.
#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "app/models/base/html_nesting.h"

namespace dravel::html {

enum class NodeKind : std::uint8_t { element, text, comment };

struct HtmlAttribute {
  std::string name;
  std::string value;
};

struct HtmlNode {
  NodeKind kind = NodeKind::text;
  // Set on an element nested beyond kMaxNesting: it is to be taken as its text.
  bool overDeep = false;
  std::string name;  // element: the lower-case local name
  std::string data;  // text or comment
  std::vector<HtmlAttribute> attributes;
  std::int32_t parent = -1;
  std::int32_t first = -1;
  std::int32_t last = -1;
  std::int32_t prev = -1;
  std::int32_t next = -1;

  [[nodiscard]] bool isElement(std::string_view n) const { return kind == NodeKind::element && name == n; }
  // The attribute's value as parsed, or nullptr when it is absent.
  [[nodiscard]] const std::string* attribute(std::string_view attributeName) const;
};

class HtmlTree {
 public:
  HtmlTree();
  // Node 0 is the fragment's context element (a div); its children are the fragment.
  [[nodiscard]] static constexpr std::int32_t root() { return 0; }
  [[nodiscard]] const HtmlNode& operator[](std::int32_t i) const {
    return _nodes[static_cast<std::size_t>(i)];
  }
  [[nodiscard]] HtmlNode& operator[](std::int32_t i) { return _nodes[static_cast<std::size_t>(i)]; }
  [[nodiscard]] std::size_t size() const { return _nodes.size(); }

  std::int32_t create(HtmlNode node);
  void append(std::int32_t parent, std::int32_t child);
  void prepend(std::int32_t parent, std::int32_t child);
  void insertBefore(std::int32_t reference, std::int32_t child);
  void unlink(std::int32_t node);
  // Puts `with` where `node` stands and unlinks `node`.
  void replace(std::int32_t node, std::int32_t with);
  // Depth of the node below the root (the fragment's top level is 1).
  [[nodiscard]] int depth(std::int32_t node) const;

 private:
  std::vector<HtmlNode> _nodes;
};

struct ParsedFragment {
  HtmlTree tree;
  // True when markup nested beyond kMaxNesting was reduced to its text.
  bool capped = false;
};

// Parses UTF-8 text as an HTML fragment in the context of a div (never fails).
[[nodiscard]] ParsedFragment parseFragment(std::string_view utf8);

// The standard HTML fragment serialisation of the node's children.
[[nodiscard]] std::string serializeChildren(const HtmlTree& tree, std::int32_t node);

// The concatenated text of the node's descendant text nodes.
[[nodiscard]] std::string textContent(const HtmlTree& tree, std::int32_t node);

// The node's text for reading at a glance: the subtrees of the named elements
// left out, a blank at every block boundary, blanks collapsed and trimmed.
[[nodiscard]] QString readableText(const HtmlTree& tree, std::int32_t node,
                                   std::initializer_list<std::string_view> leaveOut);

// Parses the content and gives its readable text, as above (no length cut).
[[nodiscard]] QString readableText(QStringView html, std::initializer_list<std::string_view> leaveOut);

}  // namespace dravel::html
