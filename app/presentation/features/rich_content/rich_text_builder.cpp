#include "app/presentation/features/rich_content/rich_text_builder.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>
#include <string_view>
#include <utility>
#include <vector>

#include "app/presentation/features/rich_content/rich_chips.h"
#include "app/presentation/features/rich_content/safe_rich_content.h"

namespace dravel {

namespace {

struct Heading {
  double size;
  double lineHeight;
};

// The view's overrides for headings: size and line height; all weigh 600
// with 14 above and 4 below.
constexpr Heading kH1{20, 1.3};
constexpr Heading kH2{17, 1.35};
constexpr Heading kH3{15, 1.4};
constexpr double kHeadingTop = 14;
constexpr double kHeadingBottom = 4;
constexpr int kHeadingWeight = 600;
constexpr double kParagraphBottom = 6;
constexpr double kQuoteIndent = 16;
constexpr double kBlockGap = 6;
constexpr double kIndentWidth = 22;
constexpr int kMaxIndent = 10;
constexpr double kCodeScale = 0.92;

void setPixelSize(QTextCharFormat& format, int pixels) {
  format.setProperty(QTextFormat::FontPixelSize, pixels);
}

bool asciiSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r'; }

bool isBlock(std::string_view name) {
  return name == "p" || name == "div" || name == "h1" || name == "h2" || name == "h3" || name == "pre" ||
         name == "blockquote" || name == "ul" || name == "ol" || name == "li" || name == "thead" ||
         name == "tbody" || name == "tfoot" || name == "tr" || name == "td" || name == "th";
}

// A task item's text starts with its state glyph and a space.
bool startsWithTaskGlyph(const html::HtmlTree& tree, std::int32_t item) {
  const std::int32_t first = tree[item].first;
  if (first < 0 || tree[first].kind != html::NodeKind::text) return false;
  const std::string& text = tree[first].data;
  for (const char* glyph : {"\u2611 ", "\u25D0 ", "\u2298 ", "\u2610 "}) {
    if (text.rfind(glyph, 0) == 0) return true;
  }
  return false;
}

}  // namespace

struct RichTextBuilder::State {
  struct Block {
    QTextBlockFormat format;
    bool list = false;  // a ul or ol: holds items, no text of its own
    QTextListFormat listFormat;
    QTextList* made = nullptr;  // the list in the current document
    bool item = false;
    bool task = false;
    bool marked = false;  // the item's first block got its marker
    std::size_t listAt = 0;
  };

  const RichRenderContext& ctx;
  const html::HtmlTree& tree;
  bool inCell;
  std::unique_ptr<QTextDocument> doc;
  QTextCursor cursor;
  std::vector<QTextCharFormat> chars;
  std::vector<Block> blocks;
  bool needBlock = false;
  bool firstUnused = true;
  bool hasContent = false;
  bool pendingSpace = false;
  QTextCharFormat spaceFormat;
  bool atLineStart = true;
  int preDepth = 0;
  QStringList fixed;

  State(const RichRenderContext& c, bool cell, bool bold) : ctx(c), tree(*c.tree), inCell(cell) {
    QTextCharFormat base;
    setPixelSize(base, qRound(ctx.fontSize * ctx.scale));
    base.setFontWeight(bold ? kHeadingWeight : QFont::Normal);
    base.setForeground(ctx.palette.text);
    chars.push_back(base);
    Block root;
    root.format.setLineHeight(ctx.lineHeight * 100, QTextBlockFormat::ProportionalHeight);
    blocks.push_back(root);
    newDocument();
  }

  [[nodiscard]] double px(double logical) const { return logical * ctx.scale; }

  // Looked up once per build: code and pre are many in a long text.
  const QStringList& fixedFamilies() {
    if (fixed.isEmpty()) fixed = {QFontDatabase::systemFont(QFontDatabase::FixedFont).family()};
    return fixed;
  }

  void newDocument() {
    doc = std::make_unique<QTextDocument>();
    doc->setDocumentMargin(0);
    doc->setIndentWidth(px(kIndentWidth));
    doc->setUndoRedoEnabled(false);
    // No layout exists while the part is written: a document lays itself out
    // once asked for its size, at the width it is shown at. Written in one
    // edit, the cursor does not place itself in its block after every insert
    // (which itemizes the block's text so far each time).
    cursor = QTextCursor(doc.get());
    cursor.beginEditBlock();
    firstUnused = true;
    hasContent = false;
    needBlock = true;
    for (Block& b : blocks) b.made = nullptr;
  }

  void endDocument(const TextPart& onText) {
    cursor.endEditBlock();
    if (hasContent) onText(std::move(doc));
    newDocument();
  }

  // Opens the block that text arriving now belongs to.
  void startBlock(const QTextBlockFormat& format) {
    if (firstUnused) {
      cursor.setBlockFormat(format);
      cursor.setBlockCharFormat(chars.back());
      firstUnused = false;
    } else {
      cursor.insertBlock(format, chars.back());
    }
    needBlock = false;
    pendingSpace = false;
    atLineStart = true;
    hasContent = true;
    Block& top = blocks.back();
    if (!top.item || top.task || top.marked) return;
    top.marked = true;
    Block& list = blocks[top.listAt];
    if (list.made == nullptr)
      list.made = cursor.createList(list.listFormat);
    else
      list.made->add(cursor.block());
  }

  void ensureBlock() {
    if (needBlock) startBlock(blocks.back().format);
  }

  void text(const std::string& data) {
    const QString in = QString::fromStdString(data);
    QString out;
    out.reserve(in.size());
    if (preDepth > 0) {
      ensureBlock();
      for (const QChar c : in) out.append(c == u'\n' ? QChar(QChar::LineSeparator) : c);
      insert(out);
      return;
    }
    for (const QChar c : in) {
      if (asciiSpace(c)) {
        if (!pendingSpace && (!atLineStart || !out.isEmpty())) {
          pendingSpace = true;
          spaceFormat = chars.back();
        }
        continue;
      }
      if (out.isEmpty()) ensureBlock();
      if (pendingSpace) {
        // The space keeps the look of the text it stood in.
        if (out.isEmpty())
          flushSpace();
        else
          out.append(u' ');
      }
      pendingSpace = false;
      out.append(c);
    }
    insert(out);
  }

  void flushSpace() {
    if (pendingSpace && !atLineStart) cursor.insertText(QStringLiteral(" "), spaceFormat);
    pendingSpace = false;
  }

  void insert(const QString& run) {
    if (run.isEmpty()) return;
    cursor.insertText(run, chars.back());
    atLineStart = false;
    hasContent = true;
  }

  void lineBreak() {
    ensureBlock();
    cursor.insertText(QString(QChar::LineSeparator), chars.back());
    atLineStart = true;
    pendingSpace = false;
  }

  void rule() {
    QTextBlockFormat format = blocks.back().format;
    format.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                       QTextLength(QTextLength::PercentageLength, 100));
    format.setTopMargin(px(kBlockGap));
    format.setBottomMargin(px(kBlockGap));
    startBlock(format);
    needBlock = true;
  }

  void chip(std::int32_t span, const html::HtmlNode& n) {
    if (ctx.chips == nullptr) return;
    ensureBlock();
    flushSpace();
    const auto* kind = n.attribute("data-dravel-mention");
    const auto* id = n.attribute("data-dravel-id");
    const QString stored = QString::fromStdString(html::textContent(tree, span)).simplified();
    const QTextCharFormat format =
        ctx.chips->add(doc.get(), cursor.position(), QString::fromStdString(kind ? *kind : std::string()),
                       QString::fromStdString(id ? *id : std::string()), stored, chars.back());
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
    atLineStart = false;
    hasContent = true;
  }

  void heading(QTextCharFormat& c, QTextBlockFormat& b, const Heading& h) {
    setPixelSize(c, qRound(h.size * ctx.scale));
    c.setFontWeight(kHeadingWeight);
    b.setLineHeight(h.lineHeight * 100, QTextBlockFormat::ProportionalHeight);
    b.setTopMargin(px(kHeadingTop));
    b.setBottomMargin(px(kHeadingBottom));
  }

  void enter(std::int32_t node) {
    const html::HtmlNode& n = tree[node];
    const std::string& name = n.name;
    QTextCharFormat c = chars.back();
    if (name == "strong" || name == "b") {
      c.setFontWeight(QFont::Bold);
    } else if (name == "em" || name == "i") {
      c.setFontItalic(true);
    } else if (name == "s" || name == "del") {
      c.setFontStrikeOut(true);
    } else if (name == "u") {
      c.setFontUnderline(true);
    } else if (name == "code") {
      c.setFontFamilies(fixedFamilies());
      setPixelSize(c, qRound(c.intProperty(QTextFormat::FontPixelSize) * kCodeScale));
      c.setBackground(ctx.palette.surfaceAlt);
    } else if (name == "a") {
      c.setForeground(ctx.palette.accent);
      c.setFontUnderline(true);
    }
    if (isBlock(name)) {
      Block b;
      b.format = blocks.back().format;
      b.format.setTopMargin(0);
      b.format.setBottomMargin(0);
      b.format.clearProperty(QTextFormat::BlockNonBreakableLines);
      b.format.clearBackground();
      if (name == "p") {
        b.format.setBottomMargin(inCell ? 0 : px(kParagraphBottom));
      } else if (name == "h1") {
        heading(c, b.format, kH1);
      } else if (name == "h2") {
        heading(c, b.format, kH2);
      } else if (name == "h3") {
        heading(c, b.format, kH3);
      } else if (name == "blockquote") {
        b.format.setLeftMargin(b.format.leftMargin() + px(kQuoteIndent));
        b.format.setTopMargin(px(kBlockGap));
        b.format.setBottomMargin(px(kBlockGap));
        c.setForeground(ctx.palette.textMuted);
      } else if (name == "pre") {
        b.format.setNonBreakableLines(true);
        b.format.setBackground(ctx.palette.surfaceAlt);
        b.format.setBottomMargin(px(kBlockGap));
        c.setFontFamilies(fixedFamilies());
        setPixelSize(c, qRound(c.intProperty(QTextFormat::FontPixelSize) * kCodeScale));
        ++preDepth;
      } else if (name == "ul" || name == "ol") {
        b.list = true;
        const int level = std::min(blocks.back().format.indent() + 1, kMaxIndent);
        b.format.setIndent(level);
        b.listFormat.setStyle(name == "ol" ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
        b.listFormat.setIndent(level);
      } else if (name == "li") {
        b.item = true;
        b.task = startsWithTaskGlyph(tree, node);
        for (std::size_t k = blocks.size(); k-- > 0;) {
          if (blocks[k].list) {
            b.listAt = k;
            break;
          }
        }
        b.item = b.listAt > 0;
      }
      blocks.push_back(b);
      needBlock = true;
    }
    chars.push_back(c);
  }

  void leave(std::int32_t node) {
    const std::string& name = tree[node].name;
    chars.pop_back();
    if (!isBlock(name)) return;
    if (name == "pre") --preDepth;
    blocks.pop_back();
    needBlock = true;
    pendingSpace = false;
  }
};

RichTextBuilder::RichTextBuilder(const RichRenderContext& context, bool inCell, bool bold)
    : _s(std::make_unique<State>(context, inCell, bold)) {}

RichTextBuilder::~RichTextBuilder() = default;

void RichTextBuilder::build(std::int32_t node, const TextPart& onText, const TablePart& onTable) {
  State& s = *_s;
  const html::HtmlTree& tree = s.tree;
  // Each entry opens a node, or (negative) leaves an element.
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
      s.leave(~at);
      continue;
    }
    const html::HtmlNode& n = tree[at];
    if (n.kind == html::NodeKind::text) {
      s.text(n.data);
      continue;
    }
    if (n.kind != html::NodeKind::element) continue;
    if (n.name == "br") {
      s.lineBreak();
    } else if (n.name == "hr") {
      s.rule();
    } else if (n.name == "table") {
      s.endDocument(onText);
      onTable(at);
    } else if (n.name == "span" && n.attribute("data-dravel-mention") != nullptr) {
      s.chip(at, n);
    } else {
      s.enter(at);
      stack.push_back(~at);
      pushChildren(at);
    }
  }
  s.endDocument(onText);
}

}  // namespace dravel
