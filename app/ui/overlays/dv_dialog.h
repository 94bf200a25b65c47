// The kit's dialog card (title, icon, tone, body, actions, width) and the
// dialogs built on it: confirmation, choice from a list, time and date pickers.
#pragma once

#include <QCoro/QCoroTask>
#include <QDate>
#include <QTime>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "app/ui/controls/dv_status.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/overlays/dv_menu_item.h"

namespace dravel {

class DvDialog final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDefaultWidth = 420;

  // The dialog owns `body` and the action views (laid out at the end, in order).
  DvDialog(QString title, QWidget* body, std::vector<QWidget*> actions = {}, QWidget* parent = nullptr);

  void setIcon(DvIconRef icon);
  // A dialog rebuilt from live data may change its title.
  void setTitle(const QString& title);
  void setTone(DvTone tone);
  // In logical pixels; the window's edges may make it narrower.
  void setDialogWidth(int width);
  [[nodiscard]] QString title() const { return _title; }
  [[nodiscard]] DvTone tone() const { return _tone; }
  [[nodiscard]] const DvIconRef& icon() const { return _icon; }
  [[nodiscard]] QWidget* body() const { return _body; }
  [[nodiscard]] int dialogWidth() const { return _width; }

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  class Header;
  QString _title;
  DvIconRef _icon;
  DvTone _tone = DvTone::violet;
  int _width = kDefaultWidth;
  Header* _header = nullptr;
  QWidget* _body = nullptr;
};

struct DvConfirmOptions {
  QString cancelLabel = QStringLiteral("Cancelar");
  bool destructive = false;
  DvIconRef icon;  // a destructive confirmation shows the trash icon without one
};

// True only when the confirm button is pressed; cancel and dismissal give false.
QCoro::Task<bool> showDvConfirm(QWidget* context, QString title, QString message, QString confirmLabel,
                                DvConfirmOptions options = {});

// The chosen item's id, none when cancelled or dismissed.
QCoro::Task<std::optional<QString>> showDvChoiceDialog(QWidget* context, std::vector<DvMenuItem> items,
                                                       QString title);

// Hour and minute, none when cancelled or dismissed.
QCoro::Task<std::optional<QTime>> showDvTimePicker(QWidget* context, QTime initial,
                                                   QString title = QStringLiteral("Hora"));

// The days a date picker offers; an invalid end leaves that side open.
struct DvDateLimits {
  QDate first;
  QDate last;
  [[nodiscard]] bool contains(QDate day) const {
    return (!first.isValid() || day >= first) && (!last.isValid() || day <= last);
  }
};

// A day of a month grid, none when cancelled or dismissed; days outside
// `limits` are shown faint and cannot be picked.
QCoro::Task<std::optional<QDate>> showDvDatePicker(QWidget* context, QDate initial,
                                                   QString title = QStringLiteral("Fecha"),
                                                   DvDateLimits limits = {});

// The detail of a row status as a dialog over `anchor`'s window: "Cerrar"
// and the actions; an action closes the dialog first, then runs.
void showDvRowStatusDetail(QWidget* anchor, const DvRowStatusDetail& detail);
[[nodiscard]] DvDialog* dvRowStatusDetailCard(const DvRowStatusDetail& detail,
                                              std::function<void(std::size_t button)> pressed);

// The cards the functions above show, for previews: each calls `answer` with
// the result (none for cancel) instead of closing a route.
[[nodiscard]] DvDialog* dvConfirmCard(const QString& title, const QString& message,
                                      const QString& confirmLabel, const DvConfirmOptions& options,
                                      std::function<void(bool)> answer);
[[nodiscard]] DvDialog* dvChoiceCard(const std::vector<DvMenuItem>& items, const QString& title,
                                     std::function<void(std::optional<QString>)> answer);
[[nodiscard]] DvDialog* dvTimePickerCard(QTime initial, const QString& title,
                                         std::function<void(std::optional<QTime>)> answer);
[[nodiscard]] DvDialog* dvDatePickerCard(QDate initial, const QString& title,
                                         std::function<void(std::optional<QDate>)> answer,
                                         DvDateLimits limits = {});

}  // namespace dravel
