#include "app/presentation/features/groups/entity_form.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "app/platform/serial_chain.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_combo_row.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_dialog.h"
#include "app/ui/overlays/dv_overlay.h"

namespace dravel {

namespace {

const QString kNoAccess = QStringLiteral("Acceso no disponible.");
const QString kSprintIntro = QStringLiteral(
    "Organiza una etapa del proyecto con un objetivo claro. Después podrás añadir tareas y elegir su icono.");
const QString kOtherFieldDialog =
    QStringLiteral("Hay un borrador de otro campo. Ábrelo para revisarlo antes de editar.");
const QString kOtherFieldInline = QStringLiteral("Revisa el borrador del otro campo antes de editar.");
const QString kSavingDraft = QStringLiteral("Guardando borrador…");
const QString kRetryRead = QStringLiteral("Reintentar lectura");
const QString kRetryReadDialog = QStringLiteral("Reintentar lectura del borrador");
const QString kRetrySave = QStringLiteral("Reintentar guardar borrador");
const QString kSaveFailed = QStringLiteral("No se pudo guardar el borrador local.");
const QString kReview = QStringLiteral("Revisar sincronización");
const QString kClose = QStringLiteral("Cerrar");
const QString kCancel = QStringLiteral("Cancelar");
const QString kSaving = QStringLiteral("Guardando…");
const QString kCreateSprint = QStringLiteral("Crear sprint");
const QString kCreate = QStringLiteral("Crear");
const QString kSaveChanges = QStringLiteral("Guardar cambios");

const QString kQuestionTitle = QStringLiteral("Cambios del formulario");
const QString kQuestionFailed =
    QStringLiteral("El borrador no se pudo guardar. Puedes continuar editando o descartarlo.");
const QString kQuestionKept = QStringLiteral("El borrador se conservará en este dispositivo.");
const QString kStay = QStringLiteral("Seguir editando");
const QString kKeep = QStringLiteral("Cerrar y conservar");
const QString kDiscard = QStringLiteral("Descartar");
constexpr int kQuestionWidth = 420;

constexpr double kPad = 20;
constexpr double kHeaderHeight = 52;
constexpr double kGap = 10;
constexpr double kInlineTitleSize = 18;
constexpr int kDescriptionLines = 8;
constexpr int kOtherLines = 2;
constexpr int kNarrowSprintWidth = 600;
constexpr int kDialogSideMargin = 20;
constexpr int kDialogEdgeMargin = 24;
// The body scrolls beyond this; the window clamps the dialog anyway.
constexpr int kBodyMaxHeight = 2000;

enum class Answer { stay, keep, discard };

QCoro::Task<Answer> askToClose(QWidget* context, bool saveFailed) {
  auto build = [saveFailed](DvCloser<int> closer) -> QWidget* {
    auto* text =
        new DvLabel(saveFailed ? kQuestionFailed : kQuestionKept, DvTextRole::body, DvColorRole::textMuted);
    text->setMaxLines(0);
    std::vector<QWidget*> actions;
    auto* stay = new DvButton(
        kStay, [closer] { closer.close(static_cast<int>(Answer::stay)); }, DvButtonVariant::secondary);
    stay->setObjectName(QStringLiteral("entity-form-question-stay"));
    actions.push_back(stay);
    if (!saveFailed) {
      auto* keep = new DvButton(
          kKeep, [closer] { closer.close(static_cast<int>(Answer::keep)); }, DvButtonVariant::ghost);
      keep->setObjectName(QStringLiteral("entity-form-question-keep"));
      actions.push_back(keep);
    }
    auto* discard = new DvButton(
        kDiscard, [closer] { closer.close(static_cast<int>(Answer::discard)); }, DvButtonVariant::dangerSoft);
    discard->setObjectName(QStringLiteral("entity-form-question-discard"));
    actions.push_back(discard);
    auto* dialog = new DvDialog(kQuestionTitle, text, std::move(actions));
    dialog->setObjectName(QStringLiteral("entity-form-question"));
    dialog->setTone(DvTone::violet);
    dialog->setDialogWidth(kQuestionWidth);
    return dialog;
  };
  auto asking = showDvDialog<int>(context, build);
  const std::optional<int> answer = co_await std::move(asking);
  co_return answer ? static_cast<Answer>(*answer) : Answer::stay;
}

DvLabel* line(QWidget* parent, const QString& key, const QString& text, DvColorRole color) {
  auto* label = new DvLabel(text, DvTextRole::small, color, parent);
  label->setObjectName(key);
  label->setMaxLines(0);
  return label;
}

DvButton* ghost(QWidget* parent, const QString& key, const QString& text, DvButton::Action onPressed) {
  auto* button = new DvButton(text, std::move(onPressed), DvButtonVariant::ghost, DvButtonSize::sm, parent);
  button->setObjectName(key);
  return button;
}

// A thin line across the dialog under its header.
class Rule final : public QWidget {
 public:
  using QWidget::QWidget;
  [[nodiscard]] QSize sizeHint() const override { return {1, 1}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), DravelPalette::of(this).border);
  }
};

}  // namespace

EntityForm::EntityForm(DravelController& controller, EntityFormConfig config, QWidget* parent)
    : QWidget(parent),
      _controller(controller),
      _config(std::move(config)),
      _base(_config.base.is_object() ? _config.base : Json::object()),
      _saveChain(std::make_shared<SerialChain>()),
      _scheduler(new SyncScheduler(this, [this] { sync(); })) {
  setObjectName(QStringLiteral("entity-form"));
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(_config.mode == EntityFormMode::dialog);
  setSizePolicy(policy);
  _build();
  connect(&_controller, &DravelController::changed, _scheduler, &SyncScheduler::schedule);
  sync();
  startCaught(_restore(), "entity form draft read");
}

EntityForm::~EntityForm() = default;

QString EntityForm::text() const { return _input->text(); }

bool EntityForm::_isNewSprint() const {
  return _config.kind == QLatin1String("sprint") && _config.id.startsWith(QLatin1String("create:"));
}

void EntityForm::_build() {
  auto* column = new QVBoxLayout(this);
  column->setSpacing(0);
  const bool inlineMode = _config.mode == EntityFormMode::inlineField;
  if (inlineMode) {
    column->setContentsMargins(0, 0, 0, 0);
    _buildInline(column);
    return;
  }
  if (_config.mode == EntityFormMode::dialog) {
    _header = new QWidget(this);
    _header->setObjectName(QStringLiteral("entity-form-header"));
    auto* row = new QHBoxLayout(_header);
    auto* title = new DvLabel(_config.title, DvTextRole::title, DvColorRole::text, _header);
    title->setObjectName(QStringLiteral("entity-form-title"));
    _closeButton = new DvIconButton(
        QStringLiteral("x"), [this] { requestClose(); }, kClose, _header);
    _closeButton->setObjectName(QStringLiteral("entity-form-close"));
    row->addWidget(title, 1);
    row->addWidget(_closeButton);
    column->addWidget(_header);
    _rule = new Rule(this);
    column->addWidget(_rule);
  }
  _content = new QWidget;
  auto* body = new QVBoxLayout(_content);
  if (_config.mode == EntityFormMode::card) {
    auto* heading = new DvLabel(_config.title, DvTextRole::title, DvColorRole::text, _content);
    heading->setObjectName(QStringLiteral("entity-form-title"));
    body->addWidget(heading);
  }
  _buildBody(body);
  auto* scroll = new DvBoundedScroll(_content, kBodyMaxHeight, this);
  _scroll = scroll;
  column->addWidget(scroll, 1);
  dvFollowEnvironment(this, [this, column, body, row = _header ? _header->layout() : nullptr] {
    const int pad = DvTokens::ipx(this, kPad);
    const int gap = DvTokens::ipx(this, kGap);
    column->setContentsMargins(0, 0, 0, 0);
    body->setContentsMargins(pad, _config.mode == EntityFormMode::card ? pad : gap + gap / 2, pad, pad);
    body->setSpacing(gap);
    if (row) {
      row->setContentsMargins(pad, 0, pad / 2, 0);
      _header->setFixedHeight(DvTokens::ipx(this, kHeaderHeight));
    }
  });
}

void EntityForm::_buildInline(QVBoxLayout* column) {
  _noAccess = line(this, QStringLiteral("entity-form-no-access"), kNoAccess, DvColorRole::textMuted);
  column->addWidget(_noAccess);
  _input = new DvTextField(this);
  _input->setObjectName(QStringLiteral("entity-form-field"));
  _input->setBare(true);
  _input->setAccessibleName(_config.field);
  const bool title = _config.field == QString::fromUtf8(kGroupTitleField);
  const bool description = _config.field == QString::fromUtf8(kGroupDescriptionField);
  _input->setLines(1, description ? kDescriptionLines : kOtherLines);
  _input->setTextStyle([title](const QWidget* w) {
    const QColor text = DravelPalette::of(w).text;
    return title ? DvText::make(text, 600, kInlineTitleSize) : DvText::body(text);
  });
  _input->setText(_config.initialValue);
  _input->setOnChanged([this](const QString& text) { _changed(text); });
  _input->setOnSubmitted([this](const QString&) { submit(); });
  _input->editor()->installEventFilter(this);
  column->addWidget(_input);
  auto* below = new QVBoxLayout;
  below->setSpacing(DvTokens::ipx(this, DvTokens::gapXs));
  _saving = line(this, QStringLiteral("entity-form-saving"), kSavingDraft, DvColorRole::textMuted);
  _otherField =
      line(this, QStringLiteral("entity-form-other-field"), kOtherFieldInline, DvColorRole::warning);
  _retryReadButton =
      ghost(this, QStringLiteral("entity-form-retry-read"), kRetryRead, [this] { _retryRead(); });
  _retrySaveButton =
      ghost(this, QStringLiteral("entity-form-retry-save"), kRetrySave, [this] { _changed(text()); });
  _error = line(this, QStringLiteral("entity-form-error"), QString(), DvColorRole::warning);
  _review = ghost(this, QStringLiteral("entity-form-review"), kReview, [this] {
    if (_config.onReviewSync) _config.onReviewSync();
  });
  _inlineClose = ghost(this, QStringLiteral("entity-form-inline-close"), kClose, [this] { closeInline(); });
  for (QWidget* w : std::initializer_list<QWidget*>{_saving, _otherField, _error}) below->addWidget(w);
  for (QWidget* w :
       std::initializer_list<QWidget*>{_retryReadButton, _retrySaveButton, _review, _inlineClose})
    below->addWidget(w, 0, Qt::AlignLeft);
  column->addLayout(below);
}

void EntityForm::_buildBody(QVBoxLayout* body) {
  QWidget* owner = _content;
  _noAccess = line(owner, QStringLiteral("entity-form-no-access"), kNoAccess, DvColorRole::textMuted);
  _noAccess->setRole(DvTextRole::body);
  body->addWidget(_noAccess);
  _intro = line(owner, QStringLiteral("entity-form-intro"), kSprintIntro, DvColorRole::textMuted);
  body->addWidget(_intro);
  _otherField =
      line(owner, QStringLiteral("entity-form-other-field"), kOtherFieldDialog, DvColorRole::warning);
  body->addWidget(_otherField);
  _label = new DvLabel(_config.field, DvTextRole::label, DvColorRole::textMuted, owner);
  _label->setObjectName(QStringLiteral("entity-form-label"));
  body->addWidget(_label);
  _input = new DvTextField(owner);
  _input->setObjectName(QStringLiteral("entity-form-field"));
  _input->setAccessibleName(_config.field);
  if (_config.initialValue.isEmpty()) _input->setHint(_config.field);
  const bool description = _config.field == QString::fromUtf8(kGroupDescriptionField);
  _input->setLines(1, description ? kDescriptionLines : kOtherLines);
  _input->setText(_config.initialValue);
  _input->setOnChanged([this](const QString& text) { _changed(text); });
  _input->setAutofocus(true);
  _input->editor()->installEventFilter(this);
  body->addWidget(_input);
  _retryReadButton =
      ghost(owner, QStringLiteral("entity-form-retry-read"), kRetryReadDialog, [this] { _retryRead(); });
  body->addWidget(_retryReadButton, 0, Qt::AlignLeft);
  _retrySaveButton =
      ghost(owner, QStringLiteral("entity-form-retry-save"), kRetrySave, [this] { _changed(text()); });
  body->addWidget(_retrySaveButton, 0, Qt::AlignLeft);
  _saveFailedLine = line(owner, QStringLiteral("entity-form-save-failed"), kSaveFailed, DvColorRole::danger);
  body->addWidget(_saveFailedLine);
  _error = line(owner, QStringLiteral("entity-form-error"), QString(), DvColorRole::warning);
  body->addWidget(_error);
  _review = ghost(owner, QStringLiteral("entity-form-review"), kReview, [this] {
    if (_config.onReviewSync) _config.onReviewSync();
  });
  body->addWidget(_review, 0, Qt::AlignLeft);

  _actions = new QWidget(owner);
  _actions->setObjectName(QStringLiteral("entity-form-actions"));
  auto* row = new QHBoxLayout(_actions);
  row->setContentsMargins(0, DvTokens::ipx(this, kGap / 2), 0, 0);
  row->setSpacing(DvTokens::ipx(this, DvTokens::gapMd));
  _primary = new DvButton(
      kSaveChanges, [this] { submit(); }, DvButtonVariant::primary, DvButtonSize::md, _actions);
  _primary->setObjectName(QStringLiteral("entity-form-submit"));
  const bool existingSprint = _config.kind == QLatin1String("sprint") && !_isNewSprint();
  if (existingSprint) {
    _primary->setExpand(true);
    _primary->setSize(DvButtonSize::lg);
    row->addWidget(_primary, 1);
  } else {
    _cancel = new DvButton(
        kCancel, [this] { requestClose(); }, DvButtonVariant::secondary, DvButtonSize::md, _actions);
    _cancel->setObjectName(QStringLiteral("entity-form-cancel"));
    row->addStretch(1);
    row->addWidget(_cancel);
    row->addWidget(_primary);
  }
  body->addWidget(_actions);
}

bool EntityForm::_access() const { return _controller._entityDraftAccess(_config.kind, _config.id); }

bool EntityForm::_textAccepted() const {
  return !text().trimmed().isEmpty() || _config.field == QString::fromUtf8(kGroupDescriptionField);
}

bool EntityForm::_fieldEnabled() const {
  const bool free = !_restoring && !_submitting && !_closing && !_otherFieldDraft && !_readFailed;
  if (_config.mode == EntityFormMode::inlineField) return free;
  return free && !_controller.guardedActionInFlight;
}

bool EntityForm::_submitEnabled() const {
  const DravelController& c = _controller;
  return !_restoring && !_submitting && !_closing && !_saveFailed && !_otherFieldDraft && !_readFailed &&
         _pendingSaves == 0 && !c.guardedActionInFlight && !c.offline && !c.refreshing &&
         c.uncertainActions().empty() && _textAccepted();
}

void EntityForm::sync() {
  const bool access = _access();
  const bool uncertain = !_controller.uncertainActions().empty();
  const QString error = _controller.error.value_or(QString());
  _noAccess->setVisible(!access);
  _input->setVisible(access);
  _input->setEnabled(_fieldEnabled());
  _error->setText(error);
  _error->setVisible(access && !error.isEmpty());
  _review->setVisible(access && uncertain && _config.onReviewSync);
  _otherField->setVisible(access && _otherFieldDraft);
  _retryReadButton->setVisible(access && _readFailed);

  if (_config.mode == EntityFormMode::inlineField) {
    _saving->setVisible(access && (_submitting || _pendingSaves > 0));
    _retrySaveButton->setVisible(access && !_readFailed && _saveFailed);
    _inlineClose->setVisible(!access || _otherFieldDraft || _readFailed || _saveFailed);
    updateGeometry();
    return;
  }
  if (_closeButton)
    _closeButton->setOnPressed(_submitting || _closing ? DvButton::Action() : [this] { requestClose(); });
  _intro->setVisible(access && _isNewSprint());
  _label->setVisible(access);
  _retrySaveButton->setVisible(access && _saveFailed);
  _saveFailedLine->setVisible(access && _saveFailed);
  if (_cancel)
    _cancel->setOnPressed(_submitting || _closing ? DvButton::Action() : [this] { requestClose(); });
  _primary->setVisible(access);
  _actions->setVisible(access || _cancel);
  QString label = kSaveChanges;
  if (_submitting) {
    label = kSaving;
  } else if (_isNewSprint()) {
    label = kCreateSprint;
  } else if (_config.id.startsWith(QLatin1String("create"))) {
    label = kCreate;
  }
  _primary->setLabel(label);
  _primary->setOnPressed(_submitEnabled() ? [this] { submit(); } : DvButton::Action());
  _content->updateGeometry();
  updateGeometry();
}

void EntityForm::_unsaved(bool unsaved) {
  if (_config.onUnsavedChanged) _config.onUnsavedChanged(unsaved);
}

void EntityForm::_afterFrame(std::function<void()> fn) {
  update();
  QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

void EntityForm::_retryRead() {
  _restoring = true;
  sync();
  startCaught(_restore(), "entity form draft read");
}

QCoro::Task<> EntityForm::_restore() {
  QPointer<EntityForm> self(this);
  DravelController& controller = _controller;
  auto reading = controller.getEntityFormDraft(_config.kind, _config.id);
  const std::optional<Json> draft = co_await std::move(reading);
  if (!self) co_return;
  _readFailed = controller.entityDraftError.has_value();
  if (draft) {
    const Json* fields = json::find(*draft, "fields");
    if (fields && fields->is_object()) {
      const Json* name = json::find(*fields, "field");
      const Json* value = json::find(*fields, "value");
      const QString own = _config.field;
      if (name && name->is_string() && json::toQString(name->get_ref<const std::string&>()) != own) {
        _otherFieldDraft = true;
      } else if (name && name->is_string() && value && value->is_string()) {
        const QString restored = json::toQString(value->get_ref<const std::string&>());
        _input->setText(restored);
        const Json* base = json::find(*draft, "base");
        if (base && base->is_object()) _base = *base;
        _dirty = restored != _config.initialValue;
      }
    }
  }
  _restoring = false;
  _unsaved(_readFailed);
  if (_config.mode == EntityFormMode::inlineField && !_readFailed && !_otherFieldDraft) {
    _afterFrame([this] {
      if (QWidget* editor = _input->editor()) editor->setFocus(Qt::OtherFocusReason);
    });
  }
  sync();
}

void EntityForm::_changed(const QString& text) {
  _dirty = text != _config.initialValue;
  ++_pendingSaves;
  _saveFailed = false;
  _unsaved(true);
  sync();
  startCaught(_writeDraft(text, _base), "entity form draft write");
}

QCoro::Task<> EntityForm::_writeDraft(QString text, Json base) {
  QPointer<EntityForm> self(this);
  // The chain and the controller outlive the form; the write finishes either way.
  std::shared_ptr<SerialChain> chain = _saveChain;
  DravelController& controller = _controller;
  const QString kind = _config.kind;
  const QString id = _config.id;
  const Json fields = {{"field", json::toStd(_config.field)}, {"value", json::toStd(text)}};
  bool saved = false;
  {
    auto turn = co_await chain->turn();
    try {
      auto saving = controller.saveEntityFormDraft(kind, id, fields, base);
      saved = co_await std::move(saving);
    } catch (...) {
      saved = false;
    }
  }
  if (!self) co_return;
  --_pendingSaves;
  _saveFailed = !saved;
  if (_pendingSaves > 0) {
    _unsaved(true);
  } else {
    _unsaved(_access() && (_saveFailed || _readFailed));
  }
  sync();
}

QCoro::Task<> EntityForm::_waitForSaves() {
  std::shared_ptr<SerialChain> chain = _saveChain;
  auto turn = co_await chain->turn();
}

void EntityForm::submit() { startCaught(_submit(), "entity form submit"); }

void EntityForm::requestClose() { startCaught(_close(), "entity form close"); }

void EntityForm::closeInline() { startCaught(_closeInline(), "inline entity form close"); }

QCoro::Task<> EntityForm::_submit() {
  if (_submitting || _restoring || _closing) co_return;
  if (_config.mode == EntityFormMode::inlineField && !_dirty) {
    closeInline();
    co_return;
  }
  QPointer<EntityForm> self(this);
  _submitting = true;
  _unsaved(true);
  sync();
  auto waiting = _waitForSaves();
  co_await std::move(waiting);
  if (!self) co_return;
  const DravelController& c = _controller;
  const bool allowed = !_saveFailed && !_otherFieldDraft && !_readFailed && !c.offline &&
                       c.uncertainActions().empty() && _textAccepted();
  if (!allowed) {
    _submitting = false;
    _unsaved(_saveFailed || _readFailed);
    sync();
    co_return;
  }
  bool done = false;
  if (_config.onSubmit) {
    try {
      auto writing = _config.onSubmit(text().trimmed(), _base);
      done = co_await std::move(writing);
    } catch (...) {
      done = false;
    }
  }
  if (!self) co_return;
  _submitting = false;
  _unsaved(false);
  sync();
  if (done) {
    _finish();
  } else if (_config.mode == EntityFormMode::inlineField && _access()) {
    _afterFrame([this] {
      if (QWidget* editor = _input->editor()) editor->setFocus(Qt::OtherFocusReason);
    });
  }
}

void EntityForm::_finish() {
  if (_config.mode == EntityFormMode::dialog) {
    _closed = true;
    _afterFrame([this] {
      if (_closeDialog) _closeDialog();
    });
    return;
  }
  if (_config.onClose) _config.onClose();
}

QCoro::Task<> EntityForm::_close() {
  if (_submitting || _restoring || _closing) co_return;
  QPointer<EntityForm> self(this);
  _closing = true;
  sync();
  auto waiting = _waitForSaves();
  co_await std::move(waiting);
  if (!self) co_return;
  const bool access = _access();
  if (access && (_dirty || _saveFailed)) {
    auto asking = askToClose(this, _saveFailed);
    const Answer answer = co_await std::move(asking);
    if (!self) co_return;
    if (answer == Answer::stay) {
      _closing = false;
      sync();
      co_return;
    }
    if (answer == Answer::discard) {
      bool discarded = false;
      try {
        auto discarding = _controller.discardEntityFormDraft(_config.kind, _config.id);
        discarded = co_await std::move(discarding);
      } catch (...) {
        discarded = false;
      }
      if (!self) co_return;
      if (!discarded) {
        _closing = false;
        sync();
        co_return;
      }
    }
  }
  _unsaved(false);
  _finish();
}

QCoro::Task<> EntityForm::_closeInline() {
  if (_submitting || _restoring || _closing) co_return;
  QPointer<EntityForm> self(this);
  _closing = true;
  sync();
  auto waiting = _waitForSaves();
  co_await std::move(waiting);
  if (!self) co_return;
  if ((_saveFailed || _readFailed) && _access()) {
    _closing = false;
    sync();
    co_return;
  }
  _unsaved(false);
  if (_config.onClose) _config.onClose();
}

bool EntityForm::eventFilter(QObject* watched, QEvent* event) {
  if (!_input || watched != _input->editor()) return QWidget::eventFilter(watched, event);
  const bool inlineMode = _config.mode == EntityFormMode::inlineField;
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (inlineMode && key->key() == Qt::Key_Escape) {
      if (!key->isAutoRepeat()) closeInline();
      return true;
    }
    // A name or title is one paragraph: Enter is the field's done action.
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter && !(key->modifiers() & Qt::ShiftModifier) &&
        _config.field != QString::fromUtf8(kGroupDescriptionField)) {
      if (!key->isAutoRepeat() && (inlineMode || _submitEnabled())) submit();
      return true;
    }
  }
  if (inlineMode && event->type() == QEvent::FocusOut && _dirty && !_closing && !_submitting && !_restoring &&
      !_controller.offline && _controller.uncertainActions().empty()) {
    submit();
  }
  return QWidget::eventFilter(watched, event);
}

QSize EntityForm::sizeHint() const {
  if (_config.mode == EntityFormMode::inlineField) return QWidget::sizeHint();
  const int w = _config.mode == EntityFormMode::dialog ? DvTokens::ipx(this, kDialogMaxWidth)
                                                       : QWidget::sizeHint().width();
  return {w, heightForWidth(w)};
}

// A dialog's route asks its height for the width it gets; in a host's
// layout a card or an inline field takes the height it hints.
bool EntityForm::hasHeightForWidth() const { return _config.mode == EntityFormMode::dialog; }

int EntityForm::heightForWidth(int width) const {
  if (_config.mode == EntityFormMode::inlineField) return dvLayoutHeightForWidth(layout(), width);
  int h = _content ? dvLayoutHeightForWidth(_content->layout(), width) : 0;
  if (_header) h += _header->height() > 0 ? _header->height() : DvTokens::ipx(this, kHeaderHeight);
  if (_rule) h += 1;
  return h;
}

void EntityForm::paintEvent(QPaintEvent*) {
  if (_config.mode == EntityFormMode::inlineField) return;
  QPainter p(this);
  const DravelPalette& pal = DravelPalette::of(this);
  const bool bottom = property("dv-bottom-edge").toBool();
  const double radius = DvTokens::px(this, DvTokens::rLg);
  dvFillRounded(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, bottom ? radius : -0.5), radius, pal.surface,
                pal.border);
}

QCoro::Task<> showEntityFormDialog(QWidget* context, DravelController& controller, EntityFormConfig config,
                                   EntityFormDialogOptions options) {
  config.mode = EntityFormMode::dialog;
  const bool bottom =
      options.bottomWhenNarrow && DvEnvironment::of(context).logicalWidth() < kNarrowSprintWidth;
  auto form = std::make_shared<QPointer<EntityForm>>();
  DvRouteOptions route;
  route.dismissible = false;
  route.blurBackdrop = options.blurBackdrop;
  route.blurRadius = options.blurRadius;
  route.placement = bottom ? DvRoutePlacement::bottom : DvRoutePlacement::centered;
  route.margin = bottom ? 0 : DvTokens::ipx(context, kDialogSideMargin);
  route.marginY = bottom ? 0 : DvTokens::ipx(context, kDialogEdgeMargin);
  route.onDismissRequest = [form] {
    if (*form) (*form)->requestClose();
  };
  auto build = [&](DvCloser<bool> closer) -> QWidget* {
    auto* made = new EntityForm(controller, std::move(config));
    if (!options.key.isEmpty()) made->setObjectName(options.key);
    made->setProperty("dv-bottom-edge", bottom);
    made->setDialogCloser([closer] { closer.close(true); });
    *form = made;
    return made;
  };
  auto showing = showDvRoute<bool>(context, build, route);
  co_await std::move(showing);
}

}  // namespace dravel
