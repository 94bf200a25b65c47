// The native chrome's toolbar above the soft keyboard: the page's fourteen
// tools in a scrolling row and the tool that hides the keyboard. It takes no
// focus, so a tap never takes it from the page.
#pragma once

#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <functional>
#include <vector>

#include "app/ui/controls/dv_pressable.h"

namespace dravel {

class EditorChromeController;

// One tool: a 40 x 44 target with a 34 x 32 box around its glyph; the label
// is what assistive technologies read, never drawn.
class EditorToolButton final : public DvPressable {
  Q_OBJECT

 public:
  static constexpr int kWidth = 40;
  static constexpr int kHeight = 44;

  EditorToolButton(char32_t glyph, const QString& label, Action onTap, QWidget* parent = nullptr);

  void setGlyph(char32_t glyph);
  void setLabel(const QString& label);
  void setActive(bool active);
  [[nodiscard]] char32_t glyph() const { return _glyph; }
  [[nodiscard]] QString label() const { return semanticLabel(); }
  [[nodiscard]] bool active() const { return _active; }
  [[nodiscard]] bool accessibleSelected() const override { return _active; }

  [[nodiscard]] QSize sizeHint() const override { return {kWidth, kHeight}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  char32_t _glyph;
  bool _active = false;
};

class EditorToolbarBar final : public QWidget {
  Q_OBJECT

 public:
  struct Tool {
    const char* name;
    const char* label;
  };
  // The tools in their order; a separator follows the ones marked.
  [[nodiscard]] static const std::vector<Tool>& tools();
  [[nodiscard]] static bool separatorAfter(const QString& name);

  EditorToolbarBar(EditorChromeController* controller, std::function<void()> onDismiss, double bottomPadding,
                   QWidget* parent = nullptr);

  void setBottomPadding(double padding);
  [[nodiscard]] double bottomPadding() const { return _bottomPadding; }
  [[nodiscard]] EditorToolButton* tool(const QString& name) const;
  [[nodiscard]] EditorToolButton* dismissTool() const { return _dismiss; }

  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void sync();

  QPointer<EditorChromeController> _controller;
  double _bottomPadding;
  QScrollArea* _scroll = nullptr;
  std::vector<EditorToolButton*> _tools;
  EditorToolButton* _dismiss = nullptr;
};

}  // namespace dravel
