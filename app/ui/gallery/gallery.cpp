#include "app/ui/gallery/gallery.h"

#include <QPainter>
#include <QVBoxLayout>

#include "app/ui/controls/dv_label.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel::gallery {

namespace {

std::vector<Section>& sections() {
  static std::vector<Section> list;
  return list;
}

// The page background in the theme's colour.
class Page final : public QWidget {
 public:
  explicit Page(QWidget* parent) : QWidget(parent) { setAutoFillBackground(false); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), DravelPalette::of(this).bg);
  }
};

}  // namespace

void addGallerySection(const QString& title, SectionBuilder build, int order) {
  auto& list = sections();
  auto at =
      std::upper_bound(list.begin(), list.end(), order, [](int o, const Section& s) { return o < s.order; });
  list.insert(at, Section{title, std::move(build), order});
}

const std::vector<Section>& gallerySections() { return sections(); }

QWidget* buildGalleryPage(QWidget* parent) {
  auto* page = new Page(parent);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(24, 24, 24, 32);
  layout->setSpacing(12);
  for (const auto& section : gallerySections()) {
    auto* heading = new DvLabel(section.title, DvTextRole::heading, DvColorRole::text, page);
    heading->setObjectName(QStringLiteral("gallery-heading"));
    layout->addSpacing(12);
    layout->addWidget(heading);
    QWidget* body = section.build();
    body->setParent(page);
    layout->addWidget(body);
  }
  layout->addStretch(1);
  return page;
}

int galleryPageHeight(QWidget* page, int width) {
  QLayout* layout = page->layout();
  return layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalSizeHint().height();
}

QWidget* captioned(QWidget* control, const QString& caption) {
  auto* cell = new QWidget;
  auto* layout = new QVBoxLayout(cell);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  layout->addWidget(control, 0, Qt::AlignLeft);
  auto* label = new DvLabel(caption, DvTextRole::caption, DvColorRole::textFaint);
  layout->addWidget(label, 0, Qt::AlignLeft);
  return cell;
}

QWidget* flowRow(std::vector<QWidget*> widgets, int spacing) {
  auto* row = new QWidget;
  auto* layout = new FlowLayout(row, spacing);
  for (QWidget* w : widgets) layout->addWidget(w);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  row->setSizePolicy(policy);
  return row;
}

QWidget* column(std::vector<QWidget*> rows, int spacing) {
  auto* col = new QWidget;
  auto* layout = new QVBoxLayout(col);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  for (QWidget* w : rows) layout->addWidget(w);
  return col;
}

}  // namespace dravel::gallery
