// Text buttons and square icon buttons.
#pragma once

#include <QPointer>

#include "app/ui/controls/dv_pressable.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_paint.h"

namespace dravel {

enum class DvButtonVariant { primary, secondary, soft, ghost, danger, dangerSoft };
enum class DvButtonSize { sm, md, lg };

// Fill, outline and content colours of a button face in one state.
struct DvButtonColors {
  QColor fill;
  QColor border;
  QColor content;
};
[[nodiscard]] DvButtonColors dvButtonColors(DvButtonVariant variant, const DravelPalette& palette,
                                            double hover, bool pressed);

class DvButton final : public DvPressable {
  Q_OBJECT

 public:
  DvButton(const QString& label, Action onPressed, DvButtonVariant variant = DvButtonVariant::primary,
           DvButtonSize size = DvButtonSize::md, QWidget* parent = nullptr);

  void setLabel(const QString& label);
  [[nodiscard]] QString label() const { return _label; }
  // None disables the button.
  void setOnPressed(Action onPressed) { setOnTap(std::move(onPressed)); }
  void setVariant(DvButtonVariant variant);
  void setSize(DvButtonSize size);
  // A leading icon; a leading view takes its place when both are given.
  void setIcon(const DvIconRef& icon);
  void setLeading(QWidget* leading);
  // Shows a spinner in place of the icon and takes no input.
  void setLoading(bool loading);
  [[nodiscard]] bool loading() const { return _loading; }
  // Fills the width it is given.
  void setExpand(bool expand);
  // Fully rounded ends.
  void setPill(bool pill);

  [[nodiscard]] DvButtonVariant variant() const { return _variant; }
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Metrics {
    double height, padX, icon, gap, radius;
  };
  [[nodiscard]] Metrics metrics() const;
  [[nodiscard]] DvTextStyle textStyle(const QColor& color) const;
  [[nodiscard]] double leadingWidth(const Metrics& m) const;
  void placeLeading();

  QString _label;
  DvButtonVariant _variant;
  DvButtonSize _size;
  DvIconRef _icon;
  QPointer<QWidget> _leading;
  bool _loading = false;
  bool _expand = false;
  bool _pill = false;
  DvTicker _spin;
};

class DvIconButton final : public DvPressable {
  Q_OBJECT

 public:
  static constexpr double kDefaultIconSize = 16;

  DvIconButton(const DvIconRef& icon, Action onPressed, const QString& tooltip, QWidget* parent = nullptr);

  void setIcon(const DvIconRef& icon);
  void setIconView(QWidget* view);
  // One colour for the icon whatever the tone and state; invalid: the tone's.
  void setIconColor(const QColor& color);
  // None disables it and dims the icon.
  void setOnPressed(Action onPressed) { setOnTap(std::move(onPressed)); }
  // Also the accessible label.
  void setTooltip(const QString& tooltip);
  void setTone(DvTone tone);
  // Side of the square; zero follows the medium control height.
  void setBoxSize(double size);
  void setIconSize(double size);
  void setFilled(bool filled);

  [[nodiscard]] DvIconRef icon() const { return _icon; }
  // Colour the icon is drawn in now (dimmed to 40 % when disabled).
  [[nodiscard]] QColor iconColor() const;
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  [[nodiscard]] double box() const;
  DvIconRef _icon;
  QColor _iconColor;
  QPointer<QWidget> _view;
  DvTone _tone = DvTone::neutral;
  double _box = 0;
  double _iconSize = kDefaultIconSize;
  bool _filled = false;
};

}  // namespace dravel
