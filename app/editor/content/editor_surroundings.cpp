#include "app/editor/content/editor_surroundings.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/editor/session/editor_session.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_plain_text_box.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_dialog.h"
#include "app/ui/overlays/dv_toast.h"

namespace dravel {

namespace {

constexpr int kTextPad = 8;
constexpr int kConflictGap = 16;
// Long versions scroll inside their box, so the dialog fits the window.
constexpr int kConflictTextMax = 240;
constexpr int kNoticeGap = 8;
constexpr int kCaptionGap = 4;
constexpr int kPanelGap = 8;
constexpr int kPanelPad = 12;

void copyText(const QString& text) {
  if (auto* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
}

DvButton* copyButton(const QString& label, std::function<QString()> text, DvButtonSize size) {
  auto* button = new DvButton(
      label, [text = std::move(text)] { copyText(text()); }, DvButtonVariant::ghost, size);
  button->setIcon(QStringLiteral("copy"));
  return button;
}

}  // namespace

// ---- EditorCloseGuard ----

EditorCloseGuard::EditorCloseGuard(QWidget* child, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("editor-close-guard"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(child);
}

EditorCloseGuard::~EditorCloseGuard() { detach(); }

void EditorCloseGuard::setSession(EditorSession* session) { _session = session; }

bool EditorCloseGuard::allows() const { return !_session || !_session->hasUnpersisted(); }

void EditorCloseGuard::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  attach();
}

void EditorCloseGuard::attach() {
  DvRoute* holder = DvOverlayStack::routeOf(this);
  if (holder == _route && (holder == nullptr || _check != 0)) return;
  detach();
  _route = holder;
  if (!holder) return;
  QPointer<EditorCloseGuard> self(this);
  _check = holder->addPopCheck(DvPopCheck{[self] { return !self || self->allows(); },
                                          [self] {
                                            if (self) self->refused();
                                          }});
}

void EditorCloseGuard::detach() {
  if (_route && _check != 0) _route->removePopCheck(_check);
  _route = nullptr;
  _check = 0;
}

void EditorCloseGuard::refused() {
  if (!_session || !_session->hasUnpersisted()) return;
  if (_session->hostDirty()) {
    if (!_flushing) startCaught(flushThenClose(), "editor close guard flush");
    return;
  }
  DvToast::show(this, kEditorCloseRefused, {.tone = DvTone::warning});
}

QCoro::Task<> EditorCloseGuard::flushThenClose() {
  QPointer<EditorCloseGuard> self(this);
  QPointer<DvRoute> route = _route;
  QPointer<EditorSession> session = _session;
  _flushing = true;
  const bool stored = session ? co_await session->flush() : true;
  if (!self) co_return;
  _flushing = false;
  if (!stored) {
    DvToast::show(this, kEditorCloseRefused, {.tone = DvTone::warning});
    co_return;
  }
  // After this turn, when the editor has caught up with the stored state.
  QTimer::singleShot(0, this, [self, route] {
    if (self && route && !route->closed()) route->requestPop();
  });
}

// ---- EditorConflictDialog ----

EditorConflictDialog::EditorConflictDialog(DravelController& controller, EditorSession* session, QString kind,
                                           QString serverContent, QString draftContent,
                                           DvCloser<QString> closer, QWidget* parent)
    : QWidget(parent),
      _controller(&controller),
      _session(session),
      _kind(std::move(kind)),
      _server(std::move(serverContent)),
      _draft(std::move(draftContent)),
      _closer(std::move(closer)) {
  setObjectName(QStringLiteral("editor-conflict-dialog"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  connect(&controller, &DravelController::changed, this, &EditorConflictDialog::sync);
  if (session) connect(session, &EditorSession::changed, this, &EditorConflictDialog::sync);
  sync();
}

QSize EditorConflictDialog::sizeHint() const { return _dialog ? _dialog->sizeHint() : QWidget::sizeHint(); }

int EditorConflictDialog::heightForWidth(int width) const {
  return _dialog ? _dialog->heightForWidth(width) : QWidget::heightForWidth(width);
}

bool EditorConflictDialog::accessible() const {
  if (!_controller || !_session || !_controller->user) return false;
  if (_session->epoch() != static_cast<std::int64_t>(_controller->epoch)) return false;
  return _controller->canAccessEditorQuarantine(_kind, _session->resourceId());
}

void EditorConflictDialog::sync() {
  const bool available = accessible();
  if (!_built || available != _available) build(available);
  const bool unpersisted = _session && _session->hasUnpersisted();
  if (_reload) _reload->setEnabled(!unpersisted);
  if (_reapply) _reapply->setEnabled(!unpersisted);
}

void EditorConflictDialog::build(bool available) {
  _built = true;
  _available = available;
  if (_dialog) {
    _dialog->hide();
    _dialog->deleteLater();
  }
  DvCloser<QString> closer = _closer;
  auto* close = new DvButton(
      QStringLiteral("Cerrar"), [closer] { closer.dismiss(); }, DvButtonVariant::ghost);
  if (!available) {
    _dialog = new DvDialog(QStringLiteral("Recurso no disponible"), nullptr, {close});
    _dialog->setDialogWidth(kUnavailableWidth);
  } else {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DvTokens::ipx(this, DvTokens::gapSm));
    column->addWidget(new DvLabel(QStringLiteral("Versión del servidor"), DvTextRole::label));
    auto* server = new DvPlainTextBox(_server, kConflictTextMax, kTextPad);
    server->setObjectName(QStringLiteral("editor-conflict-server"));
    column->addWidget(server);
    column->addSpacing(DvTokens::ipx(this, kConflictGap));
    column->addWidget(new DvLabel(QStringLiteral("Tu borrador guardado"), DvTextRole::label));
    auto* draft = new DvPlainTextBox(_draft, kConflictTextMax, kTextPad);
    draft->setObjectName(QStringLiteral("editor-conflict-draft"));
    column->addWidget(draft);
    column->addStretch();
    _reload = new DvButton(
        QStringLiteral("Usar versión del servidor"), [closer] { closer.close(QStringLiteral("reload")); },
        DvButtonVariant::secondary);
    _reapply = new DvButton(
        QStringLiteral("Reaplicar borrador"), [closer] { closer.close(QStringLiteral("reapply")); },
        DvButtonVariant::primary);
    _dialog = new DvDialog(QStringLiteral("Revisar conflicto"), body, {close, _reload, _reapply});
    _dialog->setDialogWidth(kWidth);
  }
  _dialog->setTone(DvTone::violet);
  layout()->addWidget(_dialog);
  updateGeometry();
}

QCoro::Task<std::optional<QString>> showEditorConflictDialog(QWidget* context, DravelController& controller,
                                                             EditorSession* session, QString kind,
                                                             QString serverContent, QString draftContent) {
  QPointer<EditorSession> held(session);
  std::function<QWidget*(DvCloser<QString>)> builder = [&controller, held, kind, serverContent,
                                                        draftContent](DvCloser<QString> closer) {
    return new EditorConflictDialog(controller, held, kind, serverContent, draftContent, std::move(closer));
  };
  co_return co_await showDvDialog<QString>(context, std::move(builder));
}

// ---- EditorQuarantinePanel ----

EditorQuarantinePanel::EditorQuarantinePanel(std::function<void()> onDiscarded, QWidget* parent)
    : QWidget(parent), _onDiscarded(std::move(onDiscarded)) {
  setObjectName(QStringLiteral("editor-quarantine-panel"));
  auto* column = new QVBoxLayout(this);
  const int pad = DvTokens::ipx(this, kPanelPad);
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(DvTokens::ipx(this, kPanelGap));
  column->addWidget(new DvLabel(QStringLiteral("Borrador privado recuperado"), DvTextRole::label));
  auto* hint = new DvLabel(QStringLiteral("Copia su contenido o consérvalo para revisarlo después."),
                           DvTextRole::small, DvColorRole::textMuted);
  hint->setMaxLines(0);
  column->addWidget(hint);
  _text = new DvPlainTextBox({}, kMaxTextHeight, kTextPad);
  _text->setObjectName(QStringLiteral("editor-quarantine-text"));
  column->addWidget(_text);
  auto* row = new QHBoxLayout;
  row->setSpacing(DvTokens::ipx(this, kPanelGap));
  QPointer<EditorQuarantinePanel> self(this);
  row->addWidget(copyButton(
      QStringLiteral("Copiar borrador"),
      [self] { return self && self->_session ? self->_session->html() : QString(); }, DvButtonSize::sm));
  row->addWidget(new DvButton(
      QStringLiteral("Descartar borrador"),
      [self] {
        if (self) startCaught(self->discard(), "discard recovered draft");
      },
      DvButtonVariant::dangerSoft, DvButtonSize::sm));
  row->addStretch();
  column->addLayout(row);
}

void EditorQuarantinePanel::setSession(EditorSession* session) {
  _session = session;
  _text->setText(session ? session->html() : QString());
}

QCoro::Task<> EditorQuarantinePanel::discard() {
  QPointer<EditorQuarantinePanel> self(this);
  const bool confirmed = co_await showDvConfirm(
      this, QStringLiteral("Descartar borrador privado"),
      QStringLiteral("Se eliminará la copia recuperada de este dispositivo."), QStringLiteral("Descartar"),
      {.cancelLabel = QStringLiteral("Conservar"), .destructive = true});
  if (!confirmed || !self || !_session) co_return;
  QPointer<EditorSession> session = _session;
  const bool discarded = co_await session->discardRecoveredQuarantine();
  if (discarded && self && _onDiscarded) _onDiscarded();
}

void EditorQuarantinePanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const DravelPalette& pal = DravelPalette::of(this);
  dvFillRounded(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), DvTokens::px(this, DvTokens::rLg),
                pal.surface, pal.border);
}

// ---- TaskContentReadOnlyNotice ----

TaskContentReadOnlyNotice::TaskContentReadOnlyNotice(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("task-content-readonly"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* notice = new DvLabel(
      QStringLiteral(
          "Este contenido tiene formato que el editor de la app aún no soporta; edítalo en la web para "
          "no perderlo."),
      DvTextRole::small);
  notice->setObjectName(QStringLiteral("task-content-readonly-notice"));
  notice->setColor(QColor::fromRgba(kWarning));
  notice->setMaxLines(0);
  column->addWidget(notice);
  column->addSpacing(DvTokens::ipx(this, kNoticeGap));
  QPointer<TaskContentReadOnlyNotice> self(this);
  column->addWidget(
      copyButton(
          QStringLiteral("Copiar"), [self] { return self ? self->_content : QString(); }, DvButtonSize::sm),
      0, Qt::AlignLeft);
  column->addSpacing(DvTokens::ipx(this, kCaptionGap));
  column->addWidget(new DvLabel(QStringLiteral("El contenido original permanece guardado."),
                                DvTextRole::caption, DvColorRole::textFaint));
  column->addStretch();
}

}  // namespace dravel
