#include "app/presentation/features/settings/sync/sync_review_cards.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVBoxLayout>

#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/tasks/task_schedule_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_plain_text_box.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

namespace {

constexpr int kGap = 8;
constexpr int kDotGap = 8;
constexpr int kCardPad = 16;
constexpr int kSchedulePrefix = 9;  // "schedule:"
const QString kRefreshIcon = QStringLiteral("rotate-cw");

// A round dot of a colour; an invalid colour paints the faint text colour.
class SyncDot final : public QWidget {
 public:
  SyncDot(int size, QColor colour, QWidget* parent = nullptr)
      : QWidget(parent), _size(size), _colour(colour) {
    setFixedSize(DvTokens::ipx(this, size), DvTokens::ipx(this, size));
    dvFollowEnvironment(this,
                        [this] { setFixedSize(DvTokens::ipx(this, _size), DvTokens::ipx(this, _size)); });
  }
  [[nodiscard]] QColor colour() const { return _colour; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(_colour.isValid() ? _colour : DravelPalette::of(this).textFaint);
    p.drawEllipse(QRectF(rect()));
  }

 private:
  int _size;
  QColor _colour;
};

DvLabel* labelFor(const SyncCardLine& line) {
  auto* label = new DvLabel(line.text);
  label->setMaxLines(0);
  switch (line.style) {
    case SyncLineStyle::heading:
      label->setRole(DvTextRole::body);
      label->setWeight(QFont::DemiBold);
      break;
    case SyncLineStyle::body:
      break;
    case SyncLineStyle::small:
      label->setRole(DvTextRole::small);
      label->setColorRole(DvColorRole::textMuted);
      break;
    case SyncLineStyle::muted:
      label->setColorRole(DvColorRole::textMuted);
      break;
    case SyncLineStyle::warning:
      label->setRole(DvTextRole::small);
      label->setColorRole(DvColorRole::warning);
      break;
  }
  return label;
}

DvButtonVariant variantOf(const SyncCardButton& b) {
  if (b.primary) return DvButtonVariant::primary;
  return b.ghost ? DvButtonVariant::ghost : DvButtonVariant::secondary;
}

bool sameShape(const SyncCardModel& a, const SyncCardModel& b) {
  if (a.name.isEmpty() != b.name.isEmpty() || a.lines.size() != b.lines.size() ||
      a.footer.size() != b.footer.size() || a.buttons.size() != b.buttons.size())
    return false;
  for (std::size_t i = 0; i < a.lines.size(); ++i) {
    if (a.lines[i].dotSize != b.lines[i].dotSize || a.lines[i].dot != b.lines[i].dot ||
        a.lines[i].key != b.lines[i].key || a.lines[i].style != b.lines[i].style)
      return false;
  }
  for (std::size_t i = 0; i < a.buttons.size(); ++i) {
    if (a.buttons[i].small != b.buttons[i].small || a.buttons[i].refreshIcon != b.buttons[i].refreshIcon ||
        a.buttons[i].key != b.buttons[i].key)
      return false;
  }
  return true;
}

// Buttons left to right, wrapping on narrow cards.
SettingsWrap* buttonRow(const std::vector<DvButton*>& buttons) {
  auto* row = new SettingsWrap(kGap);
  for (DvButton* b : buttons) row->add(b);
  return row;
}

}  // namespace

// ---- SyncCardView ----

SyncCardView::SyncCardView(OnAction onAction, QWidget* parent)
    : SettingsSurface(parent), _onAction(std::move(onAction)) {}

DvButton* SyncCardView::button(const QString& label) const {
  for (DvButton* b : _buttons)
    if (b->label() == label) return b;
  return nullptr;
}

void SyncCardView::setModel(const SyncCardModel& model) {
  if (_built && model == _model) return;
  const bool inPlace = _built && sameShape(model, _model);
  _model = model;
  if (inPlace) {
    apply();
  } else {
    rebuild();
  }
}

void SyncCardView::rebuild() {
  QLayoutItem* item;
  while ((item = column()->takeAt(0)) != nullptr) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  _lines.clear();
  _footer.clear();
  _buttons.clear();
  _name = nullptr;

  SyncCardLine heading;
  heading.style = SyncLineStyle::heading;
  _heading = labelFor(heading);
  add(_heading);
  if (!_model.name.isEmpty()) {
    _name = new DvLabel(QString());
    _name->setMaxLines(0);
    add(_name);
  }
  const auto addLines = [this](const std::vector<SyncCardLine>& lines, std::vector<DvLabel*>& labels) {
    for (const SyncCardLine& line : lines) {
      DvLabel* label = labelFor(line);
      labels.push_back(label);
      if (line.dotSize <= 0) {
        if (!line.key.isEmpty()) label->setObjectName(line.key);
        add(label);
        continue;
      }
      auto* row = new QWidget;
      auto* across = new QHBoxLayout(row);
      across->setContentsMargins(0, 0, 0, 0);
      across->setSpacing(DvTokens::ipx(this, kDotGap));
      auto* dot = new SyncDot(line.dotSize, line.dot);
      across->addWidget(dot, 0, Qt::AlignVCenter);
      across->addWidget(label, 1);
      (line.keyOnDot ? static_cast<QWidget*>(dot) : row)->setObjectName(line.key);
      add(row);
    }
  };
  addLines(_model.lines, _lines);
  if (!_model.buttons.empty()) {
    for (const SyncCardButton& spec : _model.buttons) {
      auto* b =
          new DvButton(spec.label, {}, variantOf(spec), spec.small ? DvButtonSize::sm : DvButtonSize::md);
      if (spec.refreshIcon) b->setIcon(kRefreshIcon);
      if (!spec.key.isEmpty()) b->setObjectName(spec.key);
      _buttons.push_back(b);
    }
    add(buttonRow(_buttons));
  }
  addLines(_model.footer, _footer);
  _built = true;
  apply();
}

void SyncCardView::apply() {
  _heading->setText(_model.heading);
  if (_name) _name->setText(_model.name);
  for (std::size_t i = 0; i < _lines.size(); ++i) _lines[i]->setText(_model.lines[i].text);
  for (std::size_t i = 0; i < _footer.size(); ++i) _footer[i]->setText(_model.footer[i].text);
  for (std::size_t i = 0; i < _buttons.size(); ++i) {
    const SyncCardButton& spec = _model.buttons[i];
    DvButton* b = _buttons[i];
    b->setLabel(spec.label);
    b->setVariant(variantOf(spec));
    const SyncCardAction action = spec.action;
    b->setOnPressed(spec.enabled ? DvPressable::Action([this, action] {
      if (_onAction) _onAction(action);
    })
                                 : DvPressable::Action());
  }
}

// ---- Schedule fields ----

QString scheduleFieldText(const Json& map, const char* key) {
  const Json* value = map.is_object() ? json::find(map, key) : nullptr;
  if (!value || value->is_null()) return QStringLiteral("Sin especificar");
  if (value->is_string()) {
    const QString text = json::toQString(value->get<std::string>());
    if (text.isEmpty()) return QStringLiteral("Sin especificar");
    if (qstrcmp(key, "dueDate") == 0 && text.size() >= 10) return text.left(10);
    return text;
  }
  return json::toQString(value->dump());
}

// ---- SyncConflictCard ----

SyncConflictCard::SyncConflictCard(DravelController& controller, QString operationId, QWidget* parent)
    : QWidget(parent), _controller(controller), _operationId(std::move(operationId)) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  auto* column = new QVBoxLayout(this);
  const auto metrics = [this, column] {
    const int pad = DvTokens::ipx(this, kCardPad);
    column->setContentsMargins(pad, pad, pad, pad);
  };
  metrics();
  dvFollowEnvironment(this, metrics);
  render();
}

DvButton* SyncConflictCard::button(const QString& label) const {
  for (DvButton* b : findChildren<DvButton*>())
    if (b->label() == label && !b->isHidden()) return b;
  return nullptr;
}

Json SyncConflictCard::comparison(const QString& which) const {
  return _comparison ? side(*_comparison, which) : Json();
}

Json SyncConflictCard::side(const ConflictView& view, const QString& which) {
  if (which != QLatin1String("remote")) return view.draft;
  if (!view.draft.is_object() || !view.remote.is_object()) return view.remote;
  Json out = Json::object();
  for (auto it = view.draft.begin(); it != view.draft.end(); ++it) {
    const auto found = view.remote.find(it.key());
    out[it.key()] = found == view.remote.end() ? Json() : *found;
  }
  return out;
}

QString SyncConflictCard::show(const Json& value) {
  if (value.is_string()) return json::toQString(value.get<std::string>());
  return json::toQString(value.dump(2));
}

QCoro::Task<> SyncConflictCard::inspect() {
  const std::weak_ptr<bool> alive = _alive;
  _loading = true;
  _error.reset();
  render();
  std::optional<ConflictView> view;
  try {
    auto reading = _controller.conflictViewFor(_operationId);
    view = co_await std::move(reading);
  } catch (...) {
    // The controller's own message is not shown: it may name what the user may not see.
  }
  if (alive.expired()) co_return;
  _comparison = std::move(view);
  if (!_comparison) _error = kLoadFailed;
  _loading = false;
  render();
}

QCoro::Task<> SyncConflictCard::resolve(QString decision) {
  if (!_comparison || _comparison->version.is_null()) co_return;
  const std::weak_ptr<bool> alive = _alive;
  DravelController& controller = _controller;
  const Json version = _comparison->version;
  _loading = true;
  render();
  bool done = false;
  try {
    auto resolving = controller.resolveConflict(_operationId, version, decision);
    done = co_await std::move(resolving);
  } catch (...) {
  }
  if (alive.expired()) co_return;
  _loading = false;
  if (!done) {
    _comparison.reset();
    _error = controller.error && !controller.error->isEmpty() ? *controller.error : kResolveFailed;
  }
  render();
}

void SyncConflictCard::render() {
  if (_body) {
    layout()->removeWidget(_body);
    _body->hide();
    _body->deleteLater();
  }
  _body = new QWidget;
  auto* column = new QVBoxLayout(_body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(DvTokens::ipx(this, kGap));
  auto* title = new DvLabel(QStringLiteral("Cambios por revisar"));
  title->setWeight(QFont::DemiBold);
  column->addWidget(title);
  auto* lead = new DvLabel(QStringLiteral("La versión del servidor cambió mientras editabas."),
                           DvTextRole::small, DvColorRole::textMuted);
  lead->setMaxLines(0);
  column->addWidget(lead);
  if (_error) {
    auto* error = new DvLabel(*_error, DvTextRole::small, DvColorRole::danger);
    error->setObjectName(QStringLiteral("conflict-error"));
    error->setMaxLines(0);
    column->addWidget(error);
  }
  const std::weak_ptr<bool> alive = _alive;
  if (!_comparison) {
    auto* compare =
        new DvButton(_loading ? QStringLiteral("Cargando…") : QStringLiteral("Comparar versiones"), {},
                     DvButtonVariant::secondary);
    compare->setIcon(QStringLiteral("columns-3"));
    if (!_loading) compare->setOnPressed([this] { startCaught(inspect(), "conflict comparison"); });
    column->addWidget(buttonRow({compare}));
  } else {
    auto* versionLine =
        new DvLabel(QStringLiteral("Versión del servidor · revisión ") + show(_comparison->version),
                    DvTextRole::small, DvColorRole::textMuted);
    versionLine->setMaxLines(0);
    column->addWidget(versionLine);
    auto* remote = new DvPlainTextBox(show(comparison(QStringLiteral("remote"))));
    remote->setObjectName(QStringLiteral("conflict-remote"));
    column->addWidget(remote);
    auto* draftTitle = new DvLabel(QStringLiteral("Borrador guardado en este dispositivo"), DvTextRole::small,
                                   DvColorRole::textMuted);
    column->addWidget(draftTitle);
    const QString draftText = show(comparison(QStringLiteral("draft")));
    auto* draft = new DvPlainTextBox(draftText);
    draft->setObjectName(QStringLiteral("conflict-draft"));
    column->addWidget(draft);
    auto* copy = new DvButton(QStringLiteral("Copiar borrador"), {}, DvButtonVariant::secondary);
    copy->setIcon(QStringLiteral("copy"));
    auto* reload = new DvButton(QStringLiteral("Recargar remoto"), {}, DvButtonVariant::secondary);
    auto* reapply = new DvButton(QStringLiteral("Reaplicar borrador"), {}, DvButtonVariant::primary);
    if (!_loading) {
      copy->setOnPressed([draftText] { QGuiApplication::clipboard()->setText(draftText); });
      reload->setOnPressed([this] { startCaught(resolve(QStringLiteral("reload")), "conflict reload"); });
      reapply->setOnPressed([this] { startCaught(resolve(QStringLiteral("reapply")), "conflict reapply"); });
    }
    column->addWidget(buttonRow({copy, reload, reapply}));
  }
  static_cast<QVBoxLayout*>(layout())->addWidget(_body);
  updateGeometry();
}

void SyncConflictCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const DravelPalette& pal = DravelPalette::of(this);
  dvFillRounded(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), DvTokens::px(this, DvTokens::rLg),
                pal.surface, pal.border);
}

// ---- SyncScheduleReview ----

SyncScheduleReview::SyncScheduleReview(DravelController& controller, PendingOperation operation,
                                       QWidget* parent)
    : QWidget(parent),
      _controller(controller),
      _operation(std::move(operation)),
      _schedule(new TaskScheduleController(controller, _operation.resourceId.mid(kSchedulePrefix), this)),
      _view(new SyncCardView([this](SyncCardAction action) { act(action); })),
      _scheduler(new SyncScheduler(this, [this] { sync(); })) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(_view);
  connect(_schedule, &TaskScheduleController::changed, _scheduler, &SyncScheduler::schedule);
  sync();
}

SyncScheduleReview::~SyncScheduleReview() { _schedule->dispose(); }

void SyncScheduleReview::setOperation(PendingOperation operation) {
  _operation = std::move(operation);
  sync();
}

SyncCardModel SyncScheduleReview::model() const {
  SyncCardModel m;
  m.kind = SyncCardKind::schedule;
  m.heading = QStringLiteral("Horario por revisar");
  const bool editable = _schedule->canEdit();
  if (editable && _schedule->task()) m.name = _schedule->task()->title;
  const auto fields = [&m](const Json& map) {
    static const std::pair<const char*, QString> labels[] = {
        {"dueDate", QStringLiteral("Fecha: ")},
        {"dueTime", QStringLiteral("Hora: ")},
        {"dueTimeZone", QStringLiteral("Zona: ")},
        {"calendarDurationMinutes", QStringLiteral("Duración (minutos): ")},
    };
    for (const auto& [key, label] : labels) m.lines.push_back(syncLine(label + scheduleFieldText(map, key)));
  };
  const auto add = [&m](QString text, SyncLineStyle style) {
    m.lines.push_back(syncLine(std::move(text), style));
  };
  add(QStringLiteral("Horario solicitado"), SyncLineStyle::muted);
  fields(_operation.patch);
  const std::optional<Json>& current = _schedule->serverReview();
  if (!editable) {
    add(QStringLiteral(
            "Tu intención sigue guardada en este dispositivo. La tarea no está disponible para revisión."),
        SyncLineStyle::body);
  } else if (!current) {
    add(QStringLiteral("Actualiza la tarea para comparar el horario antes de decidir."), SyncLineStyle::body);
  } else {
    add(QStringLiteral("Horario actual"), SyncLineStyle::muted);
    fields(*current);
    add(QStringLiteral(
            "La coincidencia ayuda a revisar el resultado. Confirma tu decisión para cerrar la revisión."),
        SyncLineStyle::small);
  }
  if (_schedule->error()) add(*_schedule->error(), SyncLineStyle::muted);
  const auto button = [&m](QString label, SyncCardAction action, bool primary, bool icon, bool enabled) {
    m.buttons.push_back(syncButton(std::move(label), action, primary, icon, enabled));
  };
  if (!editable) {
    button(QStringLiteral("Archivar revisión"), SyncCardAction::archiveSchedule, false, false,
           !_schedule->saving());
  } else if (!current) {
    button(QStringLiteral("Actualizar horario"), SyncCardAction::loadSchedule, false, true,
           !_schedule->loading());
  } else if (json::stringIfString(*current, "updatedAt")) {
    button(QStringLiteral("Usar horario actual"), SyncCardAction::keepCurrentSchedule, false, false,
           !_schedule->saving());
    button(QStringLiteral("Aplicar mi programación"), SyncCardAction::reapplySchedule, true, false,
           !_schedule->saving());
  }
  return m;
}

void SyncScheduleReview::sync() { _view->setModel(model()); }

QCoro::Task<> SyncScheduleReview::loadAndReview() {
  QPointer<TaskScheduleController> schedule = _schedule;
  auto loading = schedule->load();
  const bool loaded = co_await std::move(loading);
  if (!loaded || !schedule) co_return;
  auto reviewing = schedule->review();
  co_await std::move(reviewing);
}

void SyncScheduleReview::act(SyncCardAction action) {
  const std::optional<Json>& current = _schedule->serverReview();
  const QString updatedAt =
      current ? json::stringIfString(*current, "updatedAt").value_or(QString()) : QString();
  switch (action) {
    case SyncCardAction::archiveSchedule:
      startSettingsSave(_schedule->archiveReview(), "schedule review archive");
      break;
    case SyncCardAction::loadSchedule:
      startCaught(loadAndReview(), "schedule review load");
      break;
    case SyncCardAction::keepCurrentSchedule:
      startSettingsSave(_schedule->resolve(updatedAt, QStringLiteral("reload")), "schedule review reload");
      break;
    case SyncCardAction::reapplySchedule:
      startSettingsSave(_schedule->resolve(updatedAt, QStringLiteral("reapply")), "schedule review reapply");
      break;
    default:
      break;
  }
}

}  // namespace dravel
