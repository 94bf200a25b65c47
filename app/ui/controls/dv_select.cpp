#include "app/ui/controls/dv_select.h"

#include <algorithm>

#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "app/ui/controls/dv_combo_row.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_text.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_menu.h"
#include "app/ui/overlays/dv_overlay.h"
#include "app/ui/overlays/dv_sheet.h"

namespace dravel {

namespace {
constexpr double kFacePadH = 10;
constexpr double kFaceIcon = 16;
constexpr double kChevron = 14;
constexpr double kLabelGap = 6;
constexpr double kCardPad = 6;
constexpr int kListMaxHeight = 280;

DvLabel* labelBlock(QWidget* parent) {
  auto* label = new DvLabel({}, DvTextRole::label, DvColorRole::textMuted, parent);
  label->setMaxLines(0);
  label->hide();
  return label;
}

}  // namespace

// The surface of an open list: a card around its content.
class DvPopupCard final : public QWidget {
 public:
  DvPopupCard(QWidget* content, int width) : _width(width) {
    auto* column = new QVBoxLayout(this);
    const int pad = DvTokens::ipx(this, kCardPad);
    column->setContentsMargins(pad, pad, pad, pad);
    column->addWidget(content);
  }
  [[nodiscard]] QSize sizeHint() const override { return QSize(_width, heightForWidth(_width)); }
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int w) const override { return dvLayoutHeightForWidth(layout(), w); }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const DravelPalette& pal = DravelPalette::of(this);
    dvFillRounded(p, QRectF(rect()), DvTokens::px(this, DvTokens::rMd), pal.surface, pal.border);
  }

 private:
  int _width;
};

void dvPaintFieldFace(QPainter& p, const QWidget* widget, const QRectF& box, const DvPressState& state,
                      const DvFieldFace& face) {
  const DravelPalette& pal = DravelPalette::of(widget);
  const auto px = [widget](double v) { return DvTokens::px(widget, v); };
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  if (!state.enabled) p.setOpacity(DvTokens::disabledOpacity);
  const double r = px(DvTokens::rMd);
  if (face.compact) {
    if (state.hovered || state.pressed) {
      p.setPen(Qt::NoPen);
      p.setBrush(pal.surfaceHover);
      p.drawRoundedRect(box, r, r);
    }
  } else {
    p.setPen(QPen(state.hovered ? pal.borderStrong() : pal.border, 1));
    p.setBrush(pal.surfaceAlt);
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), r, r);
  }
  double x = box.left() + px(kFacePadH);
  const double cy = box.center().y();
  if (!face.icon.isNull()) {
    const double icon = px(kFaceIcon);
    dvPaintIcon(p, QRectF(x, cy - icon / 2, icon, icon), face.icon, icon, pal.textMuted);
    x += icon + px(DvTokens::gapMd);
  }
  const double chevron = px(kChevron);
  const double right = box.right() - px(kFacePadH);
  dvPaintIcon(p, QRectF(right - chevron, cy - chevron / 2, chevron, chevron), QStringLiteral("chevron-down"),
              chevron, pal.textMuted);
  dvDrawText(p, widget,
             QRectF(x, box.top(), std::max(0.0, right - chevron - px(DvTokens::gapMd) - x), box.height()),
             face.text, DvText::body(face.placeholder ? pal.textFaint : pal.text));
  p.restore();
  dvPaintFocusRing(p, widget, box, r, state.focused);
}

int dvFieldFaceWidth(const QWidget* widget, const DvFieldFace& face) {
  const auto px = [widget](double v) { return DvTokens::px(widget, v); };
  double w = 2 * px(kFacePadH) + px(kChevron + DvTokens::gapMd) +
             dvTextWidth(widget, face.text, DvText::body(QColor()));
  if (!face.icon.isNull()) w += px(kFaceIcon + DvTokens::gapMd);
  return static_cast<int>(std::ceil(w));
}

namespace {

// A pressable field face whose height follows the medium control height.
DvPressable* makeFieldFace(QWidget* owner, std::function<DvFieldFace()> face, DvPressable::Action onTap) {
  auto* pressable = new DvPressable(owner);
  pressable->setOnTap(std::move(onTap));
  pressable->setFacePainter(
      [pressable, face = std::move(face)](QPainter& p, const QRect& r, const DvPressState& s) {
        dvPaintFieldFace(p, pressable, QRectF(r), s, face());
      });
  dvFollowEnvironment(pressable, [pressable] {
    pressable->setFixedHeight(DvTokens::ipx(pressable, DvTokens::hMd(pressable)));
  });
  return pressable;
}

}  // namespace

// ---- select ----

DvSelect::DvSelect(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  _label = labelBlock(this);
  _face = makeFieldFace(this,
                        [this] {
                          return DvFieldFace{shownText(), current() == nullptr, _icon, _compact};
                        },
                        {});
  column->addWidget(_label);
  column->addWidget(_face);
  dvFollowEnvironment(this, [this] { refresh(); });
  refresh();
}

void DvSelect::setItems(std::vector<DvMenuItem> items) {
  // Screens hand their items over on every sync: the face shows one item's
  // label and is as wide as the widest, so it stays as drawn while those
  // are the same. The menu opens with the new items either way.
  const auto sameFace = [](const DvMenuItem& a, const DvMenuItem& b) {
    return a.kind == b.kind && a.id == b.id && a.label == b.label;
  };
  const bool same = std::equal(items.begin(), items.end(), _items.begin(), _items.end(), sameFace);
  _items = std::move(items);
  if (!same) refresh();
}

void DvSelect::setValue(const QString& value) {
  if (value == _value) return;
  _value = value;
  refresh();
}

void DvSelect::setOnChanged(std::function<void(const QString&)> fn) {
  _onChanged = std::move(fn);
  refresh();
}

void DvSelect::setLabel(const QString& label) {
  _label->setText(label);
  _label->setVisible(!label.isEmpty());
}

void DvSelect::setPlaceholder(const QString& placeholder) {
  _placeholder = placeholder;
  refresh();
}

void DvSelect::setIcon(const DvIconRef& icon) {
  _icon = icon;
  refresh();
}

void DvSelect::setEnabledFlag(bool enabled) {
  _enabled = enabled;
  refresh();
}

void DvSelect::setCompact(bool compact) {
  _compact = compact;
  refresh();
}

void DvSelect::setFullWidth(bool fullWidth) {
  _fullWidth = fullWidth;
  setSizePolicy(fullWidth ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Fixed);
  updateGeometry();
}

bool DvSelect::takesChoices() const { return _enabled && static_cast<bool>(_onChanged); }

const DvMenuItem* DvSelect::current() const {
  for (const DvMenuItem& item : _items) {
    if (item.kind == DvMenuKind::item && item.id == _value) return &item;
  }
  return nullptr;
}

QString DvSelect::shownText() const {
  const DvMenuItem* item = current();
  return item ? item->label : _placeholder;
}

void DvSelect::refresh() {
  _face->setOnTap(takesChoices() ? DvPressable::Action([this] { open(); }) : DvPressable::Action());
  _face->setSemanticLabel(shownText());
  _label->setContentsMargins(0, 0, 0, DvTokens::ipx(this, kLabelGap));
  updateGeometry();
  _face->update();
}

QSize DvSelect::sizeHint() const {
  int w = 0;
  for (const DvMenuItem& item : _items) {
    w = std::max(w, dvFieldFaceWidth(this, DvFieldFace{item.label, false, _icon, _compact}));
  }
  w = std::max(w, dvFieldFaceWidth(this, DvFieldFace{_placeholder, true, _icon, _compact}));
  return QSize(w, layout()->totalSizeHint().height());
}

void DvSelect::open() {
  if ((_route && !_route->closed()) || !takesChoices()) return;
  run();
}

void DvSelect::run() {
  DvMenuOptions options;
  options.selected = _value;
  options.matchAnchorWidth = true;
  _route = dvOpenMenu(_face, dvBoxInWindow(_face), _items, options);
  dvWhenClosed(this, _route, [this](const std::optional<QString>& chosen) {
    if (chosen && _onChanged) _onChanged(*chosen);
  });
}

// ---- the searchable list ----

bool dvOffersCreate(const QString& text, const std::vector<DvMenuItem>& items) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return false;
  return std::none_of(items.begin(), items.end(), [&](const DvMenuItem& item) {
    return item.kind == DvMenuKind::item && item.label.trimmed().compare(trimmed, Qt::CaseInsensitive) == 0;
  });
}

QString dvCreateLabel(const QString& text) { return QStringLiteral("Crear \"%1\"").arg(text.trimmed()); }

std::vector<DvMenuItem> dvFilterItems(const std::vector<DvMenuItem>& items, const QString& query) {
  const QString q = query.trimmed();
  std::vector<DvMenuItem> out;
  for (const DvMenuItem& item : items) {
    if (item.kind != DvMenuKind::item) continue;
    if (q.isEmpty() || item.label.contains(q, Qt::CaseInsensitive) ||
        item.subtitle.contains(q, Qt::CaseInsensitive)) {
      out.push_back(item);
    }
  }
  return out;
}

DvComboList::DvComboList(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(DvTokens::ipx(this, DvTokens::gapSm));
  _search = new DvTextField(this);
  _search->setPrefixIcon(QStringLiteral("search"));
  _search->setOnChanged([this](const QString&) { rebuild(); });
  _search->editor()->installEventFilter(this);
  _list = new QWidget;
  auto* rows = new QVBoxLayout(_list);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  _scroll = new DvBoundedScroll(_list, kListMaxHeight, this);
  _empty = new DvLabel({}, DvTextRole::small, DvColorRole::textMuted, this);
  _empty->setMaxLines(0);
  _empty->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  _empty->setContentsMargins(0, 8, 0, 8);
  column->addWidget(_search);
  column->addWidget(_scroll);
  column->addWidget(_empty);
  dvFollowEnvironment(this);
  rebuild();
}

void DvComboList::setItems(std::vector<DvMenuItem> items) {
  _items = std::move(items);
  rebuild();
}

void DvComboList::setSelectedIds(QStringList ids) {
  _selected = std::move(ids);
  for (DvComboRow* row : rows()) row->setSelected(_selected.contains(row->item().id));
}

void DvComboList::setQuery(const QString& text) {
  _search->setText(text);
  rebuild();
}

void DvComboList::setSearchHint(const QString& hint) { _search->setHint(hint); }

void DvComboList::setEmptyText(const QString& text) {
  _empty->setText(text);
  rebuild();
}

void DvComboList::setOnCreate(std::function<void(const QString&)> fn) {
  _onCreate = std::move(fn);
  rebuild();
}

void DvComboList::setMaxListHeight(int height) { _scroll->setMaxHeight(height); }

std::vector<DvComboRow*> DvComboList::rows() const {
  std::vector<DvComboRow*> out;
  for (int i = 0; i < _list->layout()->count(); ++i) {
    if (auto* row = qobject_cast<DvComboRow*>(_list->layout()->itemAt(i)->widget())) out.push_back(row);
  }
  return out;
}

bool DvComboList::emptyShown() const { return !_empty->isHidden(); }

void DvComboList::rebuild() {
  auto* layout = static_cast<QVBoxLayout*>(_list->layout());
  while (QLayoutItem* item = layout->takeAt(0)) {
    // Later: a row's own tap may be what rebuilds the list.
    if (QWidget* row = item->widget()) {
      row->hide();
      row->deleteLater();
    }
    delete item;
  }
  _shown = dvFilterItems(_items, _search->text());
  if (_onCreate && dvOffersCreate(_search->text(), _items)) {
    DvMenuItem create;
    create.id = kCreateId;
    create.label = dvCreateLabel(_search->text());
    create.icon = QStringLiteral("plus");
    _shown.push_back(create);
  }
  for (int i = 0; i < static_cast<int>(_shown.size()); ++i) {
    auto* row = new DvComboRow(
        _shown[static_cast<std::size_t>(i)], [this, i] { pick(i); }, _list);
    row->setFocusPolicy(Qt::NoFocus);
    row->setSelected(_selected.contains(row->item().id));
    layout->addWidget(row);
  }
  _scroll->setVisible(!_shown.empty());
  _empty->setVisible(_shown.empty() && !_empty->text().isEmpty());
  _highlighted = -1;
  if (!_search->text().trimmed().isEmpty()) setHighlighted(dvNextSelectable(_shown, -1, 1));
  _list->adjustSize();
  _scroll->updateGeometry();
  updateGeometry();
}

void DvComboList::setHighlighted(int index) {
  _highlighted = index;
  const auto shownRows = rows();
  for (int i = 0; i < static_cast<int>(shownRows.size()); ++i) {
    shownRows[static_cast<std::size_t>(i)]->setHighlighted(i == index);
  }
  if (index >= 0 && index < static_cast<int>(shownRows.size())) {
    _scroll->ensureWidgetVisible(shownRows[static_cast<std::size_t>(index)], 0, 0);
  }
}

void DvComboList::pick(int index) {
  if (index < 0 || index >= static_cast<int>(_shown.size())) return;
  const DvMenuItem item = _shown[static_cast<std::size_t>(index)];
  if (!item.selectable()) return;
  if (item.id == kCreateId) {
    if (_onCreate) _onCreate(_search->text().trimmed());
    return;
  }
  if (_onPick) _onPick(item.id);
}

bool DvComboList::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _search->editor() && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    const int n = static_cast<int>(_shown.size());
    if (key == Qt::Key_Down) {
      setHighlighted(dvNextSelectable(_shown, _highlighted < 0 ? -1 : _highlighted, 1));
      return true;
    }
    if (key == Qt::Key_Up) {
      setHighlighted(dvNextSelectable(_shown, _highlighted < 0 ? n : _highlighted, -1));
      return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      pick(_highlighted);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// ---- combobox ----

DvCombobox::DvCombobox(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  _face = makeFieldFace(
      this,
      [this] {
        const QString text = shownText();
        return DvFieldFace{text, _value.isEmpty() && text == _noneLabel, _icon};
      },
      [this] { open(); });
  column->addWidget(_face);
}

void DvCombobox::setItems(std::vector<DvMenuItem> items) {
  _items = std::move(items);
  _face->update();
  if (DvComboList* list = openList()) list->setItems(_items);
}

void DvCombobox::setValue(const QString& value) {
  _value = value;
  _face->setSemanticLabel(shownText());
  _face->update();
}

void DvCombobox::setNoneLabel(const QString& label) {
  _noneLabel = label;
  _face->update();
}

void DvCombobox::setIcon(const DvIconRef& icon) {
  _icon = icon;
  _face->update();
}

QString DvCombobox::shownText() const {
  for (const DvMenuItem& item : _items) {
    if (item.kind == DvMenuKind::item && item.id == _value) return item.label;
  }
  return _noneLabel;
}

DvComboList* DvCombobox::openList() const {
  return _route && !_route->closed() && _route->card() ? _route->card()->findChild<DvComboList*>() : nullptr;
}

QSize DvCombobox::sizeHint() const {
  int w = dvFieldFaceWidth(this, DvFieldFace{_noneLabel, true, _icon});
  for (const DvMenuItem& item : _items)
    w = std::max(w, dvFieldFaceWidth(this, DvFieldFace{item.label, false, _icon}));
  return QSize(w, DvTokens::ipx(this, DvTokens::hMd(this)));
}

void DvCombobox::open() {
  if (_route && !_route->closed()) return;
  run();
}

void DvCombobox::run() {
  const DvRouteOptions options = dvAnchoredRoute(dvBoxInWindow(_face), DvTokens::ipx(this, DvTokens::gapMd));
  const int width = std::max(_face->width(), DvTokens::ipx(this, kListWidth));
  _route = DvRoute::push(
      _face,
      [this, width](DvRoute* route) -> QWidget* {
        auto* list = new DvComboList;
        list->setSearchHint(_searchHint);
        list->setEmptyText(_emptyText);
        list->setItems(_items);
        list->setSelectedIds({_value});
        QPointer<DvRoute> r(route);
        list->setOnPick([r](const QString& id) {
          if (r) r->close(id);
        });
        if (_onCreate) {
          list->setOnCreate([r](const QString& text) {
            if (r) r->close(DvComboList::kCreateId + text);
          });
        }
        return new DvPopupCard(list, width);
      },
      options);
  dvWhenClosed(this, _route, [this](const std::optional<QString>& chosen) {
    if (!chosen) return;
    if (chosen->startsWith(DvComboList::kCreateId)) {
      if (_onCreate) _onCreate(chosen->mid(DvComboList::kCreateId.size()));
    } else if (_onChanged) {
      _onChanged(*chosen);
    }
  });
}

// ---- multi-choice ----

namespace {

// Chips laid out left to right, wrapping to the width.
class ChipWrap final : public QWidget {
 public:
  void setChips(std::vector<DvChip*> chips) {
    qDeleteAll(_chips);
    _chips = std::move(chips);
    for (DvChip* chip : _chips) {
      chip->setParent(this);
      chip->show();
    }
    updateGeometry();
    arrange(width(), true);
  }
  [[nodiscard]] const std::vector<DvChip*>& chips() const { return _chips; }
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int w) const override { return arrange(w, false); }
  [[nodiscard]] QSize sizeHint() const override {
    return QSize(kDefaultWidth, arrange(kDefaultWidth, false));
  }

 protected:
  void resizeEvent(QResizeEvent*) override { arrange(width(), true); }

 private:
  static constexpr int kDefaultWidth = 300;
  int arrange(int width, bool apply) const {
    const int gap = DvTokens::ipx(this, DvTokens::gapXs);
    int x = 0, y = 0, rowH = 0;
    for (DvChip* chip : _chips) {
      const QSize size = chip->sizeHint().boundedTo(QSize(std::max(1, width), 1000));
      if (x > 0 && x + size.width() > width) {
        x = 0;
        y += rowH + gap;
        rowH = 0;
      }
      if (apply) chip->setGeometry(QRect(QPoint(x, y), size));
      x += size.width() + gap;
      rowH = std::max(rowH, size.height());
    }
    return _chips.empty() ? 0 : y + rowH;
  }
  std::vector<DvChip*> _chips;
};

}  // namespace

// Title, chips of the chosen items and the searchable list.
class DvMultiCombobox::Panel final : public QWidget {
 public:
  explicit Panel(DvMultiCombobox* owner) : _owner(owner) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DvTokens::ipx(this, DvTokens::gapMd));
    title = new DvLabel(owner->_title, DvTextRole::title, DvColorRole::text, this);
    title->setVisible(!owner->_title.isEmpty());
    chips = new ChipWrap;
    chipScroll = new DvBoundedScroll(chips, kChipsMaxHeight, this);
    list = new DvComboList(this);
    list->setSearchHint(owner->_searchHint);
    list->setEmptyText(owner->_emptyText);
    QPointer<DvMultiCombobox> o(owner);
    list->setOnPick([o](const QString& id) {
      if (!o) return;
      if (o->_onToggle) o->_onToggle(id);
      if (o) o->refresh();
    });
    column->addWidget(title);
    column->addWidget(chipScroll);
    column->addWidget(list);
    sync();
  }

  void sync() {
    const QStringList selection = _owner->_selection ? _owner->_selection() : QStringList();
    list->setItems(_owner->_items ? _owner->_items() : std::vector<DvMenuItem>());
    list->setSelectedIds(selection);
    std::vector<DvChip*> made;
    QPointer<DvMultiCombobox> o(_owner);
    for (const DvMenuItem& item :
         _owner->_selectedItems ? _owner->_selectedItems() : std::vector<DvMenuItem>()) {
      auto* chip = new DvChip(item.label);
      chip->setTone(DvTone::violet);
      if (!item.icon.isEmpty()) chip->setIcon(item.icon);
      const QString id = item.id;
      chip->setOnRemove([o, id] {
        if (!o) return;
        if (o->_onToggle) o->_onToggle(id);
        // Later: the chip that called us is replaced by the refresh.
        QMetaObject::invokeMethod(
            o,
            [o] {
              if (o) o->refresh();
            },
            Qt::QueuedConnection);
      });
      made.push_back(chip);
    }
    chips->setChips(std::move(made));
    chipScroll->setVisible(!chips->chips().empty());
    chipScroll->updateGeometry();
    updateGeometry();
  }

  DvLabel* title = nullptr;
  ChipWrap* chips = nullptr;
  DvBoundedScroll* chipScroll = nullptr;
  DvComboList* list = nullptr;

 private:
  DvMultiCombobox* _owner;
};

DvMultiCombobox::DvMultiCombobox(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  _face = makeFieldFace(
      this,
      [this] {
        return DvFieldFace{_summary, false, _icon};
      },
      [this] { open(); });
  column->addWidget(_face);
}

void DvMultiCombobox::setSummary(const QString& summary) {
  _summary = summary;
  _face->setSemanticLabel(summary);
  _face->update();
}

void DvMultiCombobox::setIcon(const DvIconRef& icon) {
  _icon = icon;
  _face->update();
}

void DvMultiCombobox::setEmptyText(const QString& text) {
  _emptyText = text;
  if (Panel* p = panel()) p->list->setEmptyText(text);
}

DvMultiCombobox::Panel* DvMultiCombobox::panel() const {
  return _route && !_route->closed() && _route->card() ? _route->card()->findChild<Panel*>() : nullptr;
}

DvComboList* DvMultiCombobox::openList() const {
  Panel* p = panel();
  return p ? p->list : nullptr;
}

std::vector<DvChip*> DvMultiCombobox::openChips() const {
  Panel* p = panel();
  return p ? p->chips->chips() : std::vector<DvChip*>();
}

void DvMultiCombobox::refresh() {
  if (Panel* p = panel()) p->sync();
  _face->update();
}

QSize DvMultiCombobox::sizeHint() const {
  return QSize(dvFieldFaceWidth(this, DvFieldFace{_summary, false, _icon}),
               DvTokens::ipx(this, DvTokens::hMd(this)));
}

void DvMultiCombobox::open() {
  if (_route && !_route->closed()) return;
  _asSheet = dvUsesBottomSheet(this, kAnchoredMinWidth);
  DvRouteOptions options = dvAnchoredRoute(dvBoxInWindow(_face), DvTokens::ipx(this, DvTokens::gapMd));
  if (_asSheet) {
    options = DvRouteOptions();
    options.placement = DvRoutePlacement::bottom;
    options.margin = 0;
  }
  const int width = std::max(_face->width(), DvTokens::ipx(this, kListWidth));
  _route = DvRoute::push(
      _face,
      [this, width](DvRoute*) -> QWidget* {
        auto* content = new Panel(this);
        if (_asSheet) return new DvSheet(DvSheetEdge::bottom, content);
        return new DvPopupCard(content, width);
      },
      options);
}

}  // namespace dravel
