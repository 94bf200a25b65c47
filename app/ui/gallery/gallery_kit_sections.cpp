// Gallery sections of the kit's base: palette, text, icons, buttons, toggles,
// containers and status marks.
#include <QGridLayout>
#include <QPainter>

#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_status.h"
#include "app/ui/controls/dv_surface.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/controls/dv_zoom_dock.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/gallery/gallery.h"

namespace dravel::gallery {

namespace {

const DvPressState kNormal{false, false, false, true};
const DvPressState kHover{true, false, false, true};
const DvPressState kPressed{true, true, false, true};
const DvPressState kFocused{false, false, true, true};

struct StateCase {
  const char* caption;
  std::optional<DvPressState> shown;
  bool disabled;
};
const StateCase kStates[] = {
    {"normal", kNormal, false}, {"hover", kHover, false},         {"pressed", kPressed, false},
    {"focus", kFocused, false}, {"disabled", std::nullopt, true},
};

void noop() {}

// One control per state, made by `make`, each under its caption.
template <typename Make>
QWidget* stateRow(Make make) {
  std::vector<QWidget*> cells;
  for (const auto& c : kStates) {
    DvPressable* control = make(c.disabled);
    if (c.shown) control->showState(c.shown);
    cells.push_back(captioned(control, QString::fromLatin1(c.caption)));
  }
  return flowRow(cells);
}

// Swatches of the palette's roles.
class Swatches final : public QWidget {
 public:
  Swatches() { setMinimumHeight(64); }
  QSize sizeHint() const override { return {600, 64}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    const auto& p = DravelPalette::of(this);
    const std::vector<std::pair<const char*, QColor>> roles{{"bg", p.bg},
                                                            {"dot", p.dot},
                                                            {"surface", p.surface},
                                                            {"surfaceAlt", p.surfaceAlt},
                                                            {"surfaceHover", p.surfaceHover},
                                                            {"border", p.border},
                                                            {"borderStrong", p.borderStrong()},
                                                            {"rowLine", p.rowLine()},
                                                            {"text", p.text},
                                                            {"textMuted", p.textMuted},
                                                            {"textFaint", p.textFaint},
                                                            {"accent", p.accent},
                                                            {"accentSoft", p.accentSoft()}};
    QPainter painter(this);
    const int n = static_cast<int>(roles.size());
    const double w = static_cast<double>(width()) / n;
    for (int i = 0; i < n; ++i) {
      const QRectF cell(i * w + 2, 0, w - 4, 36);
      dvFillRounded(painter, cell, 6, roles[i].second, p.border);
      dvDrawText(painter, this, QRectF(i * w, 40, w, 20), QString::fromLatin1(roles[i].first),
                 DvText::caption(p.textMuted), Qt::AlignHCenter | Qt::AlignTop);
    }
  }
};

QWidget* paletteSection() {
  std::vector<QWidget*> tones;
  for (auto [name, tone] : {std::pair{"violet", DvTone::violet},
                            {"neutral", DvTone::neutral},
                            {"danger", DvTone::danger},
                            {"success", DvTone::success},
                            {"warning", DvTone::warning}}) {
    auto* dot = new DvColorDot(dvToneColor(tone), 14);
    tones.push_back(captioned(dot, QString::fromLatin1(name)));
  }
  return column({new Swatches, flowRow(tones, 18)});
}

QWidget* textSection() {
  std::vector<QWidget*> rows;
  const std::pair<const char*, DvTextRole> styles[] = {
      {"heading 18", DvTextRole::heading},  {"title 14.5", DvTextRole::title},
      {"label 13", DvTextRole::label},      {"body 13.5", DvTextRole::body},
      {"small 12.5", DvTextRole::small},    {"caption 11.5", DvTextRole::caption},
      {"overline 11", DvTextRole::overline}};
  for (auto [name, role] : styles) {
    rows.push_back(
        new DvLabel(QString::fromLatin1(name) + QStringLiteral(" · Organiza tus tareas con calma"), role));
  }
  auto* muted =
      new DvLabel(QStringLiteral("textMuted · Texto secundario"), DvTextRole::body, DvColorRole::textMuted);
  auto* faint =
      new DvLabel(QStringLiteral("textFaint · Texto tenue"), DvTextRole::body, DvColorRole::textFaint);
  auto* wrapped = new DvLabel(
      QStringLiteral("Un texto largo que se parte en varias líneas y se corta con puntos suspensivos en la "
                     "segunda línea cuando no cabe en el ancho disponible de la columna."),
      DvTextRole::body, DvColorRole::textMuted);
  wrapped->setMaxLines(2);
  rows.insert(rows.end(), {muted, faint, wrapped});
  return column(rows, 6);
}

QWidget* buttonsSection() {
  std::vector<QWidget*> rows;
  const std::pair<const char*, DvButtonVariant> variants[] = {
      {"Primario", DvButtonVariant::primary}, {"Secundario", DvButtonVariant::secondary},
      {"Suave", DvButtonVariant::soft},       {"Fantasma", DvButtonVariant::ghost},
      {"Peligro", DvButtonVariant::danger},   {"Peligro suave", DvButtonVariant::dangerSoft}};
  for (auto [label, variant] : variants) {
    rows.push_back(stateRow([label = label, variant = variant](bool disabled) {
      return new DvButton(QString::fromUtf8(label), disabled ? DvPressable::Action() : noop, variant);
    }));
  }
  auto* loading = new DvButton(QStringLiteral("Guardando…"), noop);
  loading->setLoading(true);
  auto* loadingSecondary = new DvButton(QStringLiteral("Cargando"), noop, DvButtonVariant::secondary);
  loadingSecondary->setLoading(true);
  auto* withIcon = new DvButton(QStringLiteral("Agregar tarea"), noop);
  withIcon->setIcon(DvIconRef("plus"));
  auto* glyph = new DvButton(QStringLiteral("Duplicar"), noop, DvButtonVariant::secondary);
  glyph->setIcon(DvIconRef(char32_t(0xE09E)));
  auto* pill = new DvButton(QStringLiteral("Píldora"), noop, DvButtonVariant::soft);
  pill->setPill(true);
  auto* leading = new DvButton(QStringLiteral("Con vista"), noop, DvButtonVariant::ghost);
  leading->setLeading(new DvColorDot(QColor(0xEC4899), 10));
  rows.push_back(flowRow({captioned(loading, "loading"), captioned(loadingSecondary, "loading"),
                          captioned(withIcon, "icon"), captioned(glyph, "glyph U+E09E"),
                          captioned(pill, "pill"), captioned(leading, "leading")}));
  std::vector<QWidget*> sizes;
  for (auto [name, size] :
       {std::pair{"sm", DvButtonSize::sm}, {"md", DvButtonSize::md}, {"lg", DvButtonSize::lg}}) {
    auto* b = new DvButton(QStringLiteral("Tamaño ") + QString::fromLatin1(name), noop,
                           DvButtonVariant::secondary, size);
    b->setIcon(DvIconRef("calendar"));
    sizes.push_back(captioned(b, QString::fromLatin1(name)));
  }
  rows.push_back(flowRow(sizes));
  auto* expand =
      new DvButton(QStringLiteral("Guardar cambios"), noop, DvButtonVariant::primary, DvButtonSize::lg);
  expand->setExpand(true);
  rows.push_back(expand);
  return column(rows);
}

QWidget* iconButtonsSection() {
  std::vector<QWidget*> rows;
  const std::tuple<const char*, DvTone, bool> kinds[] = {{"trash-2", DvTone::neutral, false},
                                                         {"trash-2", DvTone::danger, false},
                                                         {"sparkles", DvTone::violet, true},
                                                         {"settings", DvTone::neutral, true}};
  for (auto [icon, tone, filled] : kinds) {
    rows.push_back(stateRow([icon = icon, tone = tone, filled = filled](bool disabled) {
      auto* b = new DvIconButton(DvIconRef(icon), disabled ? DvPressable::Action() : noop,
                                 QStringLiteral("Más opciones"));
      b->setTone(tone);
      b->setFilled(filled);
      return b;
    }));
  }
  auto* small = new DvIconButton(DvIconRef(char32_t(0xE1B2)), noop, QStringLiteral("Cerrar pestaña"));
  small->setBoxSize(20);
  small->setIconSize(12);
  auto* big = new DvIconButton(DvIconRef("maximize"), noop, QStringLiteral("Ampliar"));
  big->setBoxSize(44);
  big->setIconSize(20);
  rows.push_back(flowRow({captioned(small, "box 20, glyph"), captioned(big, "box 44")}));
  return column(rows);
}

QWidget* chipsSection() {
  std::vector<QWidget*> rows;
  rows.push_back(stateRow([](bool disabled) {
    auto* chip = new DvChip(QStringLiteral("Pendiente"), disabled ? DvPressable::Action() : noop);
    if (disabled) chip->setEnabled(false);
    return chip;
  }));
  std::vector<QWidget*> cells;
  for (auto [name, tone] : {std::pair{"violet", DvTone::violet},
                            {"success", DvTone::success},
                            {"danger", DvTone::danger},
                            {"warning", DvTone::warning},
                            {"neutral", DvTone::neutral}}) {
    auto* chip = new DvChip(QStringLiteral("Seleccionado"), noop);
    chip->setTone(tone);
    chip->setSelected(true);
    cells.push_back(captioned(chip, QStringLiteral("selected ") + QString::fromLatin1(name)));
  }
  auto* removable = new DvChip(QStringLiteral("Diseño"), noop);
  removable->setOnRemove(noop);
  auto* removableSel = new DvChip(QStringLiteral("Código"), noop);
  removableSel->setSelected(true);
  removableSel->setOnRemove(noop);
  auto* iconChip = new DvChip(QStringLiteral("En progreso"), noop);
  iconChip->setIcon(DvIconRef("rotate-cw"));
  auto* leadChip = new DvChip(QStringLiteral("Rosa"));
  leadChip->setLeading(new DvColorDot(QColor(0xEC4899), 8));
  cells.insert(cells.end(), {captioned(removable, "onRemove"), captioned(removableSel, "selected, onRemove"),
                             captioned(iconChip, "icon"), captioned(leadChip, "leading, no tap")});
  rows.push_back(flowRow(cells));
  return column(rows);
}

QWidget* togglesSection() {
  std::vector<QWidget*> rows;
  for (bool value : {false, true}) {
    rows.push_back(stateRow([value](bool disabled) {
      return new DvCheckbox(
          value, disabled ? DvCheckbox::OnChanged() : [](bool) {},
          value ? QStringLiteral("Marcada") : QStringLiteral("Sin marcar"));
    }));
  }
  for (bool value : {false, true}) {
    rows.push_back(stateRow([value](bool disabled) {
      return new DvSwitch(
          value, disabled ? DvSwitch::OnChanged() : [](bool) {});
    }));
  }
  std::vector<QWidget*> tones;
  for (auto [name, tone] :
       {std::pair{"success", DvTone::success}, {"danger", DvTone::danger}, {"warning", DvTone::warning}}) {
    auto* box = new DvCheckbox(
        true, [](bool) {}, QString::fromLatin1(name));
    box->setTone(tone);
    tones.push_back(captioned(box, "tone"));
  }
  rows.push_back(flowRow(tones));
  // A live pair: the owner holds the value.
  auto* live = new DvCheckbox(false, nullptr, QStringLiteral("Pulsa para alternar"));
  live->setOnChanged([live](bool v) { live->setValue(v); });
  auto* liveSwitch = new DvSwitch(true, nullptr);
  liveSwitch->setOnChanged([liveSwitch](bool v) { liveSwitch->setValue(v); });
  rows.push_back(flowRow({captioned(live, "live"), captioned(liveSwitch, "live")}));
  return column(rows);
}

QWidget* segmentedSection() {
  auto* layout = new DvSegmented({{"board", QStringLiteral("Tablero"), DvIconRef(char32_t(0xE099))},
                                  {"list", QStringLiteral("Lista"), DvIconRef(char32_t(0xE106))},
                                  {"calendar", QStringLiteral("Calendario"), DvIconRef(char32_t(0xE063))}},
                                 "list", nullptr);
  layout->setOnChanged([layout](const QString& v) { layout->setValue(v); });
  auto* mode = new DvSegmented(
      {{"pomodoro", QStringLiteral("Pomodoro"), {}}, {"stopwatch", QStringLiteral("Cronómetro"), {}}},
      "pomodoro", [](const QString&) {});
  mode->segmentAt(1)->showState(kHover);
  auto* focused = new DvSegmented({{"a", QStringLiteral("Claro"), {}}, {"b", QStringLiteral("Oscuro"), {}}},
                                  "b", [](const QString&) {});
  focused->segmentAt(0)->showState(kFocused);
  auto* disabled =
      new DvSegmented({{"a", QStringLiteral("100 %"), {}}, {"b", QStringLiteral("125 %"), {}}}, "a", nullptr);
  return flowRow({captioned(layout, "icons, live"), captioned(mode, "hover"), captioned(focused, "focus"),
                  captioned(disabled, "disabled")},
                 16);
}

QWidget* containersSection() {
  auto* surfaceBody = column({new DvLabel(QStringLiteral("Superficie"), DvTextRole::title),
                              new DvLabel(QStringLiteral("El contenedor de tarjeta de un panel."),
                                          DvTextRole::body, DvColorRole::textMuted)},
                             4);
  auto* surface = new DvSurface(surfaceBody);
  auto* altBody = new DvLabel(QStringLiteral("Segunda superficie, sin borde"), DvTextRole::body);
  auto* alt = new DvSurface(altBody, 12);
  alt->setAlt(true);
  alt->setBordered(false);

  std::vector<QWidget*> dots;
  for (QRgb c : {0x7C3AED, 0xA78BFA, 0xC084FC, 0xEC4899, 0xEF4444, 0xF97316, 0xF59E0B, 0xEAB308, 0x34D399,
                 0x14B8A6, 0x38BDF8, 0x60A5FA, 0x6366F1, 0x94A3B8}) {
    dots.push_back(new DvColorDot(QColor::fromRgb(c), 14));
  }

  auto* closed = new DvExpansion(QStringLiteral("Sección plegada"),
                                 new DvLabel(QStringLiteral("Contenido"), DvTextRole::body));
  closed->setSubtitle(QStringLiteral("Resumen de una línea"));
  closed->setTrailingText(QStringLiteral("3 elementos"));
  auto* open = new DvExpansion(QStringLiteral("Sección abierta"),
                               new DvLabel(QStringLiteral("El cuerpo aparece bajo la cabecera."),
                                           DvTextRole::body, DvColorRole::textMuted));
  open->setExpanded(true);
  auto* focusedExp = new DvExpansion(QStringLiteral("Cabecera con foco"), new QWidget);
  focusedExp->header()->showState(kFocused);

  auto* header = new DvPageHeader(QStringLiteral("Configuración"));
  header->setEyebrow(QStringLiteral("Espacio de trabajo"));
  header->setIcon(DvIconRef("settings"));
  header->setSubtitle(QStringLiteral("Ajusta el tema, el tamaño y las notificaciones."));
  header->setActions(
      {new DvButton(QStringLiteral("Exportar"), noop, DvButtonVariant::secondary, DvButtonSize::sm),
       new DvButton(QStringLiteral("Importar"), noop, DvButtonVariant::primary, DvButtonSize::sm)});
  header->setBottom(flowRow(
      {new DvChip(QStringLiteral("General"), noop), new DvChip(QStringLiteral("Avanzado"), noop)}, 8));

  return column({surface, alt, flowRow(dots, 8), closed, open, focusedExp, header});
}

QWidget* statusSection() {
  auto* spinner = new DvSpinner;
  auto* bigSpinner = new DvSpinner(24);
  bigSpinner->setColor(dvToneColor(DvTone::success));
  auto* bar = new DvProgressBar(0.62);
  bar->setFixedWidth(180);
  auto* fullBar = new DvProgressBar(1.0);
  fullBar->setFixedWidth(180);
  fullBar->setColor(dvToneColor(DvTone::success));
  auto* slider = new DvSlider(0.7, nullptr);
  slider->setOnChanged([slider](double v) { slider->setValue(v); });
  slider->setFixedWidth(180);
  auto* sliderOff = new DvSlider(0.3, nullptr);
  sliderOff->setFixedWidth(180);
  auto* progress = new DvSubtaskProgress;
  progress->setProgress(QStringLiteral("t1"), 3, 5);
  progress->setFixedWidth(180);

  std::vector<QWidget*> statuses;
  auto* busy = new DvRowStatus;
  busy->setArmDelay(0);
  busy->setBusy(true);
  statuses.push_back(captioned(busy, "busy"));
  for (auto [name, tone] :
       {std::pair{"danger", DvTone::danger}, {"warning", DvTone::warning}, {"neutral", DvTone::neutral}}) {
    auto* s = new DvRowStatus;
    s->setMessage(QStringLiteral("No se pudo guardar"));
    s->setTone(tone);
    statuses.push_back(captioned(s, QString::fromLatin1(name)));
  }
  auto* hovered = new DvRowStatus;
  hovered->setMessage(QStringLiteral("Aviso"));
  hovered->setTone(DvTone::warning);
  hovered->showState(kHover);
  statuses.push_back(captioned(hovered, "hover"));
  auto* saving = new DvAutosaveIndicator;
  saving->rowStatus()->setArmDelay(0);
  saving->setStatus(AutosaveStatus::saving);
  auto* failed = new DvAutosaveIndicator;
  failed->setStatus(AutosaveStatus::error);
  statuses.push_back(captioned(saving, "autosave saving"));
  statuses.push_back(captioned(failed, "autosave error"));

  return column(
      {flowRow({captioned(spinner, "spinner"), captioned(bigSpinner, "spinner 24"), captioned(bar, "62 %"),
                captioned(fullBar, "100 %"), captioned(progress, "subtasks 3/5")},
               18),
       flowRow({captioned(slider, "slider"), captioned(sliderOff, "slider disabled")}, 18),
       flowRow(statuses, 18)});
}

QWidget* iconsSection() {
  std::vector<QWidget*> cells;
  for (const QString& name : DravelIcon::knownNames()) {
    auto* cell = new QWidget;
    auto* layout = new QVBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(new DravelIcon(name, 20), 0, Qt::AlignHCenter);
    auto* caption = new DvLabel(name, DvTextRole::caption, DvColorRole::textFaint);
    caption->setAlignment(Qt::AlignCenter);
    layout->addWidget(caption);
    cell->setFixedWidth(96);
    cells.push_back(cell);
  }
  return flowRow(cells, 6);
}

QWidget* glyphsSection() {
  std::vector<QWidget*> cells;
  for (char32_t cp :
       {0xE041, 0xE042, 0xE04A, 0xE063, 0xE06C, 0xE06D, 0xE06F, 0xE070, 0xE076, 0xE07F, 0xE084, 0xE087,
        0xE099, 0xE09E, 0xE0CC, 0xE0F5, 0xE106, 0xE10F, 0xE113, 0xE116, 0xE144, 0xE154, 0xE18E, 0xE1A4,
        0xE1B2, 0xE1B4, 0xE1BB, 0xE1D3, 0xE226, 0xE29E, 0xE2A5, 0xE2CD, 0xE38E, 0xE426, 0xE559, 0xE630}) {
    auto* b = new DvIconButton(DvIconRef(cp), noop, QString());
    b->setBoxSize(32);
    b->setIconSize(18);
    cells.push_back(
        captioned(b, QStringLiteral("U+%1").arg(static_cast<uint>(cp), 4, 16).toUpper().replace("U+", "U+")));
  }
  return flowRow(cells, 8);
}

QWidget* zoomSection() {
  auto* host = new QWidget;
  host->setMinimumHeight(60);
  auto* dock = new UiZoomDock(host, [](double) {});
  (void)dock;
  auto* note = new DvLabel(QStringLiteral("Control de zoom (ventanas de 640 o más)"), DvTextRole::small,
                           DvColorRole::textMuted, host);
  note->move(0, 20);
  note->resize(300, 20);
  return host;
}

const SectionRegistration kSections[] = {
    {QStringLiteral("Paleta y tonos"), paletteSection, 10},
    {QStringLiteral("Texto"), textSection, 20},
    {QStringLiteral("Botones"), buttonsSection, 30},
    {QStringLiteral("Botones de icono"), iconButtonsSection, 40},
    {QStringLiteral("Chips"), chipsSection, 50},
    {QStringLiteral("Casillas e interruptores"), togglesSection, 60},
    {QStringLiteral("Control segmentado"), segmentedSection, 70},
    {QStringLiteral("Contenedores y cabecera"), containersSection, 80},
    {QStringLiteral("Progreso y estado"), statusSection, 90},
    {QStringLiteral("Iconos"), iconsSection, 200},
    {QStringLiteral("Glifos de la fuente"), glyphsSection, 210},
    {QStringLiteral("Zoom"), zoomSection, 220},
};

}  // namespace

}  // namespace dravel::gallery
