#include "app/presentation/features/notes/note_row.h"

#include <QDateTime>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <algorithm>

#include "app/models/base/iso8601.h"
#include "app/state/signals/ai_effect_registry.h"
#include "app/ui/ai/dv_ai_effects.h"
#include "app/ui/ai/dv_ai_text.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

namespace {

constexpr double kAvatarSize = 28;
constexpr double kAvatarTint = 0.10;
constexpr double kBubbleRadius = 12;
constexpr double kContentSize = 14;
constexpr double kSendingOpacity = 0.5;
constexpr double kFailedOpacity = 0.85;
constexpr double kDeleteBox = 24;
constexpr double kDeleteIcon = 14;
constexpr double kAiMarkSize = 12;
const char* const kMonths[] = {"ene", "feb", "mar", "abr", "may", "jun",
                               "jul", "ago", "sep", "oct", "nov", "dic"};

}  // namespace

std::vector<WorkflowNote> notesNewestFirst(std::vector<WorkflowNote> notes) {
  if (notes.size() < 2) return notes;
  std::vector<std::int64_t> instants;
  for (const auto& note : notes) {
    const auto instant = note.createdAt ? parseIso8601Ms(*note.createdAt) : std::nullopt;
    if (!instant) {
      std::reverse(notes.begin(), notes.end());
      return notes;
    }
    instants.push_back(*instant);
  }
  std::vector<std::size_t> order(notes.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (instants[a] != instants[b]) return instants[a] > instants[b];
    return a > b;
  });
  std::vector<WorkflowNote> sorted;
  sorted.reserve(notes.size());
  for (const auto i : order) sorted.push_back(std::move(notes[i]));
  return sorted;
}

QString noteAuthorLabel(const WorkflowNote& note) {
  if (note.originKind == QLatin1String("agent")) return QStringLiteral("IA de Olmar");
  if (note.authorName && !note.authorName->trimmed().isEmpty()) return *note.authorName;
  if (note.authorEmail && !note.authorEmail->trimmed().isEmpty()) return *note.authorEmail;
  return QStringLiteral("Usuario");
}

QString noteInitials(const QString& label) {
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  const QStringList words = label.trimmed().split(blanks, Qt::SkipEmptyParts);
  QString initials;
  for (qsizetype i = 0; i < std::min<qsizetype>(2, words.size()); ++i)
    initials += words[i].left(words[i].at(0).isHighSurrogate() ? 2 : 1).toUpper();
  return initials;
}

QString noteDateLabel(const std::optional<QString>& createdAt) {
  const auto ms = createdAt ? parseIso8601Ms(*createdAt) : std::nullopt;
  if (!ms) return {};
  const QDateTime local = QDateTime::fromMSecsSinceEpoch(*ms).toLocalTime();
  return QStringLiteral("%1 de %2, %3")
      .arg(local.date().day())
      .arg(QString::fromLatin1(kMonths[local.date().month() - 1]))
      .arg(local.time().toString(QStringLiteral("HH:mm")));
}

// The author's initials, or the AI glyph, in a tinted circle.
class NoteRow::Avatar final : public QWidget {
 public:
  explicit Avatar(QWidget* parent) : QWidget(parent) {
    const int side = DvTokens::ipx(this, kAvatarSize);
    setFixedSize(side, side);
  }
  void set(const QString& initials, bool assistant) {
    _initials = initials;
    _assistant = assistant;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const auto& palette = DravelPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(dvWithAlpha(palette.accent, kAvatarTint));
    p.drawEllipse(rect());
    if (_assistant) {
      dvPaintIcon(p, rect(), DvIconRef("sparkles"), DvTokens::px(this, 14), palette.accent);
      return;
    }
    const auto style = dvTextStyle(DvTextRole::caption, palette.accent, 600);
    p.setFont(style.fontFor(this));
    p.setPen(palette.accent);
    p.drawText(rect(), Qt::AlignCenter, _initials);
  }

 private:
  QString _initials;
  bool _assistant = false;
};

// The rounded surface behind a note's text.
class NoteRow::Bubble final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    const auto& palette = DravelPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(palette.surfaceAlt);
    const double r = DvTokens::px(this, kBubbleRadius);
    p.drawRoundedRect(QRectF(rect()), r, r);
  }
};

NoteRow::NoteRow(AiEffectRegistry* registry, NoteRowState state, QWidget* parent)
    : QWidget(parent), _registry(registry), _state(std::move(state)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(DvTokens::ipx(this, DvTokens::gapMd));
  _avatar = new Avatar(this);
  row->addWidget(_avatar, 0, Qt::AlignTop);

  auto* bubble = new Bubble;
  auto* column = new QVBoxLayout(bubble);
  const int pad = DvTokens::ipx(this, 10);
  column->setContentsMargins(pad, DvTokens::ipx(this, 8), pad, pad);
  column->setSpacing(DvTokens::ipx(this, DvTokens::gapXs));
  auto* head = new QHBoxLayout;
  head->setSpacing(DvTokens::ipx(this, DvTokens::gapSm));
  _aiMark = new DravelIcon(QStringLiteral("sparkles"), kAiMarkSize);
  _author = new DvLabel(QString(), DvTextRole::label);
  _date = new DvLabel(QString(), DvTextRole::caption, DvColorRole::textFaint);
  _delete = new DvIconButton(DvIconRef("trash-2"), nullptr, QStringLiteral("Eliminar nota"));
  _delete->setObjectName(QStringLiteral("note-delete"));
  _delete->setTone(DvTone::danger);
  _delete->setBoxSize(kDeleteBox);
  _delete->setIconSize(kDeleteIcon);
  head->addWidget(_aiMark);
  head->addWidget(_author);
  head->addWidget(_date);
  head->addStretch(1);
  head->addWidget(_delete);
  column->addLayout(head);
  DvTextStyle content;
  content.size = kContentSize;
  content.color = DravelPalette::of(this).text;
  _content = new DvAiText(QString(), content, 0);
  _content->setObjectName(QStringLiteral("note-content"));
  column->addWidget(_content);
  _error = new DvLabel(QString(), DvTextRole::caption, DvColorRole::danger);
  _error->setMaxLines(0);
  column->addWidget(_error);
  _failedActions = new QWidget;
  auto* actions = new QHBoxLayout(_failedActions);
  actions->setContentsMargins(0, 0, 0, 0);
  actions->setSpacing(DvTokens::ipx(this, DvTokens::gapSm));
  _retry = new DvButton(QStringLiteral("Reintentar"), nullptr, DvButtonVariant::ghost, DvButtonSize::sm);
  _retry->setObjectName(QStringLiteral("note-retry"));
  _discard = new DvButton(QStringLiteral("Descartar"), nullptr, DvButtonVariant::ghost, DvButtonSize::sm);
  _discard->setObjectName(QStringLiteral("note-discard"));
  actions->addWidget(_retry);
  actions->addWidget(_discard);
  actions->addStretch(1);
  column->addWidget(_failedActions);

  // An assistant's note plays its effect once when the thread first shows it.
  if (assistant()) {
    _host = new DvAiEffectHost(_registry, AiEffectRegistry::noteKey(_state.note.id), bubble, kBubbleRadius,
                               QPointF(-1, 1));
  } else {
    _host = bubble;
  }
  row->addWidget(_host, 1);

  auto* fade = new QGraphicsOpacityEffect(this);
  setGraphicsEffect(fade);
  connect(&_opacity, &DvAnimation::valueChanged, this, [fade](double value) { fade->setOpacity(value); });
  apply();
  _opacity.setValue(_state.sendState == NoteSendState::sending  ? kSendingOpacity
                    : _state.sendState == NoteSendState::failed ? kFailedOpacity
                                                                : 1.0);
  fade->setOpacity(_opacity.value());
}

bool NoteRow::assistant() const { return _state.note.originKind == QLatin1String("agent"); }

void NoteRow::update(NoteRowState state) {
  _state = std::move(state);
  apply();
  const double target = _state.sendState == NoteSendState::sending  ? kSendingOpacity
                        : _state.sendState == NoteSendState::failed ? kFailedOpacity
                                                                    : 1.0;
  if (target != _opacity.target()) _opacity.animateTo(target, DvMotion::d(this), QEasingCurve::InOutCubic);
  if (auto* host = qobject_cast<DvAiEffectHost*>(_host)) host->sync();
}

void NoteRow::apply() {
  const auto& note = _state.note;
  const QString label = noteAuthorLabel(note);
  _avatar->set(noteInitials(label), assistant());
  _aiMark->setVisible(assistant());
  _author->setText(label);
  const QString date = noteDateLabel(note.createdAt);
  _date->setText(date);
  _date->setVisible(!date.isEmpty());
  _delete->setVisible(_state.canDelete);
  _delete->setOnPressed(_state.canDelete ? _state.onDelete : nullptr);
  _content->setText(note.content);
  const bool failed = _state.sendState == NoteSendState::failed;
  _error->setText(_state.sendError.value_or(QStringLiteral("No se pudo enviar.")));
  _error->setVisible(failed);
  _failedActions->setVisible(failed);
  _retry->setOnPressed(_state.onRetry);
  _discard->setOnPressed(_state.onDiscard);
}

}  // namespace dravel
