// Gallery sections of the AI pieces: a host playing each kind of effect, text
// resolving, the draw-in, the glow at fixed moments, and the signal pill of
// every kind and group in every state.
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <array>

#include "app/state/signals/ai_effect_registry.h"
#include "app/state/signals/task_signals_controller.h"
#include "app/ui/ai/dv_ai_effects.h"
#include "app/ui/ai/dv_ai_signal.h"
#include "app/ui/ai/dv_ai_signal_views.h"
#include "app/ui/ai/dv_ai_text.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_status.h"
#include "app/ui/controls/dv_surface.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/gallery/gallery.h"

namespace dravel::gallery {

namespace {

// The gallery's own registry: every effect is marked when its section is built.
AiEffectRegistry& registry() {
  static AiEffectRegistry instance;
  return instance;
}

struct KindCase {
  AiEffectKind kind;
  const char* caption;
  const char* key;
};
constexpr std::array<KindCase, 4> kKinds{
    {{AiEffectKind::appear, "appear", "gallery:appear"},
     {AiEffectKind::move, "move", "gallery:move"},
     {AiEffectKind::note, "note", "gallery:note"},
     {AiEffectKind::subtaskProgress, "subtaskProgress", "gallery:progress"}}};

// A workflow entry: a status mark drawn in, and a title; on a card or as a flat row.
QWidget* entry(const QString& title, int lines, bool card) {
  auto* body = new QWidget;
  auto* row = new QHBoxLayout(body);
  row->setContentsMargins(card ? 0 : 12, card ? 0 : 8, card ? 0 : 12, card ? 0 : 8);
  row->setSpacing(8);
  row->addWidget(new DvAiDrawIn(new DravelIcon(QStringLiteral("check-circle"), 16)), 0, Qt::AlignTop);
  row->addWidget(new DvAiText(title, std::nullopt, lines), 1);
  if (!card) {
    body->setFixedWidth(260);
    return body;
  }
  auto* surface = new DvSurface(body, 12);
  surface->setFixedWidth(260);
  return surface;
}

// The glow of one kind at a fixed t, over a small card.
class GlowFrame final : public QWidget {
 public:
  GlowFrame(AiEffectKind kind, double t) : _kind(kind), _t(t) {
    setFixedSize(96, 44);
    dvFollowEnvironment(this);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const auto& p = DravelPalette::of(this);
    QPainter painter(this);
    const QRectF area(rect());
    dvFillRounded(painter, area, DvTokens::rMd, p.surface, p.border);
    DvAiGlowPainter{&dvAiEffectSpec(_kind), p.accent,       p.isDark,
                    DvTokens::rMd,          QPointF(1, -1), DvEnvironment::of(this).scale()}
        .paint(painter, area, _t);
  }

 private:
  AiEffectKind _kind;
  double _t;
};

// The clockwise reveal of an icon at a fixed share of the turn.
class RevealFrame final : public QWidget {
 public:
  explicit RevealFrame(double amount) : _amount(amount) {
    setFixedSize(40, 40);
    dvFollowEnvironment(this);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const auto& p = DravelPalette::of(this);
    QImage image(size() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatioF());
    image.fill(Qt::transparent);
    {
      QPainter face(&image);
      face.setRenderHint(QPainter::Antialiasing);
      face.setPen(Qt::NoPen);
      face.setBrush(p.accent);
      face.drawEllipse(QRectF(rect()).adjusted(4, 4, -4, -4));
      face.setCompositionMode(QPainter::CompositionMode_DestinationIn);
      dvPaintClockwiseMask(face, QRectF(rect()), _amount);
    }
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), image);
  }

 private:
  double _amount;
};

QWidget* effectsSection() {
  static const QString kTitle = QStringLiteral("Revisar la propuesta de presupuesto del segundo trimestre");
  static const QString kNote =
      QStringLiteral("He resumido los tres comentarios del equipo y propongo cerrar la tarea mañana.");
  std::vector<DvAiEffectHost*> hosts;
  std::vector<QWidget*> cells;
  DvSubtaskProgress* progress = nullptr;
  for (const auto& k : kKinds) {
    const QString key = QString::fromLatin1(k.key);
    registry().mark(key, k.kind);
    QWidget* child = nullptr;
    double radius = 12;
    QPointF sparkle(-1, 1);
    switch (k.kind) {
      case AiEffectKind::appear:
        child = entry(kTitle, 3, true);
        break;
      case AiEffectKind::move:
        child = entry(QStringLiteral("Preparar la demo del cliente"), 1, false);
        radius = 0;
        sparkle = QPointF(-1, -1);
        break;
      case AiEffectKind::note: {
        // A note preview: two lines of the note, flat.
        auto* text = new DvAiText(kNote, std::nullopt, 2);
        text->setFixedWidth(244);
        auto* box = new QWidget;
        auto* inset = new QVBoxLayout(box);
        inset->setContentsMargins(8, 6, 8, 6);
        inset->addWidget(text);
        child = box;
        radius = 4;
        sparkle = QPointF(1, -1);
        break;
      }
      case AiEffectKind::subtaskProgress: {
        progress = new DvSubtaskProgress;
        progress->setFixedWidth(236);
        child = new DvSurface(progress, 12);
        break;
      }
    }
    auto* host = new DvAiEffectHost(&registry(), key, child, radius, sparkle);
    hosts.push_back(host);
    cells.push_back(captioned(host, QString::fromLatin1(k.caption)));
  }
  // The bar takes its own mark when its done count changes.
  const QString progressKey = AiEffectRegistry::subtaskProgressKey(QStringLiteral("gallery"));
  progress->setEffectMark(progressKey, dvSubtaskMarkTaker(&registry()));
  progress->setProgress(QStringLiteral("gallery"), 2, 5);
  registry().mark(progressKey, AiEffectKind::subtaskProgress);
  progress->setProgress(QStringLiteral("gallery"), 3, 5);

  auto* again = new DvButton(
      QStringLiteral("Repetir efectos"),
      [hosts, progress, progressKey] {
        for (std::size_t i = 0; i < hosts.size(); ++i) {
          registry().mark(hosts[i]->effectKey(), kKinds[i].kind);
          hosts[i]->sync();
        }
        registry().mark(progressKey, AiEffectKind::subtaskProgress);
        progress->setProgress(QStringLiteral("gallery"), progress->shownDone() == 3 ? 4 : 3, 5);
      },
      DvButtonVariant::secondary, DvButtonSize::sm);

  auto* plain =
      new DvAiText(QStringLiteral("Fuera de un anfitrión el texto se ve tal cual"), std::nullopt, 1);
  plain->setFixedWidth(260);

  std::vector<QWidget*> rows{flowRow(cells, 18),
                             flowRow({captioned(plain, "DvAiText sin efecto"), again}, 18)};
  for (const auto& k : kKinds) {
    std::vector<QWidget*> frames;
    for (double t : {0.02, 0.1, 0.25, 0.5, 0.9}) {
      frames.push_back(captioned(new GlowFrame(k.kind, t), QStringLiteral("%1 t=%2").arg(k.caption).arg(t)));
    }
    rows.push_back(flowRow(frames, 10));
  }
  std::vector<QWidget*> reveals;
  for (double a : {0.0, 0.25, 0.5, 0.75, 1.0})
    reveals.push_back(captioned(new RevealFrame(a), QStringLiteral("a=%1").arg(a)));
  rows.push_back(flowRow(reveals, 10));
  return column(rows);
}

DvAiSignalPill* pill(DvAiSignalPillOptions options) { return new DvAiSignalPill(std::move(options)); }

TaskSignal signalOf(TaskSignalKind kind) {
  TaskSignal signal;
  signal.id = QStringLiteral("s-") + wireValue(kind);
  signal.taskId = QStringLiteral("t1");
  signal.kind = kind;
  return signal;
}

// An icon that takes its style from the window it is shown in.
DvAiSignalIcon* signalIcon(TaskSignalKind kind) {
  auto* icon = new DvAiSignalIcon(DvSignalStyle::of(DravelPalette::named("dark"), kind), 18);
  dvFollowEnvironment(icon,
                      [icon, kind] { icon->setStyle(DvSignalStyle::of(DravelPalette::of(icon), kind)); });
  return icon;
}

QWidget* pillsSection() {
  const auto noop = [] {};
  std::vector<QWidget*> kinds, compact, groups;
  for (TaskSignalKind kind : kTaskSignalKinds) {
    kinds.push_back(pill({.signal = signalOf(kind), .onTap = noop}));
    compact.push_back(pill({.signal = signalOf(kind), .compact = true, .onTap = noop}));
  }
  for (TaskSignalGroup group : kTaskSignalGroups) {
    groups.push_back(
        pill({.group = group, .count = group == TaskSignalGroup::needsYou ? 3 : 1, .onTap = noop}));
    groups.push_back(pill({.group = group, .count = 2, .compact = true, .onTap = noop}));
    groups.push_back(pill({.group = group, .count = 1, .iconOnly = true, .onTap = noop}));
  }

  auto* hovered = pill({.signal = signalOf(TaskSignalKind::needsReview), .onTap = noop});
  hovered->showState(DvPressState{true, false, false, true});
  auto* focused = pill({.signal = signalOf(TaskSignalKind::waitingReply), .onTap = noop});
  focused->showState(DvPressState{false, false, true, true});
  auto* holding = pill({.signal = signalOf(TaskSignalKind::doneFyi), .onDismiss = noop, .onTap = noop});
  holding->showHold(0.55);
  auto* warned = pill({.signal = signalOf(TaskSignalKind::blocked),
                       .onDismiss = noop,
                       .warning = QStringLiteral("No se pudo descartar el aviso."),
                       .onTap = noop});
  auto* warnedIcon = pill({.signal = signalOf(TaskSignalKind::blocked),
                           .iconOnly = true,
                           .warning = QStringLiteral("No se pudo descartar el aviso.")});
  auto* counted = pill({.group = TaskSignalGroup::working, .count = 12, .onTap = noop});
  auto* arriving = pill({.signal = signalOf(TaskSignalKind::working), .pulse = true, .onTap = noop});
  auto* inert = pill({.signal = signalOf(TaskSignalKind::needsReview)});
  auto* narrow = pill({.signal = signalOf(TaskSignalKind::needsReview), .compact = true, .onTap = noop});
  narrow->setFixedWidth(50);
  auto* roomy = pill({.signal = signalOf(TaskSignalKind::needsReview), .compact = true, .onTap = noop});
  roomy->setFixedWidth(60);

  auto* spinning = signalIcon(TaskSignalKind::working);
  auto* still = signalIcon(TaskSignalKind::needsReview);

  return column(
      {flowRow(kinds, 10), flowRow(compact, 10), flowRow(groups, 10),
       flowRow({captioned(hovered, "hover"), captioned(focused, "focus"), captioned(holding, "holding 55 %"),
                captioned(warned, "warning"), captioned(warnedIcon, "icon-only warning"),
                captioned(counted, "count 12"), captioned(arriving, "pulse"), captioned(inert, "sin onTap"),
                captioned(narrow, "compact 50 px"), captioned(roomy, "compact 60 px")},
               14),
       flowRow({captioned(spinning, "working icon"), captioned(still, "needs review icon")}, 14)});
}

// A controller of its own with a few signals, kept for the gallery's life.
TaskSignalsController& gallerySignals() {
  static TaskSignalsController* controller = [] {
    auto* made = new TaskSignalsController([](const TaskSignal&) {}, []() -> RequestFunction { return {}; });
    const auto put = [made](const char* id, const char* task, const char* kind, const char* subtask) {
      Json signal{{"id", id},
                  {"taskId", task},
                  {"kind", kind},
                  {"message", "Mensaje del asistente"},
                  {"sourceLabel", "Asistente"}};
      if (subtask) signal["subtaskId"] = subtask;
      made->applyEvent(
          Json{{"taskId", task}, {"subtaskId", subtask ? Json(subtask) : Json()}, {"signal", signal}});
    };
    put("g1", "t1", "needs_review", nullptr);
    put("g2", "t1", "waiting_reply", "t1-a");
    put("g3", "t2", "working", nullptr);
    put("g4", "t2", "blocked", "t2-a");
    put("g5", "t2", "done_fyi", "t2-b");
    return made;
  }();
  return *controller;
}

std::optional<QString> galleryTitle(const QString& id) {
  if (id == QLatin1String("t1")) return QStringLiteral("Revisar la propuesta");
  if (id == QLatin1String("t2")) return QStringLiteral("Entrega al cliente");
  return std::nullopt;
}

QWidget* listsSection() {
  TaskSignalsController& signalsController = gallerySignals();
  auto* section = new DvAiSignalsSection(signalsController, galleryTitle, {}, [](const QString&) {});
  section->setFixedWidth(300);
  std::vector<QWidget*> titles;
  for (const char* id : {"t1", "t2"}) {
    const QString taskId = QString::fromLatin1(id);
    auto* title =
        new DvAiSignalTitle(taskId, std::nullopt, std::nullopt,
                            new DvLabel(*galleryTitle(taskId), DvTextRole::label), &signalsController, true);
    title->setFixedSize(420, 30);
    titles.push_back(title);
  }
  auto* narrow = new DvAiSignalTitle(QStringLiteral("t2"), std::nullopt, std::nullopt,
                                     new DvLabel(*galleryTitle(QStringLiteral("t2")), DvTextRole::label),
                                     &signalsController, true);
  narrow->setFixedSize(200, 30);
  auto* wrapped = new DvAiTaskChips(signalsController, QStringLiteral("t2"), true, true);
  wrapped->setFixedSize(120, 60);
  return column({section, column(titles),
                 flowRow({captioned(narrow, "200 px"), captioned(wrapped, "wrap 120 px")}, 14)});
}

const SectionRegistration kSections[] = {
    {QStringLiteral("Efectos de IA"), effectsSection, 600},
    {QStringLiteral("Avisos de IA"), pillsSection, 610},
    {QStringLiteral("Listas de avisos"), listsSection, 620},
};

}  // namespace

}  // namespace dravel::gallery
