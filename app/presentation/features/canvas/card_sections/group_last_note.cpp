#include "app/presentation/features/canvas/card_sections/group_last_note.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "app/platform/serial_chain.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_palette.h"

namespace dravel {

namespace {

constexpr double kGlyphSize = 11;
constexpr double kTextSize = 11;
constexpr double kBoxRadius = 8;

// The window's chain of last-note loads, kept with its controller.
class LastNoteChain final : public QObject {
 public:
  using QObject::QObject;
  SerialChain chain;
};

SerialChain& chainOf(DravelController& controller) {
  static const QString kName = QStringLiteral("group-last-note-chain");
  auto* holder = controller.findChild<LastNoteChain*>(kName, Qt::FindDirectChildrenOnly);
  if (!holder) {
    holder = new LastNoteChain(&controller);
    holder->setObjectName(kName);
  }
  return holder->chain;
}

QCoro::Task<> loadStep(QPointer<DravelController> controller, SerialChain::Awaiter turn, QString groupId) {
  auto held = co_await turn;
  if (!controller || controller->groupLastNoteLoaded(groupId)) co_return;
  // Never fails outward: a failed load leaves the group unloaded and the chain goes on.
  auto loading = controller->loadGroupLastNote(groupId);
  co_await std::move(loading);
}

class NoteGlyph final : public QWidget {
 public:
  explicit NoteGlyph(QWidget* parent = nullptr) : QWidget(parent) { setFixedSize(12, 12); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    dvPaintIcon(painter, QRectF(rect()), DvIconRef("message-square"), kGlyphSize,
                DravelPalette::of(this).textFaint);
  }
};

}  // namespace

GroupLastNote::GroupLastNote(DravelController& controller, QString groupId, QWidget* parent)
    : QWidget(parent), _controller(controller), _groupId(std::move(groupId)) {
  setObjectName(QStringLiteral("canvas-last-note-") + _groupId);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(14, 0, 14, 10);
  if (!controller.groupLastNoteLoaded(_groupId)) enqueue(controller, _groupId);
  connect(&controller, &DravelController::changed, this, [this] { sync(); });
  sync();
}

void GroupLastNote::build() {
  _box = new QWidget(this);
  layout()->addWidget(_box);
  auto* inner = new QVBoxLayout(_box);
  inner->setContentsMargins(10, 8, 10, 8);
  inner->setSpacing(3);
  auto* top = new QHBoxLayout;
  top->setSpacing(6);
  top->addWidget(new NoteGlyph, 0, Qt::AlignVCenter);
  _author = new DvLabel(QString(), DvTextRole::caption, DvColorRole::textFaint);
  _author->setObjectName(QStringLiteral("canvas-last-note-author"));
  _author->setSize(kTextSize);
  _author->setWeight(600);
  _author->setMaxLines(1);
  top->addWidget(_author, 1);
  inner->addLayout(top);
  _content = new DvLabel(QString(), DvTextRole::caption, DvColorRole::textMuted);
  _content->setObjectName(QStringLiteral("canvas-last-note-content"));
  _content->setSize(kTextSize);
  _content->setMaxLines(2);
  inner->addWidget(_content);
}

void GroupLastNote::enqueue(DravelController& controller, const QString& groupId) {
  startCaught(loadStep(&controller, chainOf(controller).turn(), groupId), "load a group's last note");
}

QString GroupLastNote::authorOf(const WorkflowNote& note) {
  if (note.authorName && !note.authorName->isEmpty()) return *note.authorName;
  if (note.authorEmail && !note.authorEmail->isEmpty()) return *note.authorEmail;
  return QStringLiteral("Nota");
}

void GroupLastNote::sync() {
  const bool loaded = _controller.groupLastNoteLoaded(_groupId);
  if (loaded) {
    _sawLoaded = true;
  } else if (_sawLoaded) {
    // The controller dropped its stored notes (a live note event): one fresh
    // load, so this line does not stay blank until the card is built anew.
    _sawLoaded = false;
    enqueue(_controller, _groupId);
  }
  const std::optional<WorkflowNote> note = _controller.lastNoteForGroup(_groupId);
  // The box is made with the group's first note: most groups have none.
  if (note && !_box) build();
  setVisible(note.has_value());
  if (!note) return;
  _author->setText(authorOf(*note));
  _content->setText(note->content);
  updateGeometry();
}

int GroupLastNote::heightForWidth(int width) const { return layout()->totalHeightForWidth(width); }

QSize GroupLastNote::sizeHint() const { return {320, heightForWidth(320)}; }

void GroupLastNote::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!_box) return;
  painter.setRenderHint(QPainter::Antialiasing);
  dvFillRounded(painter, QRectF(_box->geometry()), kBoxRadius, DravelPalette::of(this).surfaceAlt);
}

}  // namespace dravel
