#include "app/presentation/features/settings/status_appearance_picker.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_flow_layout.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_pressable.h"
#include "app/ui/controls/dv_scroll_bar.h"
#include "app/ui/controls/dv_surface.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

namespace {

constexpr int kSwatch = 24;
constexpr int kRing = 2;
constexpr int kTile = 34;
constexpr double kTileRadius = 6;
constexpr double kTileIcon = 18;
constexpr double kSelectedAlpha = 0.16;
constexpr int kTileGap = 4;
constexpr int kPad = 12;
constexpr double kRadius = 8;
const auto kColorPattern = QStringLiteral("^#[0-9A-Fa-f]{6}$");

// The folded text each icon is searched by: its label, a blank and its name.
const std::vector<QString>& haystacks() {
  static const std::vector<QString> all = [] {
    std::vector<QString> out;
    for (const StatusIconLabel& icon : StatusAppearancePicker::iconLabels())
      out.push_back(StatusAppearancePicker::fold(icon.label + QLatin1Char(' ') + icon.name));
    return out;
  }();
  return all;
}

}  // namespace

QColor _hex(const std::optional<QString>& text, const QColor& fallback) {
  if (!text) return fallback;
  QString rest = *text;
  const qsizetype mark = rest.indexOf(QLatin1Char('#'));
  if (mark >= 0) rest.remove(mark, 1);
  if (rest.size() != 6) return fallback;
  // Digits only: no sign, no "0x", no blank.
  for (const QChar c : rest)
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) return fallback;
  const uint value = rest.toUInt(nullptr, 16);
  return QColor((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

const std::vector<StatusSwatch>& StatusAppearancePicker::swatches() {
  static const std::vector<StatusSwatch> all = {
      {QStringLiteral("#7C3AED"), QStringLiteral("Morado")},
      {QStringLiteral("#A78BFA"), QStringLiteral("Lavanda")},
      {QStringLiteral("#C084FC"), QStringLiteral("Lila")},
      {QStringLiteral("#EC4899"), QStringLiteral("Rosa")},
      {QStringLiteral("#EF4444"), QStringLiteral("Rojo")},
      {QStringLiteral("#F97316"), QStringLiteral("Naranja")},
      {QStringLiteral("#F59E0B"), QStringLiteral("Ámbar")},
      {QStringLiteral("#EAB308"), QStringLiteral("Amarillo")},
      {QStringLiteral("#34D399"), QStringLiteral("Verde")},
      {QStringLiteral("#14B8A6"), QStringLiteral("Turquesa")},
      {QStringLiteral("#38BDF8"), QStringLiteral("Celeste")},
      {QStringLiteral("#60A5FA"), QStringLiteral("Azul")},
      {QStringLiteral("#6366F1"), QStringLiteral("Índigo")},
      {QStringLiteral("#94A3B8"), QStringLiteral("Gris")},
  };
  return all;
}

const std::vector<StatusIconLabel>& StatusAppearancePicker::iconLabels() {
  static const std::vector<StatusIconLabel> all = {
      {QStringLiteral("alert-circle"), QStringLiteral("Alerta")},
      {QStringLiteral("alert-triangle"), QStringLiteral("Advertencia")},
      {QStringLiteral("archive"), QStringLiteral("Archivo")},
      {QStringLiteral("arrow-down"), QStringLiteral("Bajar")},
      {QStringLiteral("arrow-down-to-line"), QStringLiteral("Último")},
      {QStringLiteral("arrow-left"), QStringLiteral("Volver")},
      {QStringLiteral("arrow-left-to-line"), QStringLiteral("Ir al inicio")},
      {QStringLiteral("arrow-right"), QStringLiteral("Avanzar")},
      {QStringLiteral("arrow-right-to-line"), QStringLiteral("Ir al final")},
      {QStringLiteral("arrow-up"), QStringLiteral("Subir")},
      {QStringLiteral("arrow-up-to-line"), QStringLiteral("Primero")},
      {QStringLiteral("bell"), QStringLiteral("Recordatorio")},
      {QStringLiteral("bell-off"), QStringLiteral("Silenciar")},
      {QStringLiteral("bold"), QStringLiteral("Negrita")},
      {QStringLiteral("bug"), QStringLiteral("Error")},
      {QStringLiteral("calendar"), QStringLiteral("Calendario")},
      {QStringLiteral("calendar-check"), QStringLiteral("Fecha confirmada")},
      {QStringLiteral("calendar-off"), QStringLiteral("Sin fecha")},
      {QStringLiteral("chart-no-axes-combined"), QStringLiteral("Rendimiento")},
      {QStringLiteral("check"), QStringLiteral("Listo")},
      {QStringLiteral("check-circle"), QStringLiteral("Completado")},
      {QStringLiteral("check-square"), QStringLiteral("Tarea")},
      {QStringLiteral("chevron-down"), QStringLiteral("Desplegar")},
      {QStringLiteral("chevron-left"), QStringLiteral("Anterior")},
      {QStringLiteral("chevron-right"), QStringLiteral("Siguiente")},
      {QStringLiteral("chevron-up"), QStringLiteral("Plegar")},
      {QStringLiteral("circle"), QStringLiteral("Pendiente")},
      {QStringLiteral("clock"), QStringLiteral("Tiempo")},
      {QStringLiteral("cloud"), QStringLiteral("Nube")},
      {QStringLiteral("cloud-download"), QStringLiteral("Descargar")},
      {QStringLiteral("cloud-upload"), QStringLiteral("Subir a la nube")},
      {QStringLiteral("code"), QStringLiteral("Código")},
      {QStringLiteral("coins"), QStringLiteral("Monedas")},
      {QStringLiteral("columns-3"), QStringLiteral("Columnas")},
      {QStringLiteral("copy"), QStringLiteral("Copiar")},
      {QStringLiteral("credit-card"), QStringLiteral("Pago")},
      {QStringLiteral("crown"), QStringLiteral("Corona")},
      {QStringLiteral("database"), QStringLiteral("Datos")},
      {QStringLiteral("edit"), QStringLiteral("Editar")},
      {QStringLiteral("external-link"), QStringLiteral("Enlace externo")},
      {QStringLiteral("eye"), QStringLiteral("Revisión")},
      {QStringLiteral("eye-off"), QStringLiteral("Oculto")},
      {QStringLiteral("file-plus"), QStringLiteral("Nuevo documento")},
      {QStringLiteral("file-text"), QStringLiteral("Documento")},
      {QStringLiteral("flame"), QStringLiteral("Fuego")},
      {QStringLiteral("folder"), QStringLiteral("Carpeta")},
      {QStringLiteral("folder-plus"), QStringLiteral("Nueva carpeta")},
      {QStringLiteral("git-branch"), QStringLiteral("Rama")},
      {QStringLiteral("grid-2x2"), QStringLiteral("Tablero")},
      {QStringLiteral("grip"), QStringLiteral("Asa")},
      {QStringLiteral("grip-vertical"), QStringLiteral("Asa vertical")},
      {QStringLiteral("heading-1"), QStringLiteral("Título principal")},
      {QStringLiteral("heading-2"), QStringLiteral("Subtítulo")},
      {QStringLiteral("heading-3"), QStringLiteral("Título pequeño")},
      {QStringLiteral("history"), QStringLiteral("Historial")},
      {QStringLiteral("inbox"), QStringLiteral("Bandeja de entrada")},
      {QStringLiteral("info"), QStringLiteral("Información")},
      {QStringLiteral("italic"), QStringLiteral("Cursiva")},
      {QStringLiteral("layers"), QStringLiteral("Capas")},
      {QStringLiteral("layout"), QStringLiteral("Diseño")},
      {QStringLiteral("layout-dashboard"), QStringLiteral("Panel")},
      {QStringLiteral("lightbulb"), QStringLiteral("Idea")},
      {QStringLiteral("list"), QStringLiteral("Lista")},
      {QStringLiteral("list-checks"), QStringLiteral("Lista de tareas")},
      {QStringLiteral("list-ordered"), QStringLiteral("Lista numerada")},
      {QStringLiteral("loader-2"), QStringLiteral("Cargando")},
      {QStringLiteral("lock"), QStringLiteral("Bloqueado")},
      {QStringLiteral("lock-open"), QStringLiteral("Desbloqueado")},
      {QStringLiteral("log-out"), QStringLiteral("Salir")},
      {QStringLiteral("mail-check"), QStringLiteral("Correo confirmado")},
      {QStringLiteral("mail-warning"), QStringLiteral("Correo pendiente")},
      {QStringLiteral("maximize"), QStringLiteral("Ampliar")},
      {QStringLiteral("menu"), QStringLiteral("Menú")},
      {QStringLiteral("message-square"), QStringLiteral("Comentario")},
      {QStringLiteral("minus"), QStringLiteral("Restar")},
      {QStringLiteral("moon"), QStringLiteral("Luna")},
      {QStringLiteral("more-vertical"), QStringLiteral("Más opciones")},
      {QStringLiteral("package"), QStringLiteral("Entrega")},
      {QStringLiteral("palette"), QStringLiteral("Colores")},
      {QStringLiteral("panel-left"), QStringLiteral("Panel lateral")},
      {QStringLiteral("pause"), QStringLiteral("Pausa")},
      {QStringLiteral("pause-circle"), QStringLiteral("En espera")},
      {QStringLiteral("play"), QStringLiteral("Iniciar")},
      {QStringLiteral("plus"), QStringLiteral("Agregar")},
      {QStringLiteral("plus-circle"), QStringLiteral("Añadir")},
      {QStringLiteral("quote"), QStringLiteral("Cita")},
      {QStringLiteral("rocket"), QStringLiteral("Lanzamiento")},
      {QStringLiteral("rotate-cw"), QStringLiteral("En progreso")},
      {QStringLiteral("save"), QStringLiteral("Guardar")},
      {QStringLiteral("search"), QStringLiteral("Buscar")},
      {QStringLiteral("send"), QStringLiteral("Enviar")},
      {QStringLiteral("settings"), QStringLiteral("Configuración")},
      {QStringLiteral("shield"), QStringLiteral("Seguridad")},
      {QStringLiteral("shield-check"), QStringLiteral("Verificado")},
      {QStringLiteral("sparkles"), QStringLiteral("Inteligencia artificial")},
      {QStringLiteral("square-code"), QStringLiteral("Programación")},
      {QStringLiteral("star"), QStringLiteral("Estrella")},
      {QStringLiteral("strikethrough"), QStringLiteral("Tachado")},
      {QStringLiteral("sun"), QStringLiteral("Sol")},
      {QStringLiteral("sunset"), QStringLiteral("Atardecer")},
      {QStringLiteral("tags"), QStringLiteral("Etiquetas")},
      {QStringLiteral("target"), QStringLiteral("Objetivo")},
      {QStringLiteral("terminal"), QStringLiteral("Consola")},
      {QStringLiteral("thumbs-up"), QStringLiteral("Aprobado")},
      {QStringLiteral("trash"), QStringLiteral("Papelera")},
      {QStringLiteral("trash-2"), QStringLiteral("Eliminar")},
      {QStringLiteral("trending-up"), QStringLiteral("Crecimiento")},
      {QStringLiteral("user"), QStringLiteral("Persona")},
      {QStringLiteral("user-x"), QStringLiteral("Sin responsable")},
      {QStringLiteral("users"), QStringLiteral("Equipo")},
      {QStringLiteral("workflow"), QStringLiteral("Flujo de trabajo")},
      {QStringLiteral("x"), QStringLiteral("Cerrar")},
      {QStringLiteral("x-circle"), QStringLiteral("Cancelado")},
      {QStringLiteral("zap"), QStringLiteral("Energía")},
  };
  return all;
}

QString StatusAppearancePicker::fold(const QString& text) {
  QString out = text.toLower();
  for (QChar& c : out) {
    switch (c.unicode()) {
      case u'á':
      case u'à':
      case u'ä':
        c = u'a';
        break;
      case u'é':
      case u'è':
      case u'ë':
        c = u'e';
        break;
      case u'í':
      case u'ì':
      case u'ï':
        c = u'i';
        break;
      case u'ó':
      case u'ò':
      case u'ö':
        c = u'o';
        break;
      case u'ú':
      case u'ù':
      case u'ü':
        c = u'u';
        break;
      default:
        break;
    }
  }
  return out;
}

QStringList StatusAppearancePicker::matchingIcons(const QString& search) {
  const QString q = fold(search.trimmed());
  QStringList out;
  const auto& icons = iconLabels();
  const auto& folded = haystacks();
  for (std::size_t i = 0; i < icons.size(); ++i)
    if (q.isEmpty() || folded[i].contains(q)) out << icons[i].name;
  return out;
}

// A colour circle with a ring in the text colour when it is the picker's.
class StatusAppearancePicker::Swatch final : public DvPressable {
 public:
  Swatch(const StatusSwatch& swatch, QWidget* parent) : DvPressable(parent), _swatch(swatch) {
    setObjectName(QStringLiteral("status-swatch-") + swatch.color.mid(1));
    setToolTip(swatch.name);
    setSemanticLabel(swatch.name);
    setFixedSize(DvTokens::ipx(this, kSwatch), DvTokens::ipx(this, kSwatch));
  }
  [[nodiscard]] const StatusSwatch& swatch() const { return _swatch; }
  void setRinged(bool ringed) {
    if (ringed == _ringed) return;
    _ringed = ringed;
    update();
  }
  [[nodiscard]] bool ringed() const { return _ringed; }
  [[nodiscard]] bool accessibleSelected() const override { return _ringed; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    p.setPen(Qt::NoPen);
    p.setBrush(_hex(_swatch.color, Qt::black));
    p.drawEllipse(r);
    if (_ringed) {
      const double ring = DvTokens::px(this, kRing);
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(DravelPalette::of(this).text, ring));
      p.drawEllipse(r.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
    }
    dvPaintFocusRing(p, this, r, r.width() / 2, state().focused);
  }

 private:
  StatusSwatch _swatch;
  bool _ringed = false;
};

// One icon of the set: its background eases between clear, hovered and chosen.
class StatusAppearancePicker::Tile final : public DvPressable {
 public:
  Tile(const StatusIconLabel& icon, QWidget* parent)
      : DvPressable(parent), _name(icon.name), _chosen(0) {
    setObjectName(QStringLiteral("status-icon-") + icon.name);
    const QString label = icon.label.isEmpty() ? icon.name : icon.label;
    setToolTip(label);
    setSemanticLabel(label);
    connect(&_chosen, &DvAnimation::valueChanged, this, [this] { update(); });
  }
  [[nodiscard]] const QString& name() const { return _name; }
  void setChosen(bool chosen, const QColor& color) {
    _color = color;
    if (chosen != _isChosen) {
      _isChosen = chosen;
      _chosen.animateTo(chosen ? 1 : 0, DvMotion::visible(this, DvMotion::kHover));
    }
    update();
  }
  [[nodiscard]] bool chosen() const { return _isChosen; }
  [[nodiscard]] bool accessibleSelected() const override { return _isChosen; }

 protected:
  void paintEvent(QPaintEvent*) override {
    const DravelPalette& pal = DravelPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    const double radius = DvTokens::px(this, kTileRadius);
    const double chosen = _chosen.value();
    QColor back = dvWithAlpha(pal.surfaceHover, hoverAmount() * (1 - chosen));
    if (chosen > 0) back = dvMix(back, dvWithAlpha(_color, kSelectedAlpha), chosen);
    if (back.alpha() > 0) dvFillRounded(p, r, radius, back);
    dvPaintIcon(p, r, _name, DvTokens::px(this, kTileIcon), _isChosen ? _color : pal.textMuted);
    dvPaintFocusRing(p, this, r, radius, state().focused);
  }

 private:
  QString _name;
  QColor _color;
  bool _isChosen = false;
  DvAnimation _chosen;
};

// The shown tiles in rows as wide as the box allows; hidden tiles take no place.
class StatusAppearancePicker::Tiles final : public QWidget {
 public:
  explicit Tiles(QWidget* parent = nullptr) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }
  void setTiles(std::vector<Tile*> tiles) { _tiles = std::move(tiles); }
  void relayout() {
    place(width(), true);
    updateGeometry();
  }
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override {
    return const_cast<Tiles*>(this)->place(width, false);
  }
  [[nodiscard]] QSize sizeHint() const override {
    const int side = DvTokens::ipx(this, kTile);
    return {side * 8, heightForWidth(width() > 0 ? width() : side * 8)};
  }

 protected:
  void resizeEvent(QResizeEvent*) override { place(width(), true); }

 private:
  int place(int width, bool apply) {
    const int side = DvTokens::ipx(this, kTile);
    const int gap = DvTokens::ipx(this, kTileGap);
    const int perRow = std::max(1, (width + gap) / (side + gap));
    int n = 0;
    for (Tile* tile : _tiles) {
      if (tile->isHidden()) continue;
      if (apply) tile->setGeometry((n % perRow) * (side + gap), (n / perRow) * (side + gap), side, side);
      ++n;
    }
    const int rows = (n + perRow - 1) / perRow;
    return rows == 0 ? 0 : rows * side + (rows - 1) * gap;
  }
  std::vector<Tile*> _tiles;
};

// At most `kTilesMaxHeight` high; taller grids scroll.
class StatusAppearancePicker::TilesScroll final : public QScrollArea {
 public:
  TilesScroll(Tiles* tiles, QWidget* parent = nullptr) : QScrollArea(parent), _tiles(tiles) {
    setObjectName(QStringLiteral("status-icon-box"));
    setWidget(tiles);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBar(new DvScrollBar(Qt::Vertical));
    viewport()->setAutoFillBackground(false);
    tiles->setAutoFillBackground(false);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override {
    return std::min(_tiles->heightForWidth(width), DvTokens::ipx(this, kTilesMaxHeight));
  }
  [[nodiscard]] QSize sizeHint() const override {
    return {_tiles->sizeHint().width(), heightForWidth(width())};
  }
  [[nodiscard]] QSize minimumSizeHint() const override { return {0, heightForWidth(width())}; }

 private:
  Tiles* _tiles;
};

StatusAppearancePicker::StatusAppearancePicker(QString color, QString icon, OnChange onChange,
                                               std::function<void()> onClose, QWidget* parent)
    : QWidget(parent),
      _color(std::move(color)),
      _icon(std::move(icon)),
      _onChange(std::move(onChange)),
      _onClose(std::move(onClose)),
      _dot(new DvColorDot(QColor(), 14)),
      _hexField(new DvTextField),
      _search(new DvTextField),
      _count(new DvLabel(QString(), DvTextRole::small, DvColorRole::textFaint)),
      _empty(new DvLabel(QStringLiteral("No encontramos ese icono. Prueba con otro nombre."),
                         DvTextRole::small, DvColorRole::textFaint)),
      _grid(new Tiles),
      _scroll(new TilesScroll(_grid)) {
  setObjectName(QStringLiteral("status-picker"));
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);

  auto* title = new DvLabel(QStringLiteral("Icono y color"), DvTextRole::label, DvColorRole::text);
  auto* close = new DvIconButton(
      QStringLiteral("x"),
      [this] {
        if (_onClose) _onClose();
      },
      QStringLiteral("Cerrar selector de apariencia"));
  close->setObjectName(QStringLiteral("status-picker-close"));
  close->setIconSize(16);
  auto* head = new QHBoxLayout;
  head->setContentsMargins(0, 0, 0, 0);
  head->addWidget(title, 1);
  head->addWidget(close);

  auto* swatchRow = new QWidget;
  auto* swatchFlow = new DvFlowLayout(swatchRow, DvTokens::ipx(this, 6));
  swatchFlow->setContentsMargins(0, 0, 0, 0);
  for (const StatusSwatch& swatch : swatches()) {
    auto* made = new Swatch(swatch, swatchRow);
    made->setOnTap([this, c = swatch.color] {
      if (_onChange) _onChange({c, std::nullopt});
    });
    swatchFlow->addWidget(made);
    _swatches.push_back(made);
  }

  _hexField->setObjectName(QStringLiteral("status-hex-field"));
  _hexField->setLabel(QStringLiteral("Color personalizado"));
  _hexField->setHint(QStringLiteral("#7C3AED"));
  _hexField->setText(_color);
  _hexField->setOnSubmitted([this](const QString&) { submitHex(); });
  _dot->setObjectName(QStringLiteral("status-hex-dot"));
  auto* hexLine = new QHBoxLayout;
  hexLine->setContentsMargins(0, 0, 0, 0);
  hexLine->setSpacing(DvTokens::ipx(this, 8));
  // The dot sits level with the input, under the field's label.
  auto* dotBox = new QWidget;
  auto* dotColumn = new QVBoxLayout(dotBox);
  dotColumn->setContentsMargins(0, 0, 0, DvTokens::ipx(this, (DvTokens::hMd(this) - 14) / 2.0));
  dotColumn->addWidget(_dot);
  hexLine->addWidget(dotBox, 0, Qt::AlignBottom);
  hexLine->addWidget(_hexField, 1);

  _search->setObjectName(QStringLiteral("status-icon-search"));
  _search->setHint(QStringLiteral("Buscar: idea, equipo, tiempo…"));
  _search->setPrefixIcon(QStringLiteral("search"));
  _search->setOnChanged([this](const QString& text) { applySearch(text); });
  _count->setObjectName(QStringLiteral("status-icon-count"));
  _empty->setObjectName(QStringLiteral("status-icon-empty"));
  _empty->setMaxLines(0);

  std::vector<Tile*> tiles;
  for (const StatusIconLabel& entry : iconLabels()) {
    auto* tile = new Tile(entry, _grid);
    tile->setOnTap([this, name = entry.name] {
      if (_onChange) _onChange({std::nullopt, name});
    });
    tiles.push_back(tile);
  }
  _tiles = tiles;
  _grid->setTiles(std::move(tiles));

  auto* column = new QVBoxLayout(this);
  // 8 under what precedes it, then the panel's own 12 all round.
  const int pad = DvTokens::ipx(this, kPad);
  column->setContentsMargins(pad, DvTokens::ipx(this, 8) + pad, pad, pad);
  column->setSpacing(0);
  column->addLayout(head);
  column->addSpacing(DvTokens::ipx(this, 6));
  column->addWidget(new DvLabel(QStringLiteral("Color"), DvTextRole::small, DvColorRole::textMuted));
  column->addSpacing(DvTokens::ipx(this, 6));
  column->addWidget(swatchRow);
  column->addSpacing(DvTokens::ipx(this, 8));
  column->addLayout(hexLine);
  column->addSpacing(DvTokens::ipx(this, 10));
  column->addWidget(new DvLabel(QStringLiteral("Icono"), DvTextRole::small, DvColorRole::textMuted));
  column->addSpacing(DvTokens::ipx(this, 6));
  column->addWidget(_search);
  column->addSpacing(DvTokens::ipx(this, 6));
  column->addWidget(_count);
  column->addSpacing(DvTokens::ipx(this, 6));
  column->addWidget(_scroll);
  column->addSpacing(DvTokens::ipx(this, 6));
  column->addWidget(_empty);

  applySearch(QString());
  refreshSelection();
}

StatusAppearancePicker::~StatusAppearancePicker() = default;

void StatusAppearancePicker::setAppearance(const QString& color, const QString& icon) {
  const bool newColor = color != _color;
  _color = color;
  _icon = icon;
  // A swatch chosen by pressing shows its code in the field.
  if (newColor && _hexField->text() != color) _hexField->setText(color);
  refreshSelection();
}

void StatusAppearancePicker::submitHex() {
  const QString typed = _hexField->text().trimmed();
  static const QRegularExpression pattern(kColorPattern);
  if (pattern.match(typed).hasMatch()) {
    if (_onChange) _onChange({typed, std::nullopt});
  } else {
    _hexField->setText(_color);
  }
}

void StatusAppearancePicker::applySearch(const QString& text) {
  _shown = matchingIcons(text);
  // Tiles are made once; a keystroke only shows, hides and places them.
  int next = 0;
  for (Tile* tile : _tiles) {
    const bool show = next < _shown.size() && _shown[next] == tile->name();
    if (show) ++next;
    if (tile->isHidden() == show) tile->setVisible(show);
  }
  _count->setText(QString::number(_shown.size()) + QStringLiteral(" de ") + QString::number(_tiles.size()) +
                  QStringLiteral(" iconos"));
  _empty->setVisible(_shown.isEmpty());
  _scroll->setVisible(!_shown.isEmpty());
  _grid->relayout();
  _scroll->updateGeometry();
}

void StatusAppearancePicker::refreshSelection() {
  const QColor accent = DravelPalette::of(this).accent;
  const QColor shown = _hex(_color, accent);
  _dot->setColor(shown);
  for (Swatch* swatch : _swatches)
    swatch->setRinged(swatch->swatch().color.compare(_color, Qt::CaseInsensitive) == 0);
  for (Tile* tile : _tiles) tile->setChosen(tile->name() == _icon, shown);
}

void StatusAppearancePicker::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF panel = QRectF(rect()).adjusted(0, DvTokens::px(this, 8), 0, 0);
  dvFillRounded(p, panel, DvTokens::px(this, kRadius), DravelPalette::of(this).surfaceAlt);
}

QStringList StatusAppearancePicker::shownIcons() const { return _shown; }

QString StatusAppearancePicker::countText() const { return _count->text(); }

bool StatusAppearancePicker::emptyTextShown() const { return !_empty->isHidden(); }

}  // namespace dravel
