// Small pieces the screens share: label chips, the status badge, the
// empty-state block and the error view with its retry.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/ui/foundation/dv_icon.h"

class QHBoxLayout;

namespace dravel {

class DvButton;
class DvLabel;

// A small label with rounded corners: accent text on the soft accent, or
// muted text on the hover surface. Elided when given less than its width.
class LabelChip final : public QWidget {
  Q_OBJECT

 public:
  enum class Kind { accent, muted };

  explicit LabelChip(const QString& text, Kind kind = Kind::accent, QWidget* parent = nullptr);

  void setText(const QString& text);
  [[nodiscard]] QString text() const { return _text; }
  [[nodiscard]] Kind kind() const { return _kind; }
  [[nodiscard]] QColor textColor() const;
  [[nodiscard]] QColor fillColor() const;

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _text;
  Kind _kind;
};

// The accent chip and the muted one.
[[nodiscard]] LabelChip* chip(const QString& text);
[[nodiscard]] LabelChip* darkChip(const QString& text);

// The icon a task row shows for a status: a check when completed, a turning
// arrow in progress, a circle otherwise.
[[nodiscard]] QString taskStatusIconName(const QString& status);

// A task status as a 16-pixel icon (a check when completed, a turning arrow
// in progress, a circle otherwise) in the accent on the soft accent,
// announced as "Estado: " and the status's label.
class StatusBadge final : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kIconSize = 16;

  explicit StatusBadge(const QString& status, QWidget* parent = nullptr);

  void setStatus(const QString& status);
  [[nodiscard]] QString status() const { return _status; }
  [[nodiscard]] QString iconName() const;

  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _status;
};

// The empty-state block, centred: a faint 32-pixel icon, a title and a
// muted text below it; an empty title or text is left out.
class EmptyView final : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kIconSize = 32;

  EmptyView(const DvIconRef& icon, const QString& title, const QString& text = {}, QWidget* parent = nullptr);
};

// A centred error icon, the message and a secondary button "Reintentar".
// Its parts are named after `key`: "<key>-message", "<key>-retry".
class ErrorView final : public QWidget {
  Q_OBJECT

 public:
  static constexpr auto kDefaultMessage = "No pudimos cargar los datos.";

  ErrorView(const QString& key, const std::optional<QString>& message, std::function<void()> onRetry,
            QWidget* parent = nullptr);

  // None shows the default message.
  void setMessage(const std::optional<QString>& message);
  [[nodiscard]] QString message() const;
  // Puts another button after "Reintentar".
  void addAction(DvButton* button);

 private:
  DvLabel* _message;
  QHBoxLayout* _actions;
};

}  // namespace dravel
