#include "app/presentation/features/rich_content/rich_chips.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QTextBlock>
#include <QTextLayout>

#include "app/presentation/common_views.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_text.h"

namespace dravel {

namespace {

constexpr double kFillOpacity = 0.1;
constexpr double kBorderOpacity = 0.35;
const QString kTask = QStringLiteral("task");
const QString kDocument = QStringLiteral("document");
const QString kGroup = QStringLiteral("group");

bool hasStatusIcon(const QString& status) {
  return status == QLatin1String("completed") || status == QLatin1String("in_progress") ||
         status == QLatin1String("pending");
}

}  // namespace

RichChipLook resolveRichChip(const DravelController& controller, const QString& kind, const QString& id,
                             const QString& storedLabel, const DravelPalette& palette, bool opensDocuments) {
  RichChipLook look{storedLabel, palette.textMuted, QStringLiteral("info"), RichChipTarget::none, id};
  if (!controller.user) return look;
  if (kind == kTask) {
    for (const TaskItem& task : controller.tasks) {
      if (task.id != id || task.status == QLatin1String("trash")) continue;
      look.label = task.title;
      if (task.status == QLatin1String("completed"))
        look.color = dvToneColor(DvTone::success);
      else if (task.status == QLatin1String("in_progress"))
        look.color = palette.accent;
      if (hasStatusIcon(task.status)) look.icon = taskStatusIconName(task.status);
      look.target = RichChipTarget::task;
      break;
    }
  } else if (kind == kDocument) {
    for (const TaskDocument& document : controller.documents) {
      if (document.id != id) continue;
      look.label = document.title;
      look.icon = QStringLiteral("file-text");
      if (opensDocuments) look.target = RichChipTarget::document;
      break;
    }
  } else if (kind == kGroup) {
    for (const TaskGroup& group : controller.groups) {
      if (group.id != id) continue;
      look.label = group.title;
      look.icon = QStringLiteral("folder");
      break;
    }
  }
  return look;
}

RichChipSet::RichChipSet(const DravelController& controller, bool opensDocuments, QObject* parent)
    : QObject(parent), _controller(controller), _opensDocuments(opensDocuments) {
  setScale(_scale);
}

void RichChipSet::clear() { _chips.clear(); }

void RichChipSet::setScale(double scale) {
  _scale = scale;
  _font = DvText::label(QColor()).font(scale);
  const QFontMetricsF metrics(_font);
  _ascent = metrics.ascent();
  _descent = metrics.descent();
  _labelWidths.clear();
}

QTextCharFormat RichChipSet::add(QTextDocument* document, int position, const QString& kind,
                                 const QString& id, const QString& storedLabel, const QTextCharFormat& base) {
  QTextCharFormat format = base;
  format.setObjectType(kObjectType);
  format.setProperty(kIndexProperty, static_cast<int>(_chips.size()));
  format.setVerticalAlignment(QTextCharFormat::AlignBaseline);
  format.setAnchor(false);
  format.setFontUnderline(false);
  RichChipLook look = resolveRichChip(_controller, kind, id, storedLabel, _palette, _opensDocuments);
  const double width = widthOf(look);
  _chips.push_back({document, position, kind, id, storedLabel, std::move(look), width});
  return format;
}

void RichChipSet::attach(QTextDocument* document) {
  document->documentLayout()->registerHandler(kObjectType, this);
}

double RichChipSet::widthOf(const RichChipLook& look) {
  auto known = _labelWidths.constFind(look.label);
  if (known == _labelWidths.cend())
    known = _labelWidths.insert(look.label, QFontMetricsF(_font).horizontalAdvance(look.label));
  return (kPadX * 2 + kIconSize + kGap) * _scale + *known;
}

bool RichChipSet::resolveAll(const DravelPalette& palette) {
  _palette = palette;
  bool changed = false;
  for (Chip& chip : _chips) {
    RichChipLook look =
        resolveRichChip(_controller, chip.kind, chip.id, chip.stored, palette, _opensDocuments);
    if (look == chip.look) continue;
    changed = true;
    const double width = widthOf(look);
    chip.look = std::move(look);
    if (width == chip.width) continue;
    chip.width = width;
    if (chip.document) chip.document->markContentsDirty(chip.position, 1);
  }
  return changed;
}

int RichChipSet::chipAtPosition(const QTextDocument* document, int position) const {
  if (position < 0 || position >= document->characterCount()) return -1;
  if (document->characterAt(position) != QChar::ObjectReplacementCharacter) return -1;
  const QTextBlock block = document->findBlock(position);
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment fragment = it.fragment();
    if (position < fragment.position() || position >= fragment.position() + fragment.length()) continue;
    const QTextCharFormat format = fragment.charFormat();
    if (format.objectType() != kObjectType) return -1;
    return format.property(kIndexProperty).toInt();
  }
  return -1;
}

int RichChipSet::chipAt(const QTextDocument* document, const QPointF& point) const {
  const int hit = document->documentLayout()->hitTest(point, Qt::FuzzyHit);
  for (const int position : {hit, hit - 1}) {
    const int index = chipAtPosition(document, position);
    if (index < 0) continue;
    const QTextBlock block = document->findBlock(position);
    const QTextLayout* layout = block.layout();
    const QTextLine line = layout->lineForTextPosition(position - block.position());
    if (!line.isValid()) continue;
    const double x = line.cursorToX(position - block.position());
    const QRectF box(layout->position() + QPointF(x, line.y()),
                     QSizeF(_chips[static_cast<std::size_t>(index)].width, line.height()));
    if (box.contains(point)) return index;
  }
  return -1;
}

QSizeF RichChipSet::intrinsicSize(QTextDocument*, int, const QTextFormat& format) {
  const int index = format.property(kIndexProperty).toInt();
  if (index < 0 || index >= size()) return {};
  // Only the part above the baseline counts: the text layout puts an inline
  // object's bottom on the baseline, and the chip's label must sit on it.
  return {_chips[static_cast<std::size_t>(index)].width, kPadY * _scale + _ascent + 1};
}

void RichChipSet::drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int,
                             const QTextFormat& format) {
  const int index = format.property(kIndexProperty).toInt();
  if (index < 0 || index >= size()) return;
  const Chip& chip = _chips[static_cast<std::size_t>(index)];
  const double padY = kPadY * _scale;
  const QRectF box(rect.left(), rect.top(), chip.width, padY * 2 + _ascent + _descent);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kRadius * _scale, kRadius * _scale);
  painter->fillPath(path, dvWithAlpha(chip.look.color, kFillOpacity));
  painter->setPen(QPen(dvWithAlpha(chip.look.color, kBorderOpacity), 1));
  painter->drawPath(path);
  const double iconSize = kIconSize * _scale;
  const double left = box.left() + kPadX * _scale;
  const QRectF iconBox(left, box.center().y() - iconSize / 2, iconSize, iconSize);
  dvPaintIcon(*painter, iconBox, DvIconRef(chip.look.icon), iconSize, chip.look.color);
  painter->setFont(_font);
  painter->setPen(chip.look.color);
  painter->drawText(QPointF(left + iconSize + kGap * _scale, box.top() + padY + _ascent), chip.look.label);
  painter->restore();
}

}  // namespace dravel
