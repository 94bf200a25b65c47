#include "app/presentation/features/canvas/card_sections/group_document_tags_picker.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/presentation/view_support.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_scroll_bar.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/overlays/dv_menu.h"
#include "app/ui/overlays/dv_overlay.h"

namespace dravel {

namespace {

constexpr int kSideInset = 12;
constexpr double kFieldRadius = 9;
constexpr double kMenuRadius = 12;
constexpr int kMenuInset = 8;
constexpr int kRowHeight = 44;
constexpr int kWindowMargin = 16;
const QString kPlaceholder = QStringLiteral("Filtrar por etiquetas…");

// One tag with its check box; the box ignores the pointer so the row takes every tap.
class TagRow final : public DvPressable {
 public:
  TagRow(const FocusTag& tag, bool selected, Action onTap, QWidget* parent = nullptr) : DvPressable(parent) {
    setObjectName(QStringLiteral("group-document-tag-") + tag.id);
    setMinimumHeight(kRowHeight);
    setSemanticLabel(tag.name);
    setOnTap(std::move(onTap));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 4, 0);
    auto* name = new DvLabel(tag.name, DvTextRole::label);
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(name, 1);
    _box = new DvCheckbox(selected, nullptr);
    _box->setTone(DvTone::violet);
    _box->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(_box);
    setFacePainter([this](QPainter& painter, const QRect& rect, const DvPressState& state) {
      if (state.hovered || state.focused)
        dvFillRounded(painter, QRectF(rect), 8,
                      dvWithAlpha(DravelPalette::of(this).surfaceHover, hoverAmount()));
    });
  }
  [[nodiscard]] DvCheckbox* box() const { return _box; }

 private:
  DvCheckbox* _box;
};

}  // namespace

QString documentTagsLabel(const DocumentTagsChoice& choice) {
  QStringList names;
  for (const FocusTag& tag : choice.tags)
    if (choice.isSelected && choice.isSelected(tag)) names << tag.name;
  return names.join(QStringLiteral(", "));
}

std::vector<FocusTag> visibleDocumentTags(const std::vector<FocusTag>& tags, const QString& query) {
  const QString needle = query.trimmed().toLower();
  std::vector<FocusTag> shown;
  for (const FocusTag& tag : tags)
    if (tag.name.toLower().contains(needle)) shown.push_back(tag);
  return shown;
}

GroupDocumentTagsMenu::GroupDocumentTagsMenu(DocumentTagsChoice choice, int width, QWidget* parent)
    : QWidget(parent),
      _choice(std::move(choice)),
      _search(new DvTextField),
      _scroll(new QScrollArea),
      _rows(new QWidget),
      _rowsLayout(new QVBoxLayout(_rows)) {
  setObjectName(QStringLiteral("group-document-tags-menu"));
  setFixedWidth(width);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kMenuInset, kMenuInset, kMenuInset, kMenuInset);
  layout->setSpacing(kMenuInset);
  _search->setObjectName(QStringLiteral("group-document-tags-search"));
  _search->setHint(QStringLiteral("Buscar etiquetas…"));
  _search->setPrefixIcon(QStringLiteral("search"));
  _search->setAutofocus(true);
  _search->setOnChanged([this](const QString& text) {
    _query = text;
    rebuild();
  });
  layout->addWidget(_search);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setWidgetResizable(true);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->setVerticalScrollBar(new DvScrollBar(Qt::Vertical));
  _scroll->setAutoFillBackground(false);
  _scroll->viewport()->setAutoFillBackground(false);
  _rowsLayout->setContentsMargins(0, 0, 0, 0);
  _rowsLayout->setSpacing(0);
  _scroll->setWidget(_rows);
  // setWidget() turns the fill on; the menu's own surface shows through.
  _rows->setAutoFillBackground(false);
  layout->addWidget(_scroll);
  rebuild();
}

void GroupDocumentTagsMenu::rebuild() {
  while (QLayoutItem* item = _rowsLayout->takeAt(0)) {
    if (QWidget* old = item->widget()) {
      // The row tapped may be among them: it goes once its tap has returned.
      old->hide();
      old->setObjectName(QString());
      old->deleteLater();
    }
    delete item;
  }
  const std::vector<FocusTag> shown = visibleDocumentTags(_choice.tags, _query);
  int height = 0;
  if (shown.empty()) {
    auto* none = new DvLabel(QStringLiteral("Sin etiquetas"), DvTextRole::small, DvColorRole::textMuted);
    none->setObjectName(QStringLiteral("group-document-tags-none"));
    none->setContentsMargins(12, 12, 12, 12);
    _rowsLayout->addWidget(none);
    height = none->heightForWidth(width() - 2 * kMenuInset) + 24;
    height = std::max(height, 40);
  }
  for (const FocusTag& tag : shown) {
    const bool selected = _choice.isSelected && _choice.isSelected(tag);
    _rowsLayout->addWidget(new TagRow(tag, selected, [this, tag] { toggle(tag); }));
    height += kRowHeight;
  }
  _scroll->setFixedHeight(std::min(kListMaxHeight, height));
  updateGeometry();
  adjustSize();
}

void GroupDocumentTagsMenu::toggle(const FocusTag& tag) {
  if (_choice.onToggle) _choice.onToggle(tag);
  _search->setText(QString());
  _query.clear();
  _search->setFocus();
  rebuild();
}

QSize GroupDocumentTagsMenu::sizeHint() const { return {width(), layout()->totalHeightForWidth(width())}; }

void GroupDocumentTagsMenu::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  _search->setFocus();
}

void GroupDocumentTagsMenu::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const DravelPalette& palette = DravelPalette::of(this);
  dvFillRounded(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kMenuRadius, palette.surfaceAlt,
                palette.border);
}

GroupDocumentTagsPicker::GroupDocumentTagsPicker(QWidget* parent)
    : DvPressable(parent), _label(new DvLabel(QString(), DvTextRole::small, DvColorRole::textMuted)) {
  setObjectName(QStringLiteral("group-document-tags-picker"));
  setMinimumHeight(kMinHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kSideInset, 0, kSideInset, 0);
  row->setSpacing(6);
  _label->setSize(12);
  _label->setMaxLines(1);
  _label->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(_label, 1);
  auto* chevron = new DravelIcon(QStringLiteral("chevron-down"), 18);
  chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(chevron);
  setFacePainter([this](QPainter& painter, const QRect& rect, const DvPressState& state) {
    const DravelPalette& palette = DravelPalette::of(this);
    const QColor fill = dvWithAlpha(palette.surfaceHover, hoverAmount());
    dvFillRounded(painter, QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), kFieldRadius, fill, palette.border);
    dvPaintFocusRing(painter, this, QRectF(rect), kFieldRadius, state.focused);
  });
  setOnTap([this] { toggleMenu(); });
  syncLabel();
}

void GroupDocumentTagsPicker::setChoice(DocumentTagsChoice choice) {
  _choice = std::move(choice);
  syncLabel();
}

QString GroupDocumentTagsPicker::shownLabel() const { return _label->text(); }

void GroupDocumentTagsPicker::syncLabel() {
  const QString label = documentTagsLabel(_choice);
  _label->setText(label.isEmpty() ? kPlaceholder : label);
  setSemanticLabel(_label->text());
}

void GroupDocumentTagsPicker::toggleMenu() {
  if (_route && !_route->closed()) {
    _route->dismiss();
    return;
  }
  const int windowWidth = DvEnvironment::of(this).logicalWidth();
  const int width = std::min(windowWidth - kWindowMargin, GroupDocumentTagsMenu::kMaxWidth);
  DvRouteOptions options = dvAnchoredRoute(dvBoxInWindow(this), 4);
  // The toggle reads the picker's choice at the time of the tap.
  DocumentTagsChoice choice = _choice;
  QPointer<GroupDocumentTagsPicker> self(this);
  choice.onToggle = [self](const FocusTag& tag) {
    if (!self) return;
    if (self->_choice.onToggle) self->_choice.onToggle(tag);
    self->syncLabel();
  };
  choice.isSelected = [self](const FocusTag& tag) {
    return self && self->_choice.isSelected && self->_choice.isSelected(tag);
  };
  _route = DvRoute::push(
      this, [&](DvRoute*) -> QWidget* { return new GroupDocumentTagsMenu(choice, std::max(1, width)); },
      options);
  if (!_route) return;
  startCaught(
      [](QPointer<GroupDocumentTagsPicker> picker, DvRoute* route) -> QCoro::Task<> {
        auto waiting = dvAwaitRoute<bool>(route);
        co_await std::move(waiting);
        // Whatever closed the menu, the focus comes back to the field.
        if (picker && picker->isVisible()) picker->setFocus(Qt::OtherFocusReason);
      }(self, _route),
      "tag picker menu");
}

QSize GroupDocumentTagsPicker::sizeHint() const { return {200, kMinHeight}; }

}  // namespace dravel
