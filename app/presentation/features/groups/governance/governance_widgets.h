// What the group dialogs build their bodies from: widgets kept by key from one
// redraw to the next (so open cards, focus and typed text survive), columns and
// chip rows whose children are set in order, the scrolling body, and the
// switch and label lines of the configuration.
#pragma once

#include <QHash>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QBoxLayout;
class QVBoxLayout;

namespace dravel {

class DvLabel;
class DvSwitch;
class DvFlowLayout;
class DvPressable;

namespace governance {

// The widgets of one redraw, by key. A redraw takes what it shows between
// begin() and end(); end() deletes every widget the redraw did not take.
class KeyedWidgets final {
 public:
  void begin() { _taken.clear(); }
  void end();

  template <class W>
  W* take(const QString& key, const std::function<W*()>& make) {
    _taken.insert(key);
    if (auto* found = qobject_cast<W*>(_widgets.value(key).data())) return found;
    W* made = make();
    made->setObjectName(key);
    _widgets.insert(key, made);
    return made;
  }
  [[nodiscard]] QWidget* find(const QString& key) const { return _widgets.value(key).data(); }

 private:
  QHash<QString, QPointer<QWidget>> _widgets;
  QSet<QString> _taken;
};

// Children one under the other, set in order at each redraw.
class Column final : public QWidget {
  Q_OBJECT

 public:
  explicit Column(int spacing = 12, QWidget* parent = nullptr);
  // Null entries are skipped.
  void setChildren(const std::vector<QWidget*>& children);

 private:
  QVBoxLayout* _layout;
  int _spacing;
};

// Chips (or a caption) left to right, wrapping, `gap` apart.
class ChipRow final : public QWidget {
  Q_OBJECT

 public:
  explicit ChipRow(int gap = 6, QWidget* parent = nullptr);
  void setChildren(const std::vector<QWidget*>& children);
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

 private:
  DvFlowLayout* _layout;
  int _gap;
};

// The part of a dialog that scrolls when the window is too low for it: as
// tall as its content at the width it is given, down to `minimum`.
class BodyScroll final : public QScrollArea {
  Q_OBJECT

 public:
  BodyScroll(QWidget* content, int minimum, QWidget* parent = nullptr);
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int _minimum;
};

// A title over a muted subtitle, and a switch at the end.
class SwitchRow final : public QWidget {
  Q_OBJECT

 public:
  SwitchRow(const QString& title, const QString& subtitle, QWidget* parent = nullptr);
  [[nodiscard]] DvSwitch* toggle() const { return _switch; }
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

 private:
  DvLabel* _title;
  DvLabel* _subtitle;
  DvSwitch* _switch;
};

// A small label at the start and a control of fixed width at the end.
class LabeledLine final : public QWidget {
  Q_OBJECT

 public:
  LabeledLine(const QString& label, QWidget* control, QWidget* parent = nullptr);
  void setLabel(const QString& label);
  [[nodiscard]] QWidget* control() const { return _control; }
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

 private:
  DvLabel* _label;
  QWidget* _control;
};

// A collapsible card, closed at first, whose header holds a title and lines
// of text under it, each its own label (so each can carry a key).
class LinesCard final : public QWidget {
  Q_OBJECT

 public:
  LinesCard(QWidget* body, int lines, QWidget* parent = nullptr);
  void setTitle(const QString& title);
  [[nodiscard]] DvLabel* line(int index) const { return _lines.at(index); }
  [[nodiscard]] DvPressable* header() const { return _header; }
  [[nodiscard]] QWidget* body() const { return _body; }
  [[nodiscard]] bool expanded() const { return _expanded; }
  void setExpanded(bool expanded);
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  DvPressable* _header;
  DvLabel* _title;
  std::vector<DvLabel*> _lines;
  QWidget* _body;
  QWidget* _holder;
  bool _expanded = false;
};

}  // namespace governance
}  // namespace dravel
