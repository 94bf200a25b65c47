// Whether stored rich content (a task's description, a document's content)
// stays within what the editor loads and saves without loss.
#pragma once

#include <QString>
#include <QStringList>

namespace dravel {

// The distinct issue codes of everything in the HTML fragment outside the
// editor's allow-list, in the order first found; empty when the editor may
// open it. Pure: the fragment is parsed as a browser's innerHTML of a div.
// Markup nested deeper than html::kMaxNesting is read as its text only, and
// gives "nesting:too-deep".
[[nodiscard]] QStringList inspectTaskContent(const QString& html);

}  // namespace dravel
