#include "app/presentation/features/groups/governance/governance_widgets.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "app/ui/controls/dv_flow_layout.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_pressable.h"
#include "app/ui/controls/dv_scroll_bar.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_overlay.h"

namespace dravel::governance {

namespace {

constexpr double kLineGap = 12;
constexpr double kRowTextGap = 2;
constexpr double kScrollGap = 8;

// Takes every item out of `layout` without deleting its widget.
void emptyLayout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) delete item;
}

void heightForWidthPolicy(QWidget* widget) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  widget->setSizePolicy(policy);
}

}  // namespace

void KeyedWidgets::end() {
  for (auto it = _widgets.begin(); it != _widgets.end();) {
    if (_taken.contains(it.key()) && it.value()) {
      ++it;
      continue;
    }
    if (QWidget* gone = it.value().data()) {
      // Its key is free at once, though the widget goes only on the next turn.
      gone->setObjectName(QString());
      gone->hide();
      gone->deleteLater();
    }
    it = _widgets.erase(it);
  }
}

Column::Column(int spacing, QWidget* parent)
    : QWidget(parent), _layout(new QVBoxLayout(this)), _spacing(spacing) {
  _layout->setContentsMargins(0, 0, 0, 0);
  heightForWidthPolicy(this);
  dvFollowEnvironment(this, [this] { _layout->setSpacing(DvTokens::ipx(this, _spacing)); });
  _layout->setSpacing(DvTokens::ipx(this, _spacing));
}

void Column::setChildren(const std::vector<QWidget*>& children) {
  emptyLayout(_layout);
  for (QWidget* child : children) {
    if (!child) continue;
    _layout->addWidget(child);
    child->show();
  }
}

ChipRow::ChipRow(int gap, QWidget* parent)
    : QWidget(parent), _layout(new DvFlowLayout(this, gap)), _gap(gap) {
  heightForWidthPolicy(this);
  dvFollowEnvironment(this, [this] { _layout->setGap(DvTokens::ipx(this, _gap)); });
  _layout->setGap(DvTokens::ipx(this, _gap));
}

void ChipRow::setChildren(const std::vector<QWidget*>& children) {
  emptyLayout(_layout);
  for (QWidget* child : children) {
    if (!child) continue;
    _layout->addWidget(child);
    child->show();
  }
  updateGeometry();
}

int ChipRow::heightForWidth(int width) const { return _layout->heightForWidth(width); }

BodyScroll::BodyScroll(QWidget* content, int minimum, QWidget* parent)
    : QScrollArea(parent), _minimum(minimum) {
  setWidget(content);
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setAutoFillBackground(false);
  content->setAutoFillBackground(false);
  heightForWidthPolicy(this);
  // The viewport has no layout to pass the content's changes of size on.
  content->installEventFilter(this);
  // Room between the content and the bar while it shows.
  connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
    if (widget()) widget()->setContentsMargins(0, 0, max > 0 ? DvTokens::ipx(this, kScrollGap) : 0, 0);
  });
  setVerticalScrollBar(new DvScrollBar(Qt::Vertical));
}

bool BodyScroll::eventFilter(QObject* watched, QEvent* event) {
  if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
  return QScrollArea::eventFilter(watched, event);
}

int BodyScroll::heightForWidth(int width) const {
  const QWidget* content = widget();
  if (!content || !content->layout()) return _minimum;
  return dvLayoutHeightForWidth(content->layout(), width);
}

QSize BodyScroll::sizeHint() const {
  const QWidget* content = widget();
  const int w = content ? content->sizeHint().width() : 0;
  return QSize(w, heightForWidth(std::max(width(), w)));
}

QSize BodyScroll::minimumSizeHint() const {
  return QSize(0, std::min(DvTokens::ipx(this, _minimum), sizeHint().height()));
}

SwitchRow::SwitchRow(const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent),
      _title(new DvLabel(title, DvTextRole::body, DvColorRole::text)),
      _subtitle(new DvLabel(subtitle, DvTextRole::small, DvColorRole::textMuted)),
      _switch(new DvSwitch(false, {})) {
  _title->setWeight(QFont::Medium);
  _title->setMaxLines(0);
  _subtitle->setMaxLines(0);
  auto* texts = new QVBoxLayout;
  texts->setContentsMargins(0, 0, 0, 0);
  texts->setSpacing(DvTokens::ipx(this, kRowTextGap));
  texts->addWidget(_title);
  texts->addWidget(_subtitle);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(DvTokens::ipx(this, kLineGap));
  row->addLayout(texts, 1);
  row->addWidget(_switch, 0, Qt::AlignVCenter);
  heightForWidthPolicy(this);
}

int SwitchRow::heightForWidth(int width) const { return dvLayoutHeightForWidth(layout(), width); }

LabeledLine::LabeledLine(const QString& label, QWidget* control, QWidget* parent)
    : QWidget(parent), _label(new DvLabel(label, DvTextRole::small, DvColorRole::text)), _control(control) {
  _label->setMaxLines(0);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(DvTokens::ipx(this, kLineGap));
  row->addWidget(_label, 1, Qt::AlignVCenter);
  row->addWidget(control, 0, Qt::AlignVCenter);
  heightForWidthPolicy(this);
}

void LabeledLine::setLabel(const QString& label) { _label->setText(label); }

int LabeledLine::heightForWidth(int width) const { return dvLayoutHeightForWidth(layout(), width); }

}  // namespace dravel::governance

namespace dravel::governance {

namespace {
constexpr double kCardPadX = 14;
constexpr double kCardPadY = 10;
constexpr double kChevron = 16;
}  // namespace

LinesCard::LinesCard(QWidget* body, int lines, QWidget* parent)
    : QWidget(parent),
      _header(new DvPressable(this)),
      _title(new DvLabel({}, DvTextRole::label, DvColorRole::text)),
      _body(body),
      _holder(new QWidget(this)) {
  _title->setWeight(600);
  auto* texts = new QVBoxLayout;
  texts->setContentsMargins(0, 0, 0, 0);
  texts->setSpacing(DvTokens::ipx(this, kRowTextGap));
  texts->addWidget(_title);
  for (int i = 0; i < lines; ++i) {
    auto* line = new DvLabel({}, DvTextRole::caption, DvColorRole::textMuted);
    _lines.push_back(line);
    texts->addWidget(line);
  }
  auto* chevron = new DravelIcon(QStringLiteral("chevron-down"), kChevron);
  auto* headerRow = new QHBoxLayout(_header);
  const int padX = DvTokens::ipx(this, kCardPadX), padY = DvTokens::ipx(this, kCardPadY);
  headerRow->setContentsMargins(padX, padY, padX, padY);
  headerRow->setSpacing(DvTokens::ipx(this, DvTokens::gapMd));
  headerRow->addLayout(texts, 1);
  headerRow->addWidget(chevron, 0, Qt::AlignVCenter);
  for (QWidget* child : _header->findChildren<QWidget*>())
    child->setAttribute(Qt::WA_TransparentForMouseEvents);
  _header->setOnTap([this] { setExpanded(!_expanded); });
  _header->setFacePainter([this](QPainter& painter, const QRect& box, const DvPressState& state) {
    const auto& p = DravelPalette::of(_header);
    const QRectF r(box);
    const double radius = DvTokens::px(this, DvTokens::rLg);
    if (state.hovered) dvFillRounded(painter, r.adjusted(1, 1, -1, -1), radius - 1, p.surfaceHover);
    dvPaintFocusRing(painter, _header, r, radius, state.focused);
  });
  auto* holderLayout = new QVBoxLayout(_holder);
  holderLayout->setContentsMargins(padX, 0, padX, padY);
  holderLayout->setSpacing(0);
  if (body) holderLayout->addWidget(body);
  _holder->setVisible(false);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(1, 1, 1, 1);
  column->setSpacing(0);
  column->addWidget(_header);
  column->addWidget(_holder);
  heightForWidthPolicy(this);
  dvFollowEnvironment(this);
}

void LinesCard::setTitle(const QString& title) {
  _title->setText(title);
  _header->setSemanticLabel(title);
}

void LinesCard::setExpanded(bool expanded) {
  if (expanded == _expanded) return;
  _expanded = expanded;
  _holder->setVisible(expanded);
  if (auto* chevron = _header->findChild<DravelIcon*>())
    chevron->setName(expanded ? QStringLiteral("chevron-up") : QStringLiteral("chevron-down"));
  updateGeometry();
}

int LinesCard::heightForWidth(int width) const { return dvLayoutHeightForWidth(layout(), width); }

void LinesCard::paintEvent(QPaintEvent*) {
  const auto& p = DravelPalette::of(this);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  dvFillRounded(painter, QRectF(rect()), DvTokens::px(this, DvTokens::rLg), p.surface, p.border);
}

}  // namespace dravel::governance
