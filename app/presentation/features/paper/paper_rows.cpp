#include "app/presentation/features/paper/paper_rows.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <vector>

#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

namespace {

constexpr double kLabelIconSize = 14;
constexpr int kLabelGap = 8;
constexpr int kBarePadX = 6;

}  // namespace

PaperPropRow::PaperPropRow(const QString& label, const DvIconRef& icon, QWidget* value, QWidget* trailing,
                           QWidget* parent)
    : QWidget(parent), _labelBlock(new QWidget(this)) {
  setObjectName(QStringLiteral("paper-prop-row"));
  _labelBlock->setObjectName(QStringLiteral("paper-prop-label"));
  auto* labelRow = new QHBoxLayout(_labelBlock);
  labelRow->setContentsMargins(0, 0, 0, 0);
  labelRow->setSpacing(kLabelGap);
  auto* iconView = new DravelIcon(icon.name, kLabelIconSize, QColor(), _labelBlock);
  auto* text = new DvLabel(label, DvTextRole::label, DvColorRole::textFaint, _labelBlock);
  text->setMaxLines(1);
  text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  labelRow->addWidget(iconView, 0, Qt::AlignVCenter);
  labelRow->addWidget(text, 1, Qt::AlignVCenter);
  _icon = iconView;
  _text = text;
  _labelBlock->setFixedHeight(kRowHeight);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(kLabelGap);
  row->setAlignment(Qt::AlignTop);
  row->addWidget(_labelBlock, 0, Qt::AlignTop);
  if (value != nullptr) {
    value->setParent(this);
    value->setMinimumHeight(kRowHeight);
    row->addWidget(value, 1, Qt::AlignVCenter);
  } else {
    row->addStretch(1);
  }
  if (trailing != nullptr) {
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("paper-prop-trailing"));
    box->setFixedHeight(kRowHeight);
    auto* boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(0, 0, 0, 0);
    boxRow->addWidget(trailing, 0, Qt::AlignCenter);
    row->addWidget(box, 0, Qt::AlignTop);
  }
  iconView->setColor(DravelPalette::of(this).textFaint);
  dvFollowEnvironment(this, [this, iconView] {
    iconView->setColor(DravelPalette::of(this).textFaint);
    follow();
  });
  dvFollowWidth(this, [this] { follow(); });
  follow();
}

bool PaperPropRow::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  // A row joining a form may widen the form's label column.
  if (event->type() == QEvent::ParentChange) follow();
  return handled;
}

int PaperPropRow::labelNeed() const {
  return _icon->sizeHint().width() + _labelBlock->layout()->spacing() + _text->sizeHint().width();
}

void PaperPropRow::follow() {
  const bool narrow = DvEnvironment::of(this).logicalWidth() < 640;
  const int least = DvTokens::ipx(this, narrow ? kNarrowLabelWidth : kLabelWidth);
  const int most = std::max(least, DvTokens::ipx(this, kLabelWidth));
  std::vector<PaperPropRow*> rows{this};
  if (QWidget* form = parentWidget())
    for (PaperPropRow* row : form->findChildren<PaperPropRow*>(Qt::FindDirectChildrenOnly))
      if (row != this) rows.push_back(row);
  int need = 0;
  for (const PaperPropRow* row : rows) need = std::max(need, row->labelNeed());
  // Set on every row of the form, so a row that never resizes keeps in step.
  const int width = std::clamp(need, least, most);
  for (PaperPropRow* row : rows) row->_labelBlock->setFixedWidth(width);
}

DvIconButton* paperAction(const DvIconRef& icon, const QString& tooltip, std::function<void()> onPressed) {
  auto* button = new DvIconButton(icon, std::move(onPressed), tooltip);
  button->setTone(DvTone::neutral);
  button->setFilled(false);
  return button;
}

DvLabel* paperSection(const QString& title) {
  auto* label = new DvLabel(title, DvTextRole::overline, DvColorRole::textFaint);
  label->setObjectName(QStringLiteral("paper-section"));
  return label;
}

PaperBare::PaperBare(QWidget* child, std::function<void()> onTap, QWidget* parent)
    : DvPressable(parent), _child(child) {
  setObjectName(QStringLiteral("paper-bare"));
  setOnTap(std::move(onTap));
  setCursorShape(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  if (_child) {
    _child->setParent(this);
    // The child is drawn, the whole area is the target.
    _child->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
}

QSize PaperBare::sizeHint() const {
  const int pad = DvTokens::ipx(this, kBarePadX);
  const QSize child = _child ? _child->sizeHint() : QSize();
  return {child.width() + 2 * pad, std::max(child.height(), DvTokens::ipx(this, kMinHeight))};
}

QSize PaperBare::minimumSizeHint() const { return {0, DvTokens::ipx(this, kMinHeight)}; }

void PaperBare::resizeEvent(QResizeEvent* event) {
  DvPressable::resizeEvent(event);
  if (!_child) return;
  const int pad = DvTokens::ipx(this, kBarePadX);
  const int h = std::min(_child->sizeHint().height(), height());
  _child->setGeometry(pad, (height() - h) / 2, std::max(0, width() - 2 * pad), h);
}

void PaperBare::paintEvent(QPaintEvent*) {
  if (!state().hovered) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double radius = DvTokens::px(this, DvTokens::rSm);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), radius, radius);
  p.fillPath(shape, DravelPalette::of(this).surfaceHover);
}

}  // namespace dravel
