// The safe form of stored rich content (documents, task descriptions): an
// allow-list of harmless elements with the editor's mentions and task items
// rewritten into a simpler form, for display only.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>

#include "app/presentation/features/rich_content/html_fragment.h"

namespace dravel {

// A mention of the editor: a span marked by data-type "mention" or by the
// class word "mention-chip", read the way older content wrote it too.
struct RichMention {
  std::string kind;  // data-mention-type, "document" when absent
  std::string id;    // data-mention-id, else data-id, else ""
};

// The element's mention, if it is one (as parsed, before any rewriting).
[[nodiscard]] std::optional<RichMention> recogniseMention(const html::HtmlNode& element);

class SafeRichContent {
 public:
  // Pure; any text is accepted and it never fails.
  [[nodiscard]] static SafeRichContent fromHtml(const QString& html) noexcept;

  // The cleaned fragment, serialised as HTML.
  [[nodiscard]] const QString& html() const { return _html; }
  // Something was dropped or flattened that changes what the reader sees.
  [[nodiscard]] bool partial() const { return _partial; }
  // The cleaned fragment as a tree (its root is the context div).
  [[nodiscard]] const html::HtmlTree& tree() const { return *_tree; }
  [[nodiscard]] const std::shared_ptr<const html::HtmlTree>& sharedTree() const { return _tree; }
  // Ids of the task mentions kept, in document order.
  [[nodiscard]] const QStringList& taskMentionIds() const { return _taskMentionIds; }

 private:
  friend struct RichContentDigest;
  QString _html;
  bool _partial = false;
  std::shared_ptr<const html::HtmlTree> _tree;
  QStringList _taskMentionIds;
};

// Cleans a parsed fragment in place; gives whether the result is partial and
// fills the task mention ids.
[[nodiscard]] bool cleanFragment(html::HtmlTree& tree, QStringList* taskMentionIds);

}  // namespace dravel
