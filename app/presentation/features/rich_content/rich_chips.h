// Mention chips of the rich content view: what a mention resolves to in the
// live workspace, and the inline text object that draws it on the baseline.
#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QTextDocument>
#include <QTextObjectInterface>
#include <functional>
#include <vector>

#include "app/models/records/task_document.h"
#include "app/models/records/task_item.h"
#include "app/ui/foundation/dv_palette.h"

namespace dravel {

class DravelController;

enum class RichChipTarget { none, task, document };

struct RichChipLook {
  QString label;
  QColor color;
  QString icon;
  RichChipTarget target = RichChipTarget::none;
  QString targetId;
  bool operator==(const RichChipLook&) const = default;
};

// How a mention of `kind` and `id` shows in `controller`'s workspace; the
// stored label stands in when nothing resolves. Documents react only when
// the view opens them.
[[nodiscard]] RichChipLook resolveRichChip(const DravelController& controller, const QString& kind,
                                           const QString& id, const QString& storedLabel,
                                           const DravelPalette& palette, bool opensDocuments);

// Every chip of one view (its cells included), drawn as inline objects of
// the view's text documents.
class RichChipSet final : public QObject, public QTextObjectInterface {
  Q_OBJECT
  Q_INTERFACES(QTextObjectInterface)

 public:
  static constexpr int kObjectType = QTextFormat::UserObject + 33;
  static constexpr int kIndexProperty = QTextFormat::UserProperty + 33;
  static constexpr double kIconSize = 13;
  static constexpr double kLabelSize = 13;
  static constexpr double kGap = 4;
  static constexpr double kPadX = 6;
  static constexpr double kPadY = 3;
  static constexpr double kRadius = 6;

  RichChipSet(const DravelController& controller, bool opensDocuments, QObject* parent = nullptr);

  void clear();
  // Takes the label font anew too (the application's may have changed).
  void setScale(double scale);
  void setPalette(const DravelPalette& palette) { _palette = palette; }
  // Registers a chip at `position` of `document`, resolved at once; gives the
  // format of its character.
  [[nodiscard]] QTextCharFormat add(QTextDocument* document, int position, const QString& kind,
                                    const QString& id, const QString& storedLabel,
                                    const QTextCharFormat& base);
  // Lets `document` draw chips.
  void attach(QTextDocument* document);
  // Resolves every chip again; lays out anew only the blocks of chips whose
  // width changed. Gives whether any look changed.
  bool resolveAll(const DravelPalette& palette);

  [[nodiscard]] int size() const { return static_cast<int>(_chips.size()); }
  [[nodiscard]] const RichChipLook& look(int index) const {
    return _chips[static_cast<std::size_t>(index)].look;
  }
  // The chip under `point` (document coordinates) of `document`, or -1.
  [[nodiscard]] int chipAt(const QTextDocument* document, const QPointF& point) const;
  // The chip whose character is at `position` of `document`, or -1.
  [[nodiscard]] int chipAtPosition(const QTextDocument* document, int position) const;

  QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
  void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                  const QTextFormat& format) override;

 private:
  struct Chip {
    QPointer<QTextDocument> document;
    int position = 0;
    QString kind;
    QString id;
    QString stored;
    RichChipLook look;
    double width = 0;
  };
  [[nodiscard]] double widthOf(const RichChipLook& look);

  const DravelController& _controller;
  bool _opensDocuments;
  double _scale = 1;
  // The label font at the scale, and what it measures: a fresh font for each
  // chip costs a font lookup and a shaping of its label every time.
  QFont _font;
  double _ascent = 0;
  double _descent = 0;
  QHash<QString, double> _labelWidths;
  DravelPalette _palette;
  std::vector<Chip> _chips;
};

}  // namespace dravel
