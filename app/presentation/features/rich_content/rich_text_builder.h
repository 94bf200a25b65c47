// Builds the text documents of the rich content view from the cleaned tree
// through QTextCursor (never through setHtml: Qt's importer is a second HTML
// parser and drops the mention attributes), with the view's element styles
// and HTML's white space collapsing outside pre.
#pragma once

#include <QTextDocument>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/presentation/features/rich_content/html_fragment.h"
#include "app/ui/foundation/dv_palette.h"

namespace dravel {

class RichChipSet;

// What every renderer of one view shares.
struct RichRenderContext {
  std::shared_ptr<const html::HtmlTree> tree;
  RichChipSet* chips = nullptr;
  DravelPalette palette;
  double scale = 1;          // interface times text scale
  double fontSize = 13.5;    // logical pixels
  double lineHeight = 1.35;  // times the font size
};

class RichTextBuilder {
 public:
  using TextPart = std::function<void(std::unique_ptr<QTextDocument>)>;
  using TablePart = std::function<void(std::int32_t table)>;

  RichTextBuilder(const RichRenderContext& context, bool inCell, bool bold);
  ~RichTextBuilder();

  // Walks the children of `node` in order: text goes into documents, and
  // each table met ends the current document and is handed on by itself.
  void build(std::int32_t node, const TextPart& onText, const TablePart& onTable);

 private:
  struct State;
  std::unique_ptr<State> _s;
};

}  // namespace dravel
