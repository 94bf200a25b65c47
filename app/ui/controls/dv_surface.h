// Containers and headings: the card surface, the colour dot, the collapsible
// section and the page header.
#pragma once

#include <QPointer>
#include <QWidget>
#include <vector>

#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_pressable.h"
#include "app/ui/foundation/dv_icon.h"

class QBoxLayout;
class QVBoxLayout;

namespace dravel {

// The card container of a panel: the surface colour, a border and rounded corners.
class DvSurface final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDefaultPadding = 16;

  explicit DvSurface(QWidget* child = nullptr, int padding = kDefaultPadding, QWidget* parent = nullptr);

  void setChild(QWidget* child);
  [[nodiscard]] QWidget* child() const { return _child; }
  // Inner space in logical pixels.
  void setPadding(int padding);
  // Draws the outline (on by default).
  void setBordered(bool bordered);
  // Fills with the second surface colour instead of the surface.
  void setAlt(bool alt);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void applyPadding();
  QVBoxLayout* _layout;
  QPointer<QWidget> _child;
  int _padding;
  bool _bordered = true;
  bool _alt = false;
};

// A filled colour circle.
class DvColorDot final : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kDefaultSize = 10;
  explicit DvColorDot(const QColor& color, double size = kDefaultSize, QWidget* parent = nullptr);
  void setColor(const QColor& color);
  void setDotSize(double size);
  [[nodiscard]] QColor color() const { return _color; }
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor _color;
  double _size;
};

// A collapsible card: a header (title, subtitle, trailing text, chevron) that
// toggles the body; always closed at first.
class DvExpansion final : public QWidget {
  Q_OBJECT

 public:
  DvExpansion(const QString& title, QWidget* body, QWidget* parent = nullptr);

  void setTitle(const QString& title);
  void setSubtitle(const QString& subtitle);
  void setTrailingText(const QString& trailing);
  void setBordered(bool bordered);
  [[nodiscard]] bool expanded() const { return _expanded; }
  void setExpanded(bool expanded);
  [[nodiscard]] DvPressable* header() const { return _header; }
  [[nodiscard]] QWidget* body() const { return _body; }

 signals:
  void expandedChanged(bool expanded);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void applyMetrics();
  DvPressable* _header;
  QWidget* _body;
  QWidget* _holder;
  QVBoxLayout* _layout;
  QString _title, _subtitle, _trailing;
  bool _bordered = true;
  bool _expanded = false;
  DvAnimation _turn;
};

// The heading block of a page: eyebrow (upper-cased), icon and title,
// subtitle, actions at the right, and a bottom view (a toolbar).
class DvPageHeader final : public QWidget {
  Q_OBJECT

 public:
  explicit DvPageHeader(const QString& title, QWidget* parent = nullptr);

  void setTitle(const QString& title);
  void setIcon(const DvIconRef& icon);
  void setEyebrow(const QString& eyebrow);
  void setSubtitle(const QString& subtitle);
  void setActions(std::vector<QWidget*> actions);
  void setBottom(QWidget* bottom);

  [[nodiscard]] QString eyebrowShown() const { return _eyebrow->text(); }

 private:
  void applyMetrics();
  QBoxLayout* _outer;
  QBoxLayout* _top;
  QWidget* _actions;
  QBoxLayout* _actionsLayout;
  DvLabel* _eyebrow;
  DravelIcon* _icon;
  DvLabel* _title;
  DvLabel* _subtitle;
  QPointer<QWidget> _bottom;
};

}  // namespace dravel
