#include "app/editor/content/content_editor.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "app/data/queue/durable_queue.h"
#include "app/data/store/editor_quarantine_store.h"
#include "app/editor/chrome/editor_fullscreen_page.h"
#include "app/editor/chrome/editor_keyboard_box.h"
#include "app/editor/chrome/editor_platform.h"
#include "app/editor/content/editor_surroundings.h"
#include "app/editor/gate/task_content_gate.h"
#include "app/editor/mentions/editor_projection.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/conflict_view.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_toast.h"

namespace dravel {

namespace {

constexpr int kStatusGap = 8;

std::int64_t epochOf(const DravelController& controller) {
  return static_cast<std::int64_t>(controller.epoch);
}

const TaskItem* listedTask(const DravelController& controller, const QString& id) {
  return controller.tasks.find([&id](const TaskItem& task) { return task.id == id; });
}

const TaskDocument* listedDocument(const DravelController& controller, const QString& id) {
  return controller.documents.find([&id](const TaskDocument& document) { return document.id == id; });
}

QCoro::Task<bool> persistDocument(QPointer<DravelController> controller, QString id, std::int64_t epoch,
                                  QString html, std::int64_t revision) {
  if (!controller || epochOf(*controller) != epoch || !controller->canEditDocument(id)) co_return false;
  const TaskDocument* document = listedDocument(*controller, id);
  if (!document) co_return false;
  const std::int64_t expected = std::max(revision, document->contentRevision);
  co_return co_await controller->enqueueDocument(id, html, expected);
}

QCoro::Task<bool> persistTask(QPointer<DravelController> controller, QString id, std::int64_t epoch,
                              QString html, std::shared_ptr<QString> lastPersisted) {
  if (!controller || epochOf(*controller) != epoch) co_return false;
  const bool queued = co_await controller->enqueueTaskContent(id, html, *lastPersisted);
  if (queued) *lastPersisted = html;
  co_return queued;
}

QCoro::Task<std::optional<std::int64_t>> saveQuarantine(QPointer<DravelController> controller, QString kind,
                                                        QString id, QString html) {
  if (!controller) co_return std::nullopt;
  co_return co_await controller->saveEditorQuarantine(kind, id, html);
}

QCoro::Task<bool> discardQuarantine(QPointer<DravelController> controller, QString kind, QString id,
                                    std::int64_t version) {
  if (!controller) co_return false;
  co_return co_await controller->discardEditorQuarantine(kind, id, version);
}

class DocumentRules final : public ContentResourceRules {
 public:
  [[nodiscard]] QString kind() const override { return QStringLiteral("document"); }
  [[nodiscard]] bool listed(const DravelController& controller, const QString& id) const override {
    return listedDocument(controller, id) != nullptr;
  }
  [[nodiscard]] QString storedContent(const DravelController& controller, const QString& id) const override {
    const TaskDocument* document = listedDocument(controller, id);
    return document ? document->content : QString();
  }
  [[nodiscard]] std::int64_t contentRevision(const DravelController& controller,
                                             const QString& id) const override {
    const TaskDocument* document = listedDocument(controller, id);
    return document ? document->contentRevision : 0;
  }
  [[nodiscard]] bool mayEdit(const DravelController& controller, const QString& id) const override {
    return controller.canEditDocument(id);
  }
  [[nodiscard]] bool relevant(const PendingOperation& operation, const QString& id) const override {
    return operation.kind == PendingKind::document && operation.resourceId == id;
  }
  [[nodiscard]] QString unavailableText() const override {
    return QStringLiteral("Documento no disponible en esta sesión.");
  }
  [[nodiscard]] QString notOfferedText() const override {
    return QStringLiteral("Editor de escritura en validación para esta plataforma.");
  }
  [[nodiscard]] QString hostKey(const QString& id, std::int64_t epoch) const override {
    return id + u':' + QString::number(epoch);
  }
  [[nodiscard]] std::optional<QString> versionError(const Json& version) const override {
    if (json::isInteger(version)) return std::nullopt;
    return QStringLiteral("Revisión no disponible");
  }
  [[nodiscard]] EditorSession::Persist persist(QPointer<DravelController> controller, QString id,
                                               std::int64_t epoch, std::shared_ptr<QString>) const override {
    return [controller, id, epoch](QString, QString html, std::int64_t revision) {
      return persistDocument(controller, id, epoch, std::move(html), revision);
    };
  }
};

class TaskRules final : public ContentResourceRules {
 public:
  [[nodiscard]] QString kind() const override { return QStringLiteral("task"); }
  [[nodiscard]] bool listed(const DravelController& controller, const QString& id) const override {
    return listedTask(controller, id) != nullptr;
  }
  [[nodiscard]] QString storedContent(const DravelController& controller, const QString& id) const override {
    const TaskItem* task = listedTask(controller, id);
    return task ? task->content.value_or(QString()) : QString();
  }
  [[nodiscard]] std::int64_t contentRevision(const DravelController&, const QString&) const override {
    return 0;
  }
  [[nodiscard]] bool mayEdit(const DravelController& controller, const QString& id) const override {
    // A task window's controller answers for its own task only.
    const TaskItem* task = listedTask(controller, id);
    return task && controller.canEditTask(*task);
  }
  [[nodiscard]] bool relevant(const PendingOperation& operation, const QString& id) const override {
    return operation.kind == PendingKind::task && operation.resourceId == id && operation.patch.is_object() &&
           operation.patch.contains("content");
  }
  [[nodiscard]] QString unavailableText() const override {
    return QStringLiteral("Tarea no disponible en esta sesión.");
  }
  [[nodiscard]] QString notOfferedText() const override {
    return QStringLiteral("La edición de contenido no está disponible aquí.");
  }
  [[nodiscard]] QString hostKey(const QString& id, std::int64_t epoch) const override {
    return QStringLiteral("task:") + id + u':' + QString::number(epoch);
  }
  [[nodiscard]] std::optional<QString> versionError(const Json& version) const override {
    if (version.is_string()) return std::nullopt;
    return QStringLiteral("Versión no disponible");
  }
  [[nodiscard]] EditorSession::Persist persist(QPointer<DravelController> controller, QString id,
                                               std::int64_t epoch,
                                               std::shared_ptr<QString> lastPersisted) const override {
    return [controller, id, epoch, lastPersisted](QString, QString html, std::int64_t) {
      return persistTask(controller, id, epoch, std::move(html), lastPersisted);
    };
  }
};

DvLabel* statusText(const QString& text, const QString& name, DvColorRole color = DvColorRole::textMuted) {
  auto* label = new DvLabel(text, DvTextRole::small, color);
  label->setObjectName(name);
  label->setMaxLines(0);
  return label;
}

QString contentOf(const Json& object) {
  const Json* content = json::find(object, "content");
  return content && content->is_string() ? json::toQString(content->get<std::string>()) : QString();
}

}  // namespace

// ---- ContentEditorBase ----

ContentEditorBase::ContentEditorBase(std::shared_ptr<const ContentResourceRules> rules,
                                     DravelController& controller, ContentEditorFields fields,
                                     EditorHostFactory hosts, QWidget* parent)
    : QWidget(parent),
      _rules(std::move(rules)),
      _controller(&controller),
      _fields(std::move(fields)),
      _hosts(std::move(hosts)) {
  setObjectName(_rules->kind() + QStringLiteral("-content-") + _fields.id);
  _scheduler = new SyncScheduler(this, [this] { build(); });

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  _unavailable = new DvLabel(_rules->unavailableText(), DvTextRole::body, DvColorRole::textMuted);
  _unavailable->setObjectName(QStringLiteral("editor-unavailable"));
  _unavailable->setAlignment(Qt::AlignCenter);
  root->addWidget(_unavailable, 1);

  auto* column = new QWidget;
  auto* columnLayout = new QVBoxLayout(column);
  columnLayout->setContentsMargins(0, 0, 0, 0);
  const int gap = DvTokens::ipx(this, kStatusGap);
  columnLayout->setSpacing(gap);

  _status = new QWidget;
  _status->setObjectName(QStringLiteral("editor-status"));
  auto* status = new QVBoxLayout(_status);
  status->setContentsMargins(0, 0, 0, 0);
  status->setSpacing(gap);
  QPointer<ContentEditorBase> self(this);
  _recoveryText =
      statusText(QStringLiteral("Revisando borradores privados…"), QStringLiteral("editor-recovery"));
  status->addWidget(_recoveryText);
  _recoveryRetry = new DvButton(
      QStringLiteral("Reintentar lectura del borrador privado"),
      [self] {
        if (self && self->_session) startCaught(self->loadRecovery(self->_session), "editor recovery retry");
      },
      DvButtonVariant::secondary, DvButtonSize::sm);
  _recoveryRetry->setObjectName(QStringLiteral("editor-recovery-retry"));
  status->addWidget(_recoveryRetry, 0, Qt::AlignLeft);
  _quarantine = new EditorQuarantinePanel([self] {
    if (!self) return;
    self->_recovered = false;
    self->build();
  });
  status->addWidget(_quarantine);
  _noPermission = statusText(QStringLiteral("El permiso de edición ya no está disponible."),
                             QStringLiteral("editor-no-permission"));
  status->addWidget(_noPermission);
  _blockedText =
      statusText(QStringLiteral("El borrador está conservado. Revisa el conflicto antes de continuar."),
                 QStringLiteral("editor-blocked"), DvColorRole::warning);
  status->addWidget(_blockedText);
  _reviewButton = new DvButton(
      QStringLiteral("Revisar versión del servidor"),
      [self] {
        if (self && self->_session && self->_conflictOp)
          startCaught(self->review(self->_session, *self->_conflictOp), "editor conflict review");
      },
      DvButtonVariant::secondary, DvButtonSize::sm);
  _reviewButton->setObjectName(QStringLiteral("editor-review"));
  status->addWidget(_reviewButton, 0, Qt::AlignLeft);
  _incompatibleText = statusText(
      QStringLiteral(
          "El contenido actual contiene una estructura aún no compatible. Corrígela o copia el borrador "
          "antes de cerrar."),
      QStringLiteral("editor-incompatible"), DvColorRole::warning);
  status->addWidget(_incompatibleText);
  _localErrorRow = new QWidget;
  _localErrorRow->setObjectName(QStringLiteral("editor-local-error"));
  auto* errorRow = new QHBoxLayout(_localErrorRow);
  errorRow->setContentsMargins(0, 0, 0, 0);
  errorRow->setSpacing(gap);
  errorRow->addWidget(
      statusText(QStringLiteral("El borrador sigue en memoria; reintenta guardarlo en este dispositivo."),
                 QStringLiteral("editor-local-error-text"), DvColorRole::danger),
      1);
  errorRow->addWidget(new DvButton(
      QStringLiteral("Reintentar"),
      [self] {
        if (self && self->_session) startCaught(self->_session->retry(), "editor persist retry");
      },
      DvButtonVariant::secondary, DvButtonSize::sm));
  status->addWidget(_localErrorRow);
  _copyDraft = new DvButton(
      QStringLiteral("Copiar borrador"),
      [self] {
        if (self && self->_session)
          if (auto* clipboard = QGuiApplication::clipboard()) clipboard->setText(self->_session->html());
      },
      DvButtonVariant::ghost, DvButtonSize::sm);
  _copyDraft->setIcon(QStringLiteral("copy"));
  _copyDraft->setObjectName(QStringLiteral("editor-copy-draft"));
  status->addWidget(_copyDraft, 0, Qt::AlignLeft);
  columnLayout->addWidget(_status);

  _body = new QWidget;
  _body->setObjectName(QStringLiteral("editor-body"));
  _bodyLayout = new QVBoxLayout(_body);
  _bodyLayout->setContentsMargins(0, 0, 0, 0);
  _bodyLayout->setSpacing(0);
  _notice = new TaskContentReadOnlyNotice;
  _bodyLayout->addWidget(_notice);
  _notOffered = new DvLabel(_rules->notOfferedText(), DvTextRole::body, DvColorRole::textMuted);
  _notOffered->setObjectName(QStringLiteral("editor-not-offered"));
  _notOffered->setAlignment(Qt::AlignCenter);
  _notOffered->setMaxLines(0);
  _bodyLayout->addWidget(_notOffered, 1);
  columnLayout->addWidget(_body, 1);

  _guard = new EditorCloseGuard(column);
  root->addWidget(_guard, 1);

  connect(&controller, &DravelController::changed, _scheduler, &SyncScheduler::schedule);
  connect(&EditorPlatformSource::instance(), &EditorPlatformSource::metricsChanged, _scheduler,
          &SyncScheduler::schedule);
  startSession();
  build();
}

ContentEditorBase::~ContentEditorBase() {
  // A page holding an edit it has not handed over (or already flushing one)
  // outlives the editor, with its session, until the edit is stored.
  if (_session && (_leaving.widget || (_host.widget && _session->hostDirty()))) {
    EditorSession* session = std::exchange(_session, nullptr);
    disconnect(session, nullptr, this, nullptr);
    session->setParent(nullptr);
    for (EditorHostHandle* handle : {&_host, &_leaving}) {
      if (!handle->widget) continue;
      handle->widget->hide();
      handle->widget->setParent(nullptr);
    }
    startCaught(flushThenRelease(session, std::exchange(_host, {}), std::exchange(_leaving, {})),
                "editor flush before disposal");
    return;
  }
  releaseHost(_host);
  releaseHost(_leaving);
  if (_session) {
    disconnect(_session, nullptr, this, nullptr);
    _session->dispose();
    delete _session.data();
  }
}

void ContentEditorBase::syncNow() { build(); }

bool ContentEditorBase::sessionCurrent(const EditorSession* session) const {
  return session && session == _session && _controller && session->epoch() == epochOf(*_controller);
}

void ContentEditorBase::dropSession() {
  if (!_session) return;
  EditorSession* old = _session;
  _session = nullptr;
  disconnect(old, nullptr, this, nullptr);
  old->dispose();
  old->deleteLater();
}

void ContentEditorBase::startSession() {
  dropSession();
  if (!_controller) return;
  DravelController& controller = *_controller;
  if (!_rules->listed(controller, _fields.id)) return;
  const std::int64_t epoch = epochOf(controller);
  const QString content = _rules->storedContent(controller, _fields.id);
  _issues = inspectTaskContent(content);
  // A fresh value, so a late write of the previous session cannot move it.
  _lastPersisted = std::make_shared<QString>(content);

  const QPointer<DravelController> held(&controller);
  const QString id = _fields.id;
  const QString kind = _rules->kind();
  const std::shared_ptr<const ContentResourceRules> rules = _rules;
  EditorSession::Hooks hooks;
  hooks.isCurrent = [held, rules, id](std::int64_t sessionEpoch) {
    return held && epochOf(*held) == sessionEpoch && rules->mayEdit(*held, id);
  };
  hooks.persist = _rules->persist(held, id, epoch, _lastPersisted);
  hooks.saveQuarantine = [held, kind, id](QString html) {
    return saveQuarantine(held, kind, id, std::move(html));
  };
  hooks.discardQuarantine = [held, kind, id](std::int64_t version) {
    return discardQuarantine(held, kind, id, version);
  };
  _session = new EditorSession(id, epoch, _rules->contentRevision(controller, id), content, std::move(hooks),
                               controller._clock, this);
  _reportedUnpersisted = false;
  connect(_session, &EditorSession::changed, this, [this] {
    pendingChanged();
    _scheduler->schedule();
  });
  startCaught(loadRecovery(_session), "editor draft recovery");
}

QCoro::Task<> ContentEditorBase::loadRecovery(QPointer<EditorSession> session) {
  QPointer<ContentEditorBase> self(this);
  QPointer<DravelController> controller = _controller;
  _recoveryLoading = true;
  _recoveryFailed = false;
  _recovered = false;
  if (!controller || !session) co_return;
  const QString kind = _rules->kind();
  const QString id = _fields.id;
  if (!controller->canAccessEditorQuarantine(kind, id)) {
    _recoveryLoading = false;
    _recoveryFailed = true;
    _scheduler->schedule();
    co_return;
  }
  _scheduler->schedule();
  std::optional<EditorQuarantine> draft;
  bool failed = false;
  try {
    draft = co_await controller->readEditorQuarantineOrThrow(kind, id);
  } catch (...) {
    failed = true;
  }
  if (!self || !sessionCurrent(session)) co_return;
  if (!failed && draft) session->restoreQuarantine(draft->html, draft->version);
  _recoveryLoading = false;
  _recoveryFailed = failed;
  _recovered = !failed && draft.has_value();
  _scheduler->schedule();
}

void ContentEditorBase::pendingChanged() {
  const bool value = _session && _session->hasUnpersisted();
  if (value == _reportedUnpersisted) return;
  _reportedUnpersisted = value;
  if (_fields.onUnpersistedChanged) _fields.onUnpersistedChanged(value);
}

QCoro::Task<> ContentEditorBase::review(QPointer<EditorSession> session, QString opId) {
  QPointer<ContentEditorBase> self(this);
  QPointer<DravelController> controller = _controller;
  if (!controller || !session) co_return;
  std::optional<QString> choice;
  Json version;
  try {
    ConflictView view = co_await controller->conflictViewFor(opId);
    if (!self || !controller || !session || session->epoch() != epochOf(*controller)) co_return;
    if (!view.remote.is_object() || !view.draft.is_object())
      throw std::runtime_error("Revisión no disponible");
    if (auto error = _rules->versionError(view.version)) throw std::runtime_error(error->toStdString());
    version = view.version;
    choice = co_await showEditorConflictDialog(this, *controller, session, _rules->kind(),
                                               contentOf(view.remote), contentOf(view.draft));
  } catch (...) {
    if (self) DvToast::show(this, kEditorReviewFailed, {.tone = DvTone::danger});
    co_return;
  }
  if (!choice || !self || !controller || !session || session->epoch() != epochOf(*controller) ||
      session->hasUnpersisted())
    co_return;
  const bool resolved = co_await controller->resolveConflict(opId, version, *choice);
  if (!self) co_return;
  if (resolved) {
    startSession();
    build();
  } else if (controller && controller->error) {
    DvToast::show(this, *controller->error, {.tone = DvTone::danger});
  }
}

void ContentEditorBase::openReference(const QString& type, const QString& id) {
  if (!_controller || !_session || _session->epoch() != epochOf(*_controller) || !_controller->user) return;
  const DravelController& controller = *_controller;
  bool exists = false;
  if (type == u"task") {
    const TaskItem* task = listedTask(controller, id);
    exists = task && task->status != QLatin1String("trash");
  } else if (type == u"document") {
    exists = listedDocument(controller, id) != nullptr;
  } else if (type == u"group") {
    exists = controller.groups.find([&id](const TaskGroup& group) { return group.id == id; }) != nullptr;
  } else if (type == u"sprint") {
    exists = controller.sprints.find([&id](const Sprint& sprint) { return sprint.id == id; }) != nullptr;
  }
  if (exists && _fields.onOpenReference) _fields.onOpenReference(type, id);
}

void ContentEditorBase::build() {
  if (!_controller) return;
  const DravelController& controller = *_controller;
  const bool unavailable = !_session || !_rules->listed(controller, _fields.id) || !controller.user ||
                           _session->epoch() != epochOf(controller);
  _unavailable->setVisible(unavailable);
  _guard->setVisible(!unavailable);
  if (unavailable) {
    _guard->setSession(nullptr);
    _offered = false;
    syncHost(false);
    return;
  }

  bool blocked = false;
  _conflictOp.reset();
  if (controller.queue) {
    for (const PendingOperation& operation : controller.queue->operations()) {
      if (!_rules->relevant(operation, _fields.id)) continue;
      const bool conflict = operation.phase == PendingPhase::conflict;
      if (conflict || operation.phase == PendingPhase::denied || operation.phase == PendingPhase::parked)
        blocked = true;
      if (conflict && !_conflictOp) _conflictOp = operation.id;
    }
  }
  const bool mayEdit = _rules->mayEdit(controller, _fields.id);
  _offered = !_recoveryLoading && !_recoveryFailed && !_recovered && mayEdit && controller.queue &&
             !blocked && editorOffersLiveEditor() && _issues.isEmpty();

  buildStatus(mayEdit, blocked, _conflictOp);
  syncHost(_offered);
  const bool leaving = _leaving.widget != nullptr;
  _notice->setContent(_rules->storedContent(controller, _fields.id));
  _notice->setVisible(!leaving && !_issues.isEmpty());
  _notOffered->setVisible(!leaving && _issues.isEmpty() && !_offered);
  _guard->setSession(_session);
  _guard->attach();
}

void ContentEditorBase::buildStatus(bool mayEdit, bool blocked, const std::optional<QString>& conflictOp) {
  EditorSession& session = *_session;
  const bool localError = session.localError().has_value();
  _recoveryText->setVisible(_recoveryLoading);
  _recoveryRetry->setVisible(_recoveryFailed);
  const bool panel = _recovered && mayEdit;
  if (panel) _quarantine->setSession(&session);
  _quarantine->setVisible(panel);
  _noPermission->setVisible(!mayEdit);
  _blockedText->setVisible(blocked);
  _reviewButton->setVisible(conflictOp && mayEdit && !session.hasUnpersisted());
  _incompatibleText->setVisible(session.incompatible());
  _localErrorRow->setVisible(localError);
  _copyDraft->setVisible(mayEdit && (blocked || localError || session.incompatible()));
  bool any = false;
  for (QWidget* row :
       {static_cast<QWidget*>(_recoveryText), static_cast<QWidget*>(_recoveryRetry),
        static_cast<QWidget*>(_quarantine), static_cast<QWidget*>(_noPermission),
        static_cast<QWidget*>(_blockedText), static_cast<QWidget*>(_reviewButton),
        static_cast<QWidget*>(_incompatibleText), _localErrorRow, static_cast<QWidget*>(_copyDraft)})
    any = any || !row->isHidden();
  _status->setVisible(any);
}

DravelEditorHostConfig ContentEditorBase::hostConfig() const {
  DravelEditorHostConfig config;
  const QPointer<EditorSession> session = _session;
  config.html = session->html();
  config.revision = session->contentRevision();
  config.resourceId = _fields.id;
  config.epoch = session->epoch();
  config.projection = editorProjection(*_controller);
  config.themeName = DravelPalette::of(this).name;
  config.enableWrite = true;
  config.onChange = [session](const QString& html) {
    if (session) session->capture(html);
  };
  config.onIncompatibleChange = [session](const QString& html) {
    if (session) session->captureIncompatible(html);
  };
  config.markHostDirty = [session](bool dirty) {
    if (session) session->markHostDirty(dirty);
  };
  config.attachHostFlush = [session](std::function<QCoro::Task<>()> flush) {
    if (session) session->attachHostFlush(std::move(flush));
  };
  const QPointer<const ContentEditorBase> self(this);
  config.onOpen = [self](const QString& type, const QString& id) {
    if (self) const_cast<ContentEditorBase*>(self.data())->openReference(type, id);
  };
  config.onReady = [self](bool, const QStringList&) {
    if (self) self->_scheduler->schedule();
  };
  config.fullscreen = _fields.fullscreen;
  config.cover = _fields.cover;
  return config;
}

void ContentEditorBase::syncHost(bool offered) {
  // A host kept for its flush stays alone until the flush ends.
  if (_leaving.widget) return;
  if (offered && _session) {
    const QString key = _rules->hostKey(_fields.id, _session->epoch());
    if (_host.widget && key == _hostKey) {
      if (_host.configure) _host.configure(hostConfig());
      return;
    }
    releaseHost(_host);
    if (!_hosts) return;
    _host = _hosts(hostConfig(), _body);
    _hostKey = key;
    if (_host.widget) _bodyLayout->addWidget(_host.widget, 1);
    return;
  }
  if (!_host.widget) return;
  _hostKey.clear();
  if (_session && _session->hostDirty()) {
    // The page holds an edit it has not handed over: disposing the host now
    // would lose it, so the host stays until the session's flush has it.
    _leaving = std::exchange(_host, {});
    startCaught(flushLeaving(_session), "editor flush before removal");
    return;
  }
  releaseHost(_host);
}

QCoro::Task<> ContentEditorBase::flushLeaving(QPointer<EditorSession> session) {
  QPointer<ContentEditorBase> self(this);
  if (session) {
    // Two limits of the session's own: the page's flush, then the store.
    (void)co_await session->flush();
  }
  if (!self) co_return;
  releaseHost(_leaving);
  build();
}

QCoro::Task<> ContentEditorBase::flushThenRelease(QPointer<EditorSession> session, EditorHostHandle live,
                                                  EditorHostHandle leaving) {
  // The session's own two limits bound the wait, as for a host the build drops.
  if (session) (void)co_await session->flush();
  releaseHost(live);
  releaseHost(leaving);
  if (session) {
    session->dispose();
    session->deleteLater();
  }
}

void ContentEditorBase::releaseHost(EditorHostHandle& handle) {
  EditorHostHandle gone = std::exchange(handle, {});
  if (gone.dispose) gone.dispose();
  if (gone.widget) {
    gone.widget->hide();
    gone.widget->deleteLater();
  }
}

// ---- The two editors ----

ResourceEditor::ResourceEditor(DravelController& controller, ContentEditorFields fields,
                               EditorHostFactory hosts, QWidget* parent)
    : ContentEditorBase(std::make_shared<DocumentRules>(), controller, std::move(fields), std::move(hosts),
                        parent) {}

TaskContentEditor::TaskContentEditor(DravelController& controller, ContentEditorFields fields,
                                     EditorHostFactory hosts, QWidget* parent)
    : ContentEditorBase(std::make_shared<TaskRules>(), controller, std::move(fields), std::move(hosts),
                        parent) {}

// ---- The factory ----

EditorHostFactory dravelEditorHostFactory(DravelEditorHostServices services) {
  return [services](DravelEditorHostConfig config, QWidget* parent) {
    auto* host = new DravelEditorHost(std::move(config), services, parent);
    QPointer<DravelEditorHost> held(host);
    EditorHostHandle handle;
    handle.widget = host;
    handle.configure = [held](DravelEditorHostConfig next) {
      if (held) held->setConfiguration(std::move(next));
    };
    handle.dispose = [held] {
      if (held) held->dispose();
    };
    return handle;
  };
}

ContentEditorFactory makeContentEditorFactory(EditorHostFactory hosts) {
  ContentEditorFactory factory;
  factory.taskEditor = [hosts](DravelController& controller, const ContentEditorFields& fields,
                               QWidget* parent) {
    return static_cast<QWidget*>(new TaskContentEditor(controller, fields, hosts, parent));
  };
  factory.documentEditor = [hosts](DravelController& controller, const ContentEditorFields& fields,
                                   QWidget* parent) {
    return static_cast<QWidget*>(new ResourceEditor(controller, fields, hosts, parent));
  };
  factory.inspect = [](const QString& html) { return inspectTaskContent(html); };
  factory.usesFullscreen = [](const QWidget* widget) { return editorUsesFullscreen(widget); };
  factory.screenHeight = [](const QWidget* widget) { return editorScreenSize(widget).height(); };
  factory.followScreen = [](QObject* context, std::function<void()> changed) {
    editorFollowScreen(context, std::move(changed));
  };
  factory.keyboardBox = [](double inlineHeight, QWidget* editor, QWidget* parent) {
    return static_cast<QWidget*>(new EditorKeyboardBox(inlineHeight, editor, parent));
  };
  factory.fullscreenRoute = [](QWidget* context, const QString& title,
                               std::function<QWidget*(QWidget*, std::function<void(bool)>)> build) {
    return EditorFullscreenPage::push(
        context, title,
        [build = std::move(build)](EditorFullscreenPage* page, std::function<void(bool)> report) {
          return build(page, std::move(report));
        });
  };
  return factory;
}

}  // namespace dravel
