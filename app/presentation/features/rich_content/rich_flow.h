// The renderer of the rich content view: the cleaned content as one column
// of parts, runs of text as read-only text views and each table as a grid
// of its own whose cells are renderers again.
#pragma once

#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "app/presentation/features/rich_content/rich_text_builder.h"

class QVBoxLayout;

namespace dravel {

class RichChipSet;

// One run of text, painted from its document: selectable by pointer and
// keyboard, copied through the kit's menu or the copy key; chips react to
// the pointer where they open something. A selection stays inside its run.
class RichTextSegment final : public QWidget {
  Q_OBJECT

 public:
  RichTextSegment(std::unique_ptr<QTextDocument> document, RichChipSet* chips, QWidget* parent = nullptr);
  ~RichTextSegment() override;

  [[nodiscard]] QTextDocument* document() const { return _document.get(); }
  [[nodiscard]] QString toPlainText() const { return _document->toPlainText(); }
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;
  // The width of the text unwrapped (for table columns).
  [[nodiscard]] int naturalWidth() const;
  // Where the text position `position` stands, one line high.
  [[nodiscard]] QRect positionRect(int position) const;
  // Runs when a chip that reacts is tapped.
  void setOnChipTap(std::function<void(int)> onTap) { _onChipTap = std::move(onTap); }
  void selectAll();
  void copy() const;
  [[nodiscard]] bool hasSelection() const { return _selection.hasSelection(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Lays the text out at `width` (-1: unwrapped), making its layout first.
  void layOut(double width) const;
  [[nodiscard]] int reactingChipAt(const QPoint& point) const;
  [[nodiscard]] int positionAt(const QPoint& point) const;
  // The selected text with chips as their labels and breaks as newlines.
  [[nodiscard]] QString selectedText() const;
  std::unique_ptr<QTextDocument> _document;
  RichChipSet* _chips;
  std::function<void(int)> _onChipTap;
  QTextCursor _selection;
  int _pressedChip = -1;
  bool _selecting = false;
  mutable int _natural = -1;
  mutable bool _laidOut = false;
};

// A column of parts rendered from the children of one node of the tree.
class RichFlow final : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kPartError = "No se pudo mostrar esta parte del contenido.";

  RichFlow(const RichRenderContext& context, std::int32_t node, bool inCell, bool bold,
           std::function<void(int)> onChipTap, QWidget* parent = nullptr);

  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] int naturalWidth() const;
  // Repaints every text part (chips changed their look, not their size).
  void repaintText();

 private:
  QVBoxLayout* _column;
};

}  // namespace dravel
