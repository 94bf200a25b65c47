// An e-mail field that offers the user's contacts while typing: up to
// `limit` matches below it and, for a valid address none of them has, a row
// to use that address as typed. It knows no server: it asks the fetch
// function it is given, debounced, and keeps only the answer to the text now shown.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/models/records/share.h"
#include "app/platform/clock.h"

class QScrollArea;

namespace dravel {

class AvatarImageLoader;
class DvComboRow;
class DvTextField;

// The text of the field, owned by its caller, who reads the chosen address from it.
class ContactTextController final : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  [[nodiscard]] const QString& text() const { return _text; }
  void setText(const QString& text);

 signals:
  void changed();

 private:
  QString _text;
};

using ContactFetch = std::function<QCoro::Task<std::vector<ContactSuggestion>>(QString query, int limit)>;

struct ContactAutocompleteOptions {
  ContactFetch fetch;
  QString label;
  QString hint;
  bool enabled = true;
  std::function<void(const QString&)> onChanged;
  std::function<void(const QString&)> onSubmitted;
  std::function<void(bool)> onOpenChanged;
  int debounceMs = 200;
  int limit = 8;
  // The time source of the debounce; the system clock when none is given.
  Clock* clock = nullptr;
  // The pictures' loader; the application's shared one when none is given.
  AvatarImageLoader* avatars = nullptr;
};

class ContactAutocompleteField final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kPanelMax = 240;
  static constexpr int kPanelPadding = 4;
  static constexpr int kPanelGap = 4;

  ContactAutocompleteField(ContactTextController* controller, ContactAutocompleteOptions options,
                           QWidget* parent = nullptr);
  ~ContactAutocompleteField() override;

  void setController(ContactTextController* controller);
  void setFieldEnabled(bool enabled);

  [[nodiscard]] QString query() const;
  [[nodiscard]] std::vector<ContactSuggestion> visible() const;
  [[nodiscard]] std::optional<QString> useEmail() const;
  [[nodiscard]] int count() const;
  [[nodiscard]] bool open() const;
  [[nodiscard]] int highlight() const { return _highlight; }
  [[nodiscard]] bool dismissed() const { return _dismissed; }
  [[nodiscard]] int rowHeight() const;
  // min(240, row height x 4.5 + 8)
  [[nodiscard]] int panelMaxHeight() const;
  [[nodiscard]] DvTextField* textField() const { return _field; }
  [[nodiscard]] QScrollArea* panel() const { return _panel; }

  void pick(int index);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void onText();
  QCoro::Task<> fetch(QString query, std::uint64_t number);
  void syncOpen();
  void close();
  void select(const ContactSuggestion& contact);
  bool onKey(QKeyEvent* event);
  void ensureVisible();
  void rebuild();
  [[nodiscard]] bool hasFocus_() const;

  QPointer<ContactTextController> _controller;
  ContactAutocompleteOptions _options;
  Clock& _clock;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  QString _lastText;
  std::uint64_t _sequence = 0;
  ClockTimer _debounceTimer;
  std::vector<ContactSuggestion> _suggestions;
  QString _fetchedQuery;
  int _highlight = -1;
  bool _dismissed = false;
  bool _reportedOpen = false;
  bool _settingText = false;
  DvTextField* _field = nullptr;
  QScrollArea* _panel = nullptr;
  QWidget* _rows = nullptr;
  std::vector<DvComboRow*> _rowWidgets;
  QMetaObject::Connection _listening;
};

}  // namespace dravel
