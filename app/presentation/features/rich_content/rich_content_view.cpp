#include "app/presentation/features/rich_content/rich_content_view.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/presentation/features/rich_content/rich_chips.h"
#include "app/presentation/features/rich_content/rich_flow.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/foundation/dv_environment.h"

namespace dravel {

namespace {

constexpr int kCoverPadLeft = 16;
constexpr int kCoverPadTop = 8;
constexpr int kCoverPadRight = 16;
constexpr int kCoverPadBottom = 32;

std::optional<QString> userIdOf(const DravelController& controller) {
  if (!controller.user) return std::nullopt;
  return controller.user->id;
}

}  // namespace

DravelRichContent::DravelRichContent(const QString& html, DravelController& controller, OpenTask onOpenTask,
                                     OpenDocument onOpenDocument, QWidget* parent)
    : QWidget(parent),
      _controller(controller),
      _onOpenTask(std::move(onOpenTask)),
      _onOpenDocument(std::move(onOpenDocument)),
      _html(html),
      _safe(SafeRichContent::fromHtml(html)),
      _column(new QVBoxLayout(this)),
      _notice(new DvLabel(QString::fromUtf8(kPartialNotice), DvTextRole::small, DvColorRole::warning, this)),
      _chips(new RichChipSet(controller, static_cast<bool>(_onOpenDocument), this)),
      _scheduler(this, [this] { sync(); }) {
  setObjectName(QStringLiteral("rich-content"));
  _column->setContentsMargins(0, 0, 0, 0);
  _column->setSpacing(0);
  _column->setAlignment(Qt::AlignTop);
  _notice->setObjectName(QStringLiteral("rich-content-notice"));
  _notice->setMaxLines(0);
  _notice->setColor(dvToneColor(DvTone::warning));
  _notice->setSize(kNoticeSize);
  _column->addWidget(_notice);
  _column->addSpacing(kNoticeGap);
  connect(&controller, &DravelController::changed, this, [this] { _scheduler.schedule(); });
  // Colours and sizes are part of the built text: a new theme or scale builds
  // it again (and this builds it the first time).
  dvFollowEnvironment(this, [this] { rebuild(); });
}

DravelRichContent::~DravelRichContent() = default;

void DravelRichContent::setHtml(const QString& html) {
  if (html == _html) return;
  _html = html;
  _safe = SafeRichContent::fromHtml(html);
  rebuild();
}

void DravelRichContent::setTextStyle(double fontSize, double lineHeight) {
  _fontSize = fontSize;
  _lineHeight = lineHeight;
  rebuild();
}

std::size_t DravelRichContent::taskFingerprint() const {
  std::size_t hash = 0;
  for (const TaskItem& task : _controller.tasks) hash = qHashMulti(hash, task.id, task.title, task.status);
  return hash;
}

void DravelRichContent::rebuild() {
  const DvEnvironment& env = DvEnvironment::of(this);
  BuiltWith inputs{_safe.sharedTree(), env.palette(), env.scale(),         env.textScale(),
                   _fontSize,          _lineHeight,   QApplication::font()};
  if (inputs == _builtWith) return;
  _builtWith = std::move(inputs);
  const bool partial = _safe.partial();
  _notice->setVisible(partial);
  if (QLayoutItem* gap = _column->itemAt(1); gap != nullptr && gap->spacerItem() != nullptr) {
    gap->spacerItem()->changeSize(0, partial ? qRound(env.px(kNoticeGap)) : 0);
    _column->invalidate();
  }

  delete _flow;
  _chips->clear();
  _chips->setScale(env.scale() * env.textScale());
  _chips->setPalette(env.palette());
  RichRenderContext context;
  context.tree = _safe.sharedTree();
  context.chips = _chips;
  context.palette = env.palette();
  context.scale = env.scale() * env.textScale();
  context.fontSize = _fontSize;
  context.lineHeight = _lineHeight;
  _flow = new RichFlow(
      context, html::HtmlTree::root(), false, false, [this](int chip) { openChip(chip); }, this);
  _column->addWidget(_flow);
  ++_builds;
  _fingerprint = taskFingerprint();
  _documents = _controller.documents;
  _groups = _controller.groups;
  _userId = userIdOf(_controller);
  updateGeometry();
}

void DravelRichContent::sync() {
  if (_chips->size() == 0) return;
  const std::size_t fingerprint = taskFingerprint();
  const std::optional<QString> userId = userIdOf(_controller);
  if (fingerprint == _fingerprint && userId == _userId && _documents.sameAs(_controller.documents) &&
      _groups.sameAs(_controller.groups)) {
    return;
  }
  _fingerprint = fingerprint;
  _userId = userId;
  _documents = _controller.documents;
  _groups = _controller.groups;
  if (_chips->resolveAll(DvEnvironment::of(this).palette()) && _flow) _flow->repaintText();
}

void DravelRichContent::openChip(int index) {
  if (index < 0 || index >= _chips->size()) return;
  const RichChipLook& look = _chips->look(index);
  if (look.target == RichChipTarget::task && _onOpenTask) {
    for (const TaskItem& task : _controller.tasks) {
      if (task.id == look.targetId && task.status != QLatin1String("trash")) return _onOpenTask(task);
    }
  } else if (look.target == RichChipTarget::document && _onOpenDocument) {
    for (const TaskDocument& document : _controller.documents) {
      if (document.id == look.targetId) return _onOpenDocument(document);
    }
  }
}

int DravelRichContent::heightForWidth(int width) const { return _column->heightForWidth(width); }

QSize DravelRichContent::sizeHint() const {
  const int w = width() > 0 ? width() : 400;
  return {w, heightForWidth(w)};
}

EditorContentCover::EditorContentCover(const QString& html, DravelController& controller, QWidget* parent)
    : QWidget(parent),
      _content(new DravelRichContent(
          html, controller, [](const TaskItem&) {}, {}, this)) {
  setObjectName(QStringLiteral("editor-content-cover"));
  _content->setTextStyle(kFontSize, kLineHeight);
  _content->setMaximumWidth(kMaxWidth);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(kCoverPadLeft, kCoverPadTop, kCoverPadRight, kCoverPadBottom);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch(1);
  row->addWidget(_content, 100);
  row->addStretch(1);
  outer->addLayout(row);
  outer->addStretch(1);
}

int EditorContentCover::heightForWidth(int width) const { return layout()->heightForWidth(width); }

}  // namespace dravel
