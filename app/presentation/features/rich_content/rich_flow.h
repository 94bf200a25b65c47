// The renderer of the rich content view: the cleaned content as one column
// of parts, runs of text as read-only text views and each table as a grid
// of its own whose cells are renderers again.
#pragma once

#include <QTextEdit>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "app/presentation/features/rich_content/rich_text_builder.h"

class QVBoxLayout;

namespace dravel {

class RichChipSet;

// One run of text: selectable, copyable through the platform's menu, as
// tall as its text; chips react to the pointer where they open something.
class RichTextSegment final : public QTextEdit {
  Q_OBJECT

 public:
  RichTextSegment(std::unique_ptr<QTextDocument> document, RichChipSet* chips, QWidget* parent = nullptr);
  ~RichTextSegment() override;

  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;
  // The width of the text unwrapped (for table columns).
  [[nodiscard]] int naturalWidth() const;
  // Runs when a chip that reacts is tapped.
  void setOnChipTap(std::function<void(int)> onTap) { _onChipTap = std::move(onTap); }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  QMimeData* createMimeDataFromSelection() const override;

 private:
  [[nodiscard]] int reactingChipAt(const QPoint& point) const;
  std::unique_ptr<QTextDocument> _document;
  RichChipSet* _chips;
  std::function<void(int)> _onChipTap;
  int _pressedChip = -1;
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
