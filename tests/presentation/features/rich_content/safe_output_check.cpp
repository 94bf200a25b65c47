#include "tests/presentation/features/rich_content/safe_output_check.h"

#include <array>
#include <string_view>
#include <vector>

#include "app/presentation/features/rich_content/document_digest.h"
#include "app/presentation/features/rich_content/html_fragment.h"

namespace dravel::test {

namespace {

constexpr std::array<std::string_view, 29> kKept = {
    "p",    "br", "h1",    "h2",    "h3",         "strong", "b",  "em", "i",  "s",
    "del",  "u",  "code",  "pre",   "blockquote", "hr",     "ul", "ol", "li", "div",
    "span", "a",  "table", "thead", "tbody",      "tfoot",  "tr", "th", "td"};

bool spanValue(const std::string& v) {
  if (v.empty() || v.size() > 2 || v.front() == '0') return false;
  for (const char c : v) {
    if (c < '0' || c > '9') return false;
  }
  const int n = std::stoi(v);
  return n >= 1 && n <= 20;
}

std::optional<std::string> elementBreach(const html::HtmlNode& n) {
  bool kept = false;
  for (const auto k : kKept) kept = kept || n.name == k;
  if (!kept) return "element <" + n.name + "> in the output";
  if (n.name == "span") {
    if (n.attributes.empty()) return std::nullopt;
    if (n.attributes.size() == 2 && n.attributes[0].name == "data-dravel-mention" &&
        n.attributes[1].name == "data-dravel-id") {
      return std::nullopt;
    }
    return "span with other attributes than a mention's";
  }
  for (const auto& a : n.attributes) {
    const bool cell = n.name == "td" || n.name == "th";
    if (!cell || (a.name != "colspan" && a.name != "rowspan"))
      return "attribute " + a.name + " on <" + n.name + ">";
    if (!spanValue(a.value)) return "span value \"" + a.value + "\"";
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> safeOutputBreach(const QString& html) {
  const QByteArray utf8 = html.toUtf8();
  const html::ParsedFragment parsed = html::parseFragment(std::string_view(utf8.constData(), utf8.size()));
  const html::HtmlTree& tree = parsed.tree;
  std::vector<std::pair<std::int32_t, int>> stack{{html::HtmlTree::root(), 0}};
  while (!stack.empty()) {
    const auto [node, depth] = stack.back();
    stack.pop_back();
    if (depth > html::kMaxNesting) return "nesting beyond the cap";
    for (std::int32_t c = tree[node].first; c >= 0; c = tree[c].next) {
      if (tree[c].kind != html::NodeKind::element) continue;
      if (auto breach = elementBreach(tree[c])) return breach;
      stack.push_back({c, depth + 1});
    }
  }
  return std::nullopt;
}

std::optional<std::string> previewBreach(const QString& preview) {
  if (preview.size() > kDocumentPreviewLength) return "preview longer than the limit";
  if (!preview.isEmpty() && (preview.front().isSpace() || preview.back().isSpace()))
    return "preview not trimmed";
  if (!preview.isEmpty() && preview.back().isHighSurrogate()) return "preview cut inside a surrogate pair";
  if (preview.contains(QStringLiteral("  "))) return "blanks not collapsed";
  return std::nullopt;
}

}  // namespace dravel::test
