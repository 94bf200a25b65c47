#include "app/presentation/features/task_pickers/contact_autocomplete_field.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "app/presentation/features/task_pickers/avatar_image_loader.h"
#include "app/presentation/features/task_pickers/contact_avatar.h"
#include "app/presentation/view_support.h"
#include "app/ui/controls/dv_combo_row.h"
#include "app/ui/controls/dv_scroll_bar.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

namespace {

constexpr double kAvatarSize = 28;
constexpr int kRowExtra = 12;
constexpr double kRowsShown = 4.5;
constexpr int kRowsPad = 8;
// The icon font's at sign, the mail mark of the use-e-mail row.
constexpr char32_t kAtSign = 0xE04E;

// The panel's frame: the surface with the border colour, corner radius 12.
class PanelFrame final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const DravelPalette& palette = DravelPalette::of(this);
    painter.setPen(QPen(palette.border, 1));
    painter.setBrush(palette.surface);
    const double r = DvTokens::ipx(this, 12);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
  }
};

}  // namespace

void ContactTextController::setText(const QString& text) {
  if (_text == text) return;
  _text = text;
  emit changed();
}

ContactAutocompleteField::ContactAutocompleteField(ContactTextController* controller,
                                                   ContactAutocompleteOptions options, QWidget* parent)
    : QWidget(parent),
      _options(std::move(options)),
      _clock(_options.clock ? *_options.clock : static_cast<Clock&>(SystemClock::instance())) {
  setObjectName(QStringLiteral("contact-field"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(DvTokens::ipx(this, kPanelGap));
  _field = new DvTextField;
  _field->setObjectName(QStringLiteral("contact-field-input"));
  _field->setLabel(_options.label);
  _field->setHint(_options.hint);
  _field->setKeyboardType(Qt::ImhEmailCharactersOnly);
  _field->setInputAction(DvInputAction::done);
  _field->setEnabled(_options.enabled);
  _field->setOnChanged([this](const QString& text) {
    if (_settingText) return;
    if (_controller) _controller->setText(text);
    if (_options.onChanged) _options.onChanged(text);
  });
  _field->setOnSubmitted([this](const QString& text) {
    close();
    if (_options.onSubmitted) _options.onSubmitted(text);
  });
  _field->setOnTapOutside([this](QMouseEvent* event) {
    // Taps in the panel count as inside the field.
    if (_panel->isVisible() && _panel->rect().contains(_panel->mapFromGlobal(event->globalPosition().toPoint())))
      return;
    close();
  });
  if (QLineEdit* line = _field->lineEdit()) line->installEventFilter(this);
  column->addWidget(_field);

  auto* frame = new PanelFrame;
  auto* frameColumn = new QVBoxLayout(frame);
  frameColumn->setContentsMargins(0, 0, 0, 0);
  _panel = new QScrollArea;
  _panel->setObjectName(QStringLiteral("contact-suggestions"));
  _panel->setAccessibleName(QStringLiteral("Sugerencias de contactos"));
  _panel->setFrameShape(QFrame::NoFrame);
  _panel->setWidgetResizable(true);
  _panel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _panel->setVerticalScrollBar(new DvScrollBar(Qt::Vertical));
  _panel->viewport()->setAutoFillBackground(false);
  _rows = new QWidget;
  _rows->setAutoFillBackground(false);
  auto* rows = new QVBoxLayout(_rows);
  const int pad = DvTokens::ipx(this, kPanelPadding);
  rows->setContentsMargins(pad, pad, pad, pad);
  rows->setSpacing(0);
  _panel->setWidget(_rows);
  // setWidget turns the content's own background on.
  _rows->setAutoFillBackground(false);
  frameColumn->addWidget(_panel);
  column->addWidget(frame);
  frame->hide();
  setController(controller);
}

ContactAutocompleteField::~ContactAutocompleteField() {
  _debounceTimer.cancel();
  disconnect(_listening);
  if (_field && _field->lineEdit()) _field->lineEdit()->removeEventFilter(this);
}

void ContactAutocompleteField::setController(ContactTextController* controller) {
  disconnect(_listening);
  _controller = controller;
  _lastText = controller ? controller->text() : QString();
  _settingText = true;
  _field->setText(_lastText);
  _settingText = false;
  if (controller) _listening = connect(controller, &ContactTextController::changed, this, [this] { onText(); });
}

void ContactAutocompleteField::setFieldEnabled(bool enabled) {
  _options.enabled = enabled;
  _field->setEnabled(enabled);
  if (!enabled) close();
  rebuild();
  syncOpen();
}

QString ContactAutocompleteField::query() const { return _controller ? _controller->text().trimmed() : QString(); }

std::vector<ContactSuggestion> ContactAutocompleteField::visible() const {
  const QString q = query();
  if (q.isEmpty() || _fetchedQuery != q) return {};
  const auto n = std::min<std::size_t>(_suggestions.size(), std::max(0, _options.limit));
  return {_suggestions.begin(), _suggestions.begin() + static_cast<std::ptrdiff_t>(n)};
}

std::optional<QString> ContactAutocompleteField::useEmail() const {
  const QString q = query();
  if (!isValidContactEmail(q)) return std::nullopt;
  for (const ContactSuggestion& contact : visible())
    if (contact.email.compare(q, Qt::CaseInsensitive) == 0) return std::nullopt;
  return q;
}

int ContactAutocompleteField::count() const {
  return static_cast<int>(visible().size()) + (useEmail() ? 1 : 0);
}

bool ContactAutocompleteField::hasFocus_() const { return _field->hasFocusInside(); }

bool ContactAutocompleteField::open() const { return _options.enabled && hasFocus_() && !_dismissed && count() > 0; }

int ContactAutocompleteField::rowHeight() const { return DvTokens::hRow(this) + kRowExtra; }

int ContactAutocompleteField::panelMaxHeight() const {
  return std::min(kPanelMax, static_cast<int>(rowHeight() * kRowsShown + kRowsPad));
}

void ContactAutocompleteField::onText() {
  const QString text = _controller ? _controller->text() : QString();
  if (text == _lastText) return;
  _lastText = text;
  if (_field->text() != text) {
    _settingText = true;
    _field->setText(text);
    _settingText = false;
  }
  _debounceTimer.cancel();
  const std::uint64_t number = ++_sequence;
  _dismissed = false;
  _highlight = -1;
  const QString q = query();
  if (!q.isEmpty()) {
    _debounceTimer = _clock.callAfter(_options.debounceMs, [this, q, number] { startCaught(fetch(q, number), "contacts"); });
  } else {
    _suggestions.clear();
    _fetchedQuery.clear();
  }
  rebuild();
  syncOpen();
}

QCoro::Task<> ContactAutocompleteField::fetch(QString q, std::uint64_t number) {
  const std::weak_ptr<bool> alive = _alive;
  std::vector<ContactSuggestion> answer;
  try {
    if (_options.fetch) {
      auto asking = _options.fetch(q, _options.limit);
      answer = co_await std::move(asking);
    }
  } catch (...) {
    answer.clear();
  }
  if (alive.expired() || _sequence != number || query() != q) co_return;
  _suggestions = std::move(answer);
  _fetchedQuery = q;
  _highlight = -1;
  rebuild();
  syncOpen();
}

void ContactAutocompleteField::syncOpen() {
  const bool isOpen = open();
  _panel->parentWidget()->setVisible(isOpen);
  if (isOpen == _reportedOpen) return;
  _reportedOpen = isOpen;
  if (isOpen) {
    const QPointer<QWidget> frame = _panel->parentWidget();
    QTimer::singleShot(0, frame, [frame] {
      // Just enough scrolling that the panel's bottom edge shows.
      for (QWidget* up = frame->parentWidget(); up; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(up); area && area->widget() && area->widget()->isAncestorOf(frame)) {
          area->ensureWidgetVisible(frame, 0, 0);
          break;
        }
      }
    });
  }
  if (_options.onOpenChanged) _options.onOpenChanged(isOpen);
}

void ContactAutocompleteField::close() {
  if (_dismissed) return;
  _dismissed = true;
  _highlight = -1;
  rebuild();
  syncOpen();
}

void ContactAutocompleteField::pick(int index) {
  const auto shown = visible();
  if (index >= 0 && index < static_cast<int>(shown.size())) {
    select(shown[index]);
  } else if (const auto email = useEmail()) {
    select(ContactSuggestion{std::nullopt, QString(), *email, std::nullopt});
  }
}

void ContactAutocompleteField::select(const ContactSuggestion& contact) {
  _debounceTimer.cancel();
  ++_sequence;
  _lastText = contact.email;
  _settingText = true;
  _field->setText(contact.email);
  if (QLineEdit* line = _field->lineEdit()) line->setCursorPosition(static_cast<int>(contact.email.size()));
  _settingText = false;
  if (_controller) _controller->setText(contact.email);
  _suggestions.clear();
  _fetchedQuery.clear();
  _highlight = -1;
  _dismissed = true;
  rebuild();
  syncOpen();
  if (_options.onChanged) _options.onChanged(contact.email);
}

bool ContactAutocompleteField::onKey(QKeyEvent* event) {
  const int key = event->key();
  if (!open()) {
    if (key == Qt::Key_Down && _dismissed && count() > 0 && hasFocus_()) {
      _dismissed = false;
      _highlight = 0;
      rebuild();
      syncOpen();
      return true;
    }
    return false;
  }
  const int n = count();
  switch (key) {
    case Qt::Key_Down:
    case Qt::Key_Up: {
      const bool down = key == Qt::Key_Down;
      if (_highlight < 0)
        _highlight = down ? 0 : n - 1;
      else
        _highlight = std::clamp(_highlight + (down ? 1 : -1), 0, n - 1);
      rebuild();
      QTimer::singleShot(0, this, [this] { ensureVisible(); });
      return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (_highlight >= 0 && _highlight < n) {
        pick(_highlight);
        return true;
      }
      close();
      return false;
    case Qt::Key_Escape:
      close();
      return true;
    case Qt::Key_Tab:
      close();
      return false;
    default:
      return false;
  }
}

void ContactAutocompleteField::ensureVisible() {
  QScrollBar* bar = _panel->verticalScrollBar();
  if (!bar || _highlight < 0) return;
  const int h = DvTokens::ipx(this, rowHeight());
  const int pad = DvTokens::ipx(this, kPanelPadding);
  const int top = _highlight * h + pad;
  const int offset = bar->value();
  const int viewport = _panel->viewport()->height();
  if (top < offset)
    bar->setValue(std::max(0, top - pad));
  else if (top + h > offset + viewport)
    bar->setValue(std::min(bar->maximum(), top + h - viewport + pad));
}

void ContactAutocompleteField::rebuild() {
  // Rows are kept and refilled in place, hidden while unused: each keystroke
  // would otherwise make and destroy a widget per row. A closed panel hides
  // them all at once (syncOpen), so they are left as they are until it opens.
  if (!open()) return;
  std::size_t used = 0;
  auto* layout = static_cast<QVBoxLayout*>(_rows->layout());
  const auto shown = visible();
  const int h = DvTokens::ipx(this, rowHeight());
  const auto add = [&](DvMenuItem item, const QString& key, const QString& accessible) {
    const int index = static_cast<int>(used++);
    DvComboRow* row = nullptr;
    if (static_cast<std::size_t>(index) < _rowWidgets.size()) {
      row = _rowWidgets[static_cast<std::size_t>(index)];
      row->setItem(std::move(item));
    } else {
      // A row at a place always picks that place.
      row = new DvComboRow(std::move(item), [this, index] { pick(index); });
      layout->addWidget(row);
      _rowWidgets.push_back(row);
    }
    row->setObjectName(key);
    row->setFixedHeight(h);
    row->setHighlighted(index == _highlight);
    row->setSemanticLabel(accessible);
    row->show();
  };
  AvatarImageLoader& avatars = _options.avatars ? *_options.avatars : AvatarImageLoader::shared();
  for (const ContactSuggestion& contact : shown) {
    DvMenuItem item;
    item.id = contact.email;
    auto picture = std::make_shared<std::optional<QPixmap>>();
    if (contact.avatarUrl && AvatarImageLoader::fetchable(*contact.avatarUrl)) {
      const QPointer<QWidget> rows = _rows;
      avatars.request(*contact.avatarUrl, _rows, [picture, rows](const std::optional<QPixmap>& loaded) {
        *picture = loaded;
        if (rows) rows->update();
      });
    }
    const QPointer<QWidget> self = this;
    item.leading = [contact, picture, self](QPainter& painter, const QRectF& box, const DravelPalette& palette) {
      const double side = DvTokens::ipx(self, kAvatarSize);
      const QRectF circle(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
      paintContactAvatar(painter, circle, contact, *picture, palette, self);
    };
    QString accessible;
    if (!contact.name.isEmpty()) {
      item.label = contact.name;
      item.subtitle = contact.email;
      accessible = contact.name + QStringLiteral(", ") + contact.email;
    } else {
      item.label = contact.email;
      if (!contact.id) item.subtitle = QStringLiteral("Invitación pendiente");
      accessible = contact.email;
    }
    add(std::move(item), QStringLiteral("contact-suggestion-") + contact.email, accessible);
  }
  if (const auto email = useEmail()) {
    DvMenuItem item;
    item.id = *email;
    item.label = QStringLiteral("Usar \"") + *email + u'"';
    item.subtitle = QStringLiteral("Invitar a este correo");
    const QPointer<QWidget> self = this;
    item.leading = [self](QPainter& painter, const QRectF& box, const DravelPalette& palette) {
      const double side = DvTokens::ipx(self, kAvatarSize);
      const QRectF circle(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
      painter.save();
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(QPen(palette.border, 1));
      painter.setBrush(palette.surfaceAlt);
      painter.drawEllipse(circle);
      painter.restore();
      dvPaintIcon(painter, circle, kAtSign, DvTokens::ipx(self, 14), palette.textMuted);
    };
    add(std::move(item), QStringLiteral("contact-suggestion-use"), QStringLiteral("Usar el correo ") + *email);
  }
  for (std::size_t i = used; i < _rowWidgets.size(); ++i) {
    // Hidden, not destroyed: the row may be the one whose tap runs now.
    DvComboRow* row = _rowWidgets[i];
    if (row->isHidden() && row->objectName().isEmpty()) continue;
    row->hide();
    row->setObjectName(QString());
    row->setItem(DvMenuItem{});
  }
  const int pad = DvTokens::ipx(this, kPanelPadding);
  const int content = h * static_cast<int>(used) + 2 * pad;
  _panel->parentWidget()->setFixedHeight(std::min(content, DvTokens::ipx(this, panelMaxHeight())));
}

bool ContactAutocompleteField::eventFilter(QObject* watched, QEvent* event) {
  if (_field && watched == _field->lineEdit()) {
    if (event->type() == QEvent::KeyPress) {
      if (onKey(static_cast<QKeyEvent*>(event))) return true;
    } else if (event->type() == QEvent::FocusOut) {
      _dismissed = false;
      QTimer::singleShot(0, this, [this] {
        rebuild();
        syncOpen();
      });
    } else if (event->type() == QEvent::FocusIn) {
      QTimer::singleShot(0, this, [this] {
        rebuild();
        syncOpen();
      });
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace dravel
