#include "app/presentation/features/settings/sync/sync_review_texts.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>

#include "app/models/records/shared_timer.h"
#include "app/state/controller/dravel_controller.h"

namespace dravel {

namespace {

constexpr int kRequestedDot = 16;
constexpr int kMatchDot = 14;
const QString kRefreshAndReview = QStringLiteral("Actualizar y revisar");
const QString kReviewedRetry = QStringLiteral("Ya revisé; permitir otro intento");
const QString kNoResource = QStringLiteral("Recurso no disponible");

QString pathOf(const PendingOperation& op) {
  return json::stringIfString(op.base, "path").value_or(QString());
}

QString methodOf(const PendingOperation& op) {
  return json::stringIfString(op.base, "method").value_or(QStringLiteral("POST"));
}

std::optional<QString> patchText(const PendingOperation& op, const char* key) {
  return json::stringIfString(op.patch, key);
}

SyncCardLine line(QString text, SyncLineStyle style = SyncLineStyle::body) {
  return syncLine(std::move(text), style);
}

SyncCardButton button(QString label, SyncCardAction action, bool primary, bool refreshIcon,
                      bool enabled = true) {
  return syncButton(std::move(label), action, primary, refreshIcon, enabled);
}

// "Ya revisé…" once the review is ready, else the reload.
SyncCardButton reviewButton(const DravelController& c) {
  if (c.reviewRefreshDone) return button(kReviewedRetry, SyncCardAction::resolve, true, false);
  return button(kRefreshAndReview, SyncCardAction::refresh, false, true, !c.refreshing);
}

template <typename Rows, typename Test>
auto findRow(const Rows& rows, Test test) -> decltype(&rows[0]) {
  for (const auto& row : rows)
    if (test(row)) return &row;
  return nullptr;
}

const TaskGroup* groupWithId(const DravelController& c, const QString& id) {
  return findRow(c.groups, [&](const TaskGroup& g) { return g.id == id; });
}

SyncCardModel focusTimeCard(const PendingOperation& op) {
  SyncCardModel m;
  m.kind = SyncCardKind::focusTime;
  m.heading = QStringLiteral("Tiempo de enfoque por revisar");
  if (const Json* delta = json::find(op.base, "deltaMs")) {
    if (const auto ms = json::integerOnly(*delta); ms && *ms >= 0)
      m.lines.push_back(line(QStringLiteral("Duración: ") + formatTimerClock(*ms)));
  }
  m.lines.push_back(
      line(QStringLiteral("Revisa el recibo para confirmar el registro o devolver el tiempo a la sesión.")));
  m.buttons.push_back(
      button(QStringLiteral("Revisar tiempo de enfoque"), SyncCardAction::reviewFocusTime, false, false));
  return m;
}

SyncCardModel taskCreationCard(const DravelController& c, const PendingOperation& op) {
  SyncCardModel m;
  m.kind = SyncCardKind::taskCreation;
  m.heading = QStringLiteral("Creación de tarea por revisar");
  m.name = patchText(op, "title").value_or(QStringLiteral("Tarea sin título"));
  const Json* group = json::find(op.patch, "groupId");
  const bool noGroup = group == nullptr || group->is_null();
  const std::optional<QString> groupId = patchText(op, "groupId");
  QString groupName = QStringLiteral("Sin grupo");
  if (!noGroup) {
    const TaskGroup* found = groupId ? groupWithId(c, *groupId) : nullptr;
    groupName = found ? found->title : QStringLiteral("No disponible");
  }
  m.lines.push_back(line(QStringLiteral("Grupo: ") + groupName));
  if (c.reviewRefreshDone) {
    // A group id that is no text names no group, so nothing matches it.
    const bool comparable = noGroup || groupId.has_value();
    const auto n = comparable ? std::count_if(c.tasks.begin(), c.tasks.end(),
                                              [&](const TaskItem& t) {
                                                return t.title == m.name && (noGroup ? !t.groupId.has_value()
                                                                                     : t.groupId == groupId);
                                              })
                              : 0;
    m.lines.push_back(line(QString::number(n) + QLatin1Char(' ') +
                           (n == 1 ? QStringLiteral("tarea visible con el mismo título y grupo")
                                   : QStringLiteral("tareas visibles con el mismo título y grupo"))));
  }
  m.lines.push_back(
      line(QStringLiteral("Revisa las tareas para detectar duplicados antes de permitir otro intento.")));
  m.buttons.push_back(reviewButton(c));
  return m;
}

SyncCardModel flashcardCard(const DravelController& c, const PendingOperation& op) {
  SyncCardModel m;
  m.kind = SyncCardKind::flashcardReview;
  m.heading = QStringLiteral("Repaso de tarjeta por revisar");
  const FlashcardItem* card = findRow(c.cards, [&](const FlashcardItem& f) { return f.id == op.resourceId; });
  m.name = card ? card->front : QStringLiteral("Tarjeta no disponible");
  m.lines.push_back(
      line(QStringLiteral("Calificación enviada: ") + gradeLabel(json::find(op.patch, "grade"))));
  m.lines.push_back(line(QStringLiteral("Revisa el estado de la tarjeta antes de permitir otro intento.")));
  m.buttons.push_back(reviewButton(c));
  return m;
}

SyncCardModel tagCreationCard(const DravelController& c, const PendingOperation& op) {
  SyncCardModel m;
  m.kind = SyncCardKind::tagCreation;
  m.heading = QStringLiteral("Creación de etiqueta por revisar");
  const QString name = patchText(op, "name").value_or(QString());
  const QString colour = patchText(op, "color").value_or(QString());
  const bool available = c.reviewRefreshDone && !c.tagsError && !c.offline && c.user.has_value();
  m.lines.push_back(line(QStringLiteral("Nombre: ") + name));
  SyncCardLine requested = line(QStringLiteral("Color solicitado"));
  requested.key = QStringLiteral("tag-review-requested-color");
  requested.dotSize = kRequestedDot;
  requested.dot = syncHexColor(colour);
  requested.keyOnDot = true;
  m.lines.push_back(requested);
  if (c.user) m.lines.push_back(line(QStringLiteral("Cuenta: ") + c.user->email));
  m.lines.push_back(
      line(QStringLiteral("Actualiza tu catálogo y revisa las etiquetas con este nombre antes de confirmar."),
           SyncLineStyle::small));
  if (c.tagsError && c.reviewRefreshDone)
    m.lines.push_back(line(QStringLiteral("No se pudo actualizar el catálogo. Vuelve a intentarlo."),
                           SyncLineStyle::small));
  if (available) {
    const QString wanted = name.trimmed().toLower();
    std::vector<SyncCardLine> matches;
    for (const FocusTag& tag : c.tags) {
      if (tag.userId != c.user->id || tag.name.trimmed().toLower() != wanted) continue;
      SyncCardLine match = line(tag.name);
      match.key = QStringLiteral("tag-review-match-") + tag.id;
      match.dotSize = kMatchDot;
      match.dot = syncHexColor(tag.color);
      matches.push_back(match);
    }
    m.lines.push_back(line(matches.empty()
                               ? QStringLiteral("No hay etiquetas con este nombre en tu catálogo.")
                               : QStringLiteral("Etiquetas con este nombre en tu catálogo:")));
    m.lines.insert(m.lines.end(), matches.begin(), matches.end());
    m.lines.push_back(line(QStringLiteral(
        "La coincidencia ayuda a revisar el resultado. Confirma tu revisión para cerrar esta acción.")));
    m.buttons.push_back(
        button(QStringLiteral("Ya revisé el catálogo"), SyncCardAction::resolve, true, false));
  } else {
    m.buttons.push_back(
        button(QStringLiteral("Actualizar catálogo"), SyncCardAction::refresh, false, true, !c.refreshing));
  }
  return m;
}

enum class Family { none, group, sprint, document, workflow };

Family familyOf(const QString& path) {
  if (path.startsWith(QLatin1String("/api/groups"))) return Family::group;
  if (path.startsWith(QLatin1String("/api/sprints"))) return Family::sprint;
  if (path.startsWith(QLatin1String("/api/documents"))) return Family::document;
  if (path.startsWith(QLatin1String("/api/workflow/native"))) return Family::workflow;
  return Family::none;
}

QString statusLabel(const DravelController& c, const std::optional<QString>& status,
                    const std::optional<QString>& customId, const std::optional<QString>& owner) {
  if (customId && !customId->isEmpty()) {
    const CustomStatus* found = findRow(c.statuses, [&](const CustomStatus& s) {
      return s.id == *customId && owner && s.userId == *owner && status && s.category == *status;
    });
    return found ? found->name : QStringLiteral("Estado personalizado no disponible");
  }
  if (status == QLatin1String("pending")) return QStringLiteral("Pendiente");
  if (status == QLatin1String("in_progress")) return QStringLiteral("En progreso");
  if (status == QLatin1String("completed")) return QStringLiteral("Completada");
  return QStringLiteral("Estado no disponible");
}

SyncCardModel structureCard(const DravelController& c, const PendingOperation& op) {
  SyncCardModel m;
  m.kind = SyncCardKind::structure;
  const QString path = pathOf(op);
  const QString method = methodOf(op);
  const Family family = familyOf(path);
  const bool stateChange = method == QLatin1String("POST") &&
                           (family == Family::group || family == Family::sprint) &&
                           path.endsWith(QLatin1String("/state"));
  QString noun = QStringLiteral("tarjetas");
  switch (family) {
    case Family::workflow:
      noun = QStringLiteral("flujo de trabajo");
      break;
    case Family::group:
      noun = QStringLiteral("grupo");
      break;
    case Family::sprint:
      noun = QStringLiteral("sprint");
      break;
    case Family::document:
      noun = QStringLiteral("documento");
      break;
    case Family::none:
      break;
  }
  QString verb;
  if (family == Family::workflow) {
    const QString action = patchText(op, "action").value_or(QString());
    verb = action == QLatin1String("add")      ? QStringLiteral("Adición")
           : action == QLatin1String("remove") ? QStringLiteral("Retiro")
           : action == QLatin1String("move")   ? QStringLiteral("Orden")
           : action == QLatin1String("clear")  ? QStringLiteral("Limpieza")
                                               : QStringLiteral("Cambio");
  } else if (stateChange) {
    verb = QStringLiteral("Cambio de estado");
  } else if (method == QLatin1String("DELETE")) {
    verb = QStringLiteral("Eliminación");
  } else if (method == QLatin1String("PUT")) {
    verb = QStringLiteral("Cambio");
  } else {
    verb = QStringLiteral("Creación");
  }
  m.heading = verb + QStringLiteral(" de ") + noun + QStringLiteral(" por revisar");

  const qsizetype colon = op.resourceId.indexOf(QLatin1Char(':'));
  const QString target = colon < 0 ? op.resourceId : op.resourceId.mid(colon + 1);
  const bool post = method == QLatin1String("POST");
  const bool signedIn = c.user.has_value();
  std::optional<QString> name;
  if (stateChange && !signedIn) {
    // A state change names nothing without a user.
  } else if (family == Family::workflow) {
    name = QStringLiteral("Flujo personal");
  } else if (family == Family::group) {
    if (post && !stateChange && signedIn) {
      name = patchText(op, "title");
    } else if (const TaskGroup* g = groupWithId(c, target)) {
      name = g->title;
    }
  } else if (family == Family::sprint) {
    const auto groupId = patchText(op, "groupId");
    if (post && !stateChange && groupId && c.canEditGroup(*groupId)) {
      name = patchText(op, "name");
    } else if (const Sprint* s = findRow(c.sprints, [&](const Sprint& s) { return s.id == target; })) {
      name = s->name;
    }
  } else if (family == Family::document) {
    bool ownLinks = post && signedIn;
    if (ownLinks) {
      const Json* links = json::find(op.patch, "linkedGroupIds");
      const QStringList ids = links ? json::stringItems(*links) : QStringList();
      // A list holding anything but texts names no group of the user.
      const bool allTexts =
          !links || !links->is_array() || static_cast<qsizetype>(links->size()) == ids.size();
      ownLinks = allTexts && std::all_of(ids.begin(), ids.end(), [&](const QString& id) {
                   const TaskGroup* g = groupWithId(c, id);
                   return g && g->userId == c.user->id;
                 });
    }
    if (ownLinks) {
      name = patchText(op, "title");
    } else if (const TaskDocument* d =
                   findRow(c.documents, [&](const TaskDocument& d) { return d.id == target; })) {
      name = d->title;
    }
  }
  m.name = name && !name->isEmpty() ? *name : kNoResource;

  if (stateChange && signedIn) {
    std::optional<QString> owner, status, custom;
    bool found = false;
    if (family == Family::group) {
      if (const TaskGroup* g = groupWithId(c, target)) {
        found = true;
        owner = g->userId;
        status = g->status
                     ? g->status
                     : (g->completed == true ? std::optional(QStringLiteral("completed")) : std::nullopt);
        custom = g->customStatusId;
      }
    } else if (const Sprint* s = findRow(c.sprints, [&](const Sprint& s) { return s.id == target; })) {
      found = true;
      owner = s->userId;
      status = s->status;
      custom = s->customStatusId;
    }
    if (found) {
      m.lines.push_back(
          line(QStringLiteral("Estado solicitado: ") +
                   statusLabel(c, patchText(op, "status"), patchText(op, "customStatusId"), owner),
               SyncLineStyle::small));
      if (c.reviewRefreshDone)
        m.lines.push_back(line(QStringLiteral("Estado actual: ") + statusLabel(c, status, custom, owner),
                               SyncLineStyle::small));
    }
  }
  m.lines.push_back(line(
      stateChange ? QStringLiteral("Actualiza y revisa el estado actual antes de permitir otro intento.")
      : op.phase == PendingPhase::conflict
          ? QStringLiteral("La versión cambió. Actualiza y revisa el recurso antes de permitir otro intento.")
          : QStringLiteral("Revisa el resultado y los posibles duplicados antes de permitir otro intento."),
      SyncLineStyle::small));
  if (!c.reviewRefreshDone) {
    m.buttons.push_back(button(kRefreshAndReview, SyncCardAction::refresh, false, true, !c.refreshing));
  } else if (family != Family::workflow || c.workflowReviewReady) {
    m.buttons.push_back(button(kReviewedRetry, SyncCardAction::resolve, true, false));
  } else {
    m.buttons.push_back(button(QStringLiteral("Comprobar flujo actual"), SyncCardAction::reviewWorkflow,
                               false, true, c.canMutateWorkflow()));
  }
  if (family == Family::workflow && c.workflowActionError)
    m.footer.push_back(line(*c.workflowActionError, SyncLineStyle::warning));
  return m;
}

SyncCardModel savedChangeCard(const DravelController& c, const PendingOperation& op) {
  SyncCardModel m;
  if (op.phase == PendingPhase::denied || op.phase == PendingPhase::parked) {
    m.kind = SyncCardKind::denied;
    m.heading = op.phase == PendingPhase::denied ? QStringLiteral("Acceso no disponible")
                                                 : QStringLiteral("No se pudo sincronizar");
    m.lines.push_back(line(deniedChangeLabel(c, op), SyncLineStyle::small));
    SyncCardButton retry = button(QStringLiteral("Reintentar"), SyncCardAction::retry, false, false);
    retry.small = true;
    retry.key = QStringLiteral("denied-retry-") + op.id;
    SyncCardButton discard =
        button(QStringLiteral("Descartar cambio"), SyncCardAction::discard, false, false);
    discard.small = true;
    discard.ghost = true;
    discard.key = QStringLiteral("denied-discard-") + op.id;
    m.buttons = {retry, discard};
    return m;
  }
  m.kind = op.phase == PendingPhase::conflict ? SyncCardKind::conflict : SyncCardKind::pending;
  m.heading = op.kind == PendingKind::document ? QStringLiteral("Cambio de documento pendiente")
                                               : QStringLiteral("Cambio de tarea pendiente");
  m.lines.push_back(
      line(QStringLiteral("Guardado en este dispositivo; espera sincronización."), SyncLineStyle::small));
  return m;
}

}  // namespace

SyncCardLine syncLine(QString text, SyncLineStyle style) {
  SyncCardLine out;
  out.text = std::move(text);
  out.style = style;
  return out;
}

SyncCardButton syncButton(QString label, SyncCardAction action, bool primary, bool refreshIcon,
                          bool enabled) {
  SyncCardButton out;
  out.label = std::move(label);
  out.action = action;
  out.primary = primary;
  out.refreshIcon = refreshIcon;
  out.enabled = enabled;
  return out;
}

QString syncStatusLine(const DravelController& c, bool anyUncertain) {
  if (c.syncError && !c.syncError->isEmpty()) return *c.syncError;
  if (c.offline) return QStringLiteral("Sin conexión. Los cambios guardados esperan conexión.");
  if (anyUncertain) return QStringLiteral("Hay acciones pendientes de revisión.");
  if (c.hasPendingWrites()) return QStringLiteral("Hay cambios pendientes de sincronización.");
  return QStringLiteral("Sin cambios pendientes.");
}

QString syncLinkLabel(const DravelController& c) {
  QString text;
  switch (c.linkState) {
    case WsLinkState::disconnected:
      text = QStringLiteral("Tiempo real: desconectado");
      break;
    case WsLinkState::connecting:
      text = QStringLiteral("Tiempo real: conectando…");
      break;
    case WsLinkState::connected:
      text = QStringLiteral("Tiempo real: conectado");
      break;
    case WsLinkState::reconnecting:
      text = QStringLiteral("Tiempo real: reconectando…");
      break;
  }
  if (c.lastEventAt && c.lastEventName) {
    text += QStringLiteral(" · último evento ") + *c.lastEventName + QStringLiteral(" a las ") +
            QDateTime::fromMSecsSinceEpoch(*c.lastEventAt).toLocalTime().toString(QStringLiteral("HH:mm:ss"));
  }
  return text;
}

QString retiredChangeLabel(const Json& entry) {
  const bool document = json::stringIfString(entry, "kind") == QLatin1String("document");
  QString text =
      document ? QStringLiteral("Cambio en un documento retirado: ")
               : QStringLiteral("Cambio en una ") + QStringLiteral("tarea") + QStringLiteral(" retirado: ");
  const Json* status = json::find(entry, "status");
  const bool forbidden = status && json::integerOnly(*status) == 403;
  text += forbidden ? QStringLiteral("sin acceso") : QStringLiteral("ya no existe");
  return text + QLatin1Char('.');
}

QString deniedChangeLabel(const DravelController& c, const PendingOperation& op) {
  std::optional<QString> title;
  if (const TaskItem* t = findRow(c.tasks, [&](const TaskItem& t) { return t.id == op.resourceId; })) {
    title = t->title;
  } else if (const TaskDocument* d =
                 findRow(c.documents, [&](const TaskDocument& d) { return d.id == op.resourceId; })) {
    title = d->title;
  }
  const QString subject =
      json::has(op.patch, "status") ? QStringLiteral("el estado") : QStringLiteral("un cambio");
  const QString quoted = title ? QStringLiteral(" en \"") + *title + QLatin1Char('"') : QString();
  if (op.phase == PendingPhase::parked)
    return QStringLiteral("No se pudo enviar ") + subject + quoted +
           QStringLiteral(" tras varios intentos. Sigue guardado aquí.");
  if (title)
    return QStringLiteral("No se pudo aplicar ") + subject + quoted +
           QStringLiteral(": sin acceso o ya no disponible.");
  return QStringLiteral("No se pudo aplicar ") + subject +
         QStringLiteral(" en un elemento al que ya no tienes acceso.");
}

QString gradeLabel(const Json* grade) {
  static const QString names[] = {QStringLiteral("Otra vez"), QStringLiteral("Difícil"),
                                  QStringLiteral("Regular"), QStringLiteral("Bien"), QStringLiteral("Fácil")};
  if (grade) {
    if (const auto value = json::integerOnly(*grade); value && *value >= 0 && *value <= 4)
      return names[*value];
  }
  return QStringLiteral("Sin dato");
}

QString syncFocusGroupId(const PendingOperation& op) {
  return json::stringIfString(op.base, "focusGroupId").value_or(QString());
}

QColor syncHexColor(const QString& text) {
  static const QRegularExpression pattern(QStringLiteral("^#([0-9a-fA-F]{6})$"));
  if (!pattern.match(text).hasMatch()) return {};
  return QColor::fromRgb(text.mid(1).toUInt(nullptr, 16) | 0xFF000000u);
}

SyncCardKind syncCardKind(const PendingOperation& op, bool action) {
  if (!action) {
    if (op.phase == PendingPhase::denied || op.phase == PendingPhase::parked) return SyncCardKind::denied;
    return op.phase == PendingPhase::conflict ? SyncCardKind::conflict : SyncCardKind::pending;
  }
  if (!syncFocusGroupId(op).isEmpty()) return SyncCardKind::focusTime;
  const QString path = pathOf(op);
  if (op.resourceId.startsWith(QLatin1String("schedule:")) && path.endsWith(QLatin1String("/schedule")))
    return SyncCardKind::schedule;
  if (op.resourceId == QLatin1String("create-tag") && path == QLatin1String("/api/tags"))
    return SyncCardKind::tagCreation;
  if (op.resourceId == QLatin1String("create-task")) return SyncCardKind::taskCreation;
  if (path == QLatin1String("/api/flashcards") && patchText(op, "action") == QLatin1String("review"))
    return SyncCardKind::flashcardReview;
  return SyncCardKind::structure;
}

SyncCardModel syncCardModel(const DravelController& c, const PendingOperation& op, bool action) {
  if (!action) return savedChangeCard(c, op);
  switch (syncCardKind(op, true)) {
    case SyncCardKind::focusTime:
      return focusTimeCard(op);
    case SyncCardKind::tagCreation:
      return tagCreationCard(c, op);
    case SyncCardKind::taskCreation:
      return taskCreationCard(c, op);
    case SyncCardKind::flashcardReview:
      return flashcardCard(c, op);
    case SyncCardKind::schedule: {
      SyncCardModel m;
      m.kind = SyncCardKind::schedule;
      return m;
    }
    default:
      return structureCard(c, op);
  }
}

}  // namespace dravel
