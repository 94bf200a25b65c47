// The sheet of paper the document reader and the task detail are shown on:
// overline, large title, header actions, a divider and a scrolling body,
// either as a card over the window or as a full page.
#pragma once

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <vector>

class QScrollArea;

namespace dravel {

class DvLabel;
class DvRoute;

struct PaperModalFields {
  bool fullPage = false;
  QString kind;  // the overline word
  QString title;
  QString meta;  // after the overline word; empty shows the word alone
  std::vector<QWidget*> actions;
  QWidget* body = nullptr;
  int maxWidth = 760;            // the card's largest width
  QWidget* titleView = nullptr;  // in place of the title text
};

// Where the card stands in an area of `area` device-independent pixels at
// `scale`: below 640 logical pixels wide at the bottom centre, inset 6 and 8,
// at most the height minus 16; else centred, inset 20 and 24, at most the
// height minus 48. `contentHeight` is the card's own wanted height.
[[nodiscard]] QRect paperCardGeometry(QSize area, double scale, int maxWidth, int contentHeight);

class PaperModal final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kNarrowWidth = 640;
  static constexpr int kFullPageMaxWidth = 920;
  static constexpr const char* kMetaSeparator = "  \u00B7  ";

  explicit PaperModal(PaperModalFields fields, QWidget* parent = nullptr);

  [[nodiscard]] bool fullPage() const { return _fields.fullPage; }
  [[nodiscard]] QString overlineText() const;
  // The text after the overline word, for a frame that outlives its first values.
  void setMeta(const QString& meta);
  // The frame's rectangle inside this widget (the card, or the centred page column).
  [[nodiscard]] QRect frameRect() const;
  [[nodiscard]] QSize sizeHint() const override;
  // The card's height for its content at `width`, before any limit.
  [[nodiscard]] int contentHeight(int width) const;

  // Shows the card over `context`'s window as a route of the overlay stack.
  static DvRoute* showCard(QWidget* context, PaperModalFields fields);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void place();

  PaperModalFields _fields;
  QWidget* _frame;
  DvLabel* _overline;
  QScrollArea* _scroll;
  bool _placePending = false;
};

}  // namespace dravel
