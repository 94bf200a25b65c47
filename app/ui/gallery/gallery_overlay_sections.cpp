// Gallery sections of the overlay stack and the input controls: text fields,
// selects and comboboxes, menus, dialogs, toasts, sheets and animated lists.
// Open overlays are shown as their cards laid in the page, so a screenshot
// holds them; the buttons above them open the real ones.
#include <QVBoxLayout>
#include <exception>

#include "app/platform/diagnostics.h"
#include "app/ui/controls/dv_animated_list.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_select.h"
#include "app/ui/controls/dv_surface.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/gallery/gallery.h"
#include "app/ui/overlays/dv_dialog.h"
#include "app/ui/overlays/dv_menu.h"
#include "app/ui/overlays/dv_sheet.h"
#include "app/ui/overlays/dv_toast.h"

namespace dravel::gallery {

namespace {

DvMenuItem entry(const QString& id, const QString& label, const QString& icon = {}) {
  DvMenuItem item;
  item.id = id;
  item.label = label;
  item.icon = icon;
  return item;
}

DvTextField* field(const QString& label, const QString& hint, int width = 260) {
  auto* f = new DvTextField;
  f->setLabel(label);
  f->setHint(hint);
  f->setFixedWidth(width);
  return f;
}

QWidget* textFieldsSection() {
  auto* plain = field("Nombre", "Escribe un nombre");
  auto* note = field("Correo", "nombre@ejemplo.com");
  note->setPrefixIcon(QStringLiteral("mail-check"));
  note->setNote("Te enviaremos el enlace aquí.");
  auto* error = field("Clave", "Mínimo 8 caracteres");
  error->setObscure(true);
  error->setText("secreto");
  error->setError("La clave no es correcta.");
  auto* search = field("Buscar", "Buscar tarea…");
  search->setPrefixIcon(QStringLiteral("search"));
  search->setSuffix(new DvIconButton(
      QStringLiteral("x"), [] {}, "Borrar"));
  search->setText("Informe trimestral");
  auto* digits = field("Código (solo dígitos, 6)", "000000");
  digits->setInputLimits({.digitsOnly = true, .maxLength = 6});
  // A preset longer than the limit stays whole.
  digits->setText("12345678");
  auto* disabled = field("Desactivado", "No editable");
  disabled->setEnabled(false);
  auto* multi = field("Descripción (crece)", "Escribe…", 340);
  multi->setLines(2, std::nullopt);
  multi->setText("Primera línea\nSegunda línea con más texto para ver cómo se ajusta al ancho del campo.");
  auto* limited = field("Notas (2 a 4 líneas)", "Escribe…", 340);
  limited->setLines(2, 4);
  auto* bare = new DvTextField;
  bare->setBare(true);
  bare->setHint("Título sin marco");
  bare->setText("Plan de lanzamiento");
  bare->setTextStyle([](const QWidget* w) { return DvText::heading(DravelPalette::of(w).text); });
  bare->setFixedWidth(340);
  return column({flowRow({plain, note, error, search, digits, disabled}), flowRow({multi, limited}),
                 captioned(bare, "sin marco")});
}

const std::vector<DvMenuItem>& zones() {
  static const std::vector<DvMenuItem> items = {
      entry("America/Bogota", "Bogotá"), entry("America/Lima", "Lima"),
      entry("America/Mexico_City", "Ciudad de México"), entry("Europe/Madrid", "Madrid")};
  return items;
}

std::vector<DvMenuItem> sprints() {
  DvMenuItem none = entry("", "Sin sprint", QStringLiteral("circle"));
  return {none, entry("s1", "Sprint 1"), entry("s2", "Sprint 2"), entry("s3", "Lanzamiento")};
}

QWidget* selectsSection() {
  const auto select = [](const QString& value, const QString& label) {
    auto* s = new DvSelect;
    s->setItems(zones());
    s->setValue(value);
    s->setLabel(label);
    s->setOnChanged([s](const QString& id) { s->setValue(id); });
    s->setFixedWidth(220);
    return s;
  };
  auto* empty = select("", "Zona horaria");
  auto* chosen = select("America/Bogota", "Con valor");
  auto* compact = select("Europe/Madrid", "Compacto");
  compact->setCompact(true);
  auto* off = select("America/Lima", "Desactivado");
  off->setEnabledFlag(false);

  auto* combo = new DvCombobox;
  combo->setItems(sprints());
  combo->setNoneLabel("Sin sprint");
  combo->setSearchHint("Buscar sprint…");
  combo->setEmptyText("Sin sprints");
  combo->setOnChanged([combo](const QString& id) { combo->setValue(id); });
  combo->setOnCreate([](const QString&) {});
  combo->setFixedWidth(220);

  auto* people = new DvMultiCombobox;
  static QStringList chosenPeople = {"ana"};
  const auto candidates = [] {
    return std::vector<DvMenuItem>{entry("ana", "Ana Torres", "user"), entry("luis", "Luis Mora", "user"),
                                   entry("eva", "Eva Ruiz", "user")};
  };
  people->setItems(candidates);
  people->setSelection([] { return chosenPeople; });
  people->setSelectedItems([candidates] {
    std::vector<DvMenuItem> out;
    for (const DvMenuItem& item : candidates()) {
      if (chosenPeople.contains(item.id)) out.push_back(item);
    }
    return out;
  });
  people->setOnToggle([](const QString& id) {
    if (!chosenPeople.removeOne(id)) chosenPeople << id;
  });
  people->setTitle("Responsables");
  people->setSummary("Agregar o quitar…");
  people->setSearchHint("Nombre o correo…");
  people->setEmptyText("Nadie con acceso a este destino");
  people->setIcon(QStringLiteral("users"));
  people->setFixedWidth(220);

  // The open list of a combobox, as it shows under its field.
  auto* list = new DvComboList;
  list->setItems(sprints());
  list->setSelectedIds({"s2"});
  list->setSearchHint("Buscar sprint…");
  list->setEmptyText("Sin sprints");
  list->setOnCreate([](const QString&) {});
  list->setQuery("Sprint 9");
  auto* open = new DvSurface(list, 6);
  open->setFixedWidth(300);

  return column({flowRow({empty, chosen, compact, off}),
                 flowRow({captioned(combo, "combobox"), captioned(people, "varias opciones")}),
                 captioned(open, "lista abierta con la entrada para crear")});
}

std::vector<DvMenuItem> taskMenu() {
  DvMenuItem open = entry("open", "Abrir", QStringLiteral("external-link"));
  open.shortcut = "Enter";
  DvMenuItem copy = entry("copy", "Copiar enlace", QStringLiteral("file-text"));
  copy.shortcut = "Ctrl+L";
  DvMenuItem move = entry("move", "Mover a", QStringLiteral("folder"));
  move.children = {entry("g1", "Marketing"), entry("g2", "Producto")};
  DvMenuItem blocked = entry("block", "Bloquear", QStringLiteral("lock"));
  blocked.enabled = false;
  blocked.subtitle = "Sin permiso";
  DvMenuItem trash = entry("trash", "Eliminar", QStringLiteral("trash-2"));
  trash.tone = DvTone::danger;
  trash.shortcut = "Supr";
  return {DvMenuItem::heading("Tarea"), open, copy, move, blocked, trash};
}

QWidget* menusSection() {
  DvMenuOptions options;
  options.width = 240;
  options.selected = "copy";
  auto* panel = new DvMenuPanel(taskMenu(), options);
  panel->setHighlighted(1);
  auto* statuses =
      new DvMenuPanel({entry("todo", "Pendiente", "circle"), entry("doing", "En progreso", "rotate-cw"),
                       entry("done", "Completada", "check-circle")},
                      DvMenuOptions{.width = 200, .selected = "doing"});
  auto* button = new DvMenuButton([](QWidget* parent, DvMenuButton::Open open) -> QWidget* {
    auto* face =
        new DvButton("Opciones", std::move(open), DvButtonVariant::secondary, DvButtonSize::md, parent);
    face->setIcon(QStringLiteral("more-vertical"));
    return face;
  });
  button->setItems(taskMenu());
  return column({flowRow({captioned(panel, "menú con encabezado, atajos, submenú y entrada peligrosa"),
                          captioned(statuses, "valor marcado")}),
                 captioned(button, "botón de menú (abre el real)")});
}

// Opens each kind of dialog for real; errors never reach the event loop.
QCoro::Task<> openDialog(QPointer<QWidget> from, int kind) {
  try {
    switch (kind) {
      case 0: {
        auto shown = showDvConfirm(from, "Eliminar documento", "Esta acción no se puede deshacer.",
                                   "Eliminar", DvConfirmOptions{.destructive = true});
        co_await std::move(shown);
        break;
      }
      case 1: {
        auto shown = showDvChoiceDialog(
            from, {entry("star", "Estrella", "star"), entry("tags", "Etiquetas", "tags")}, "Cambiar icono");
        co_await std::move(shown);
        break;
      }
      case 2: {
        auto shown = showDvTimePicker(from, QTime(8, 0), "Hora del aviso");
        co_await std::move(shown);
        break;
      }
      default: {
        auto shown = showDvDatePicker(from, QDate::currentDate());
        co_await std::move(shown);
        break;
      }
    }
  } catch (const std::exception& e) {
    syncDiag(QStringLiteral("gallery dialog: %1").arg(QString::fromUtf8(e.what())));
  }
}

QWidget* dialogsSection() {
  std::vector<QWidget*> openers;
  const QStringList names = {"Confirmar", "Elegir", "Hora", "Fecha"};
  for (int i = 0; i < names.size(); ++i) {
    auto* b = new DvButton(names[i], {}, DvButtonVariant::secondary, DvButtonSize::sm);
    b->setOnPressed([b, i] {
      auto task = openDialog(b, i);
      Q_UNUSED(task);
    });
    openers.push_back(b);
  }
  auto* danger =
      dvConfirmCard("Eliminar documento",
                    "¿Estás seguro de que quieres eliminar este documento? Esta acción no se puede deshacer.",
                    "Eliminar", DvConfirmOptions{.destructive = true}, [](bool) {});
  auto* plain = dvConfirmCard("¿Descartar este cambio?",
                              "Se perderá solo este cambio y se usarán los datos del servidor.", "Descartar",
                              {}, [](bool) {});
  auto* choice = dvChoiceCard(
      {entry("star", "Estrella", "star"), entry("tags", "Etiquetas", "tags"), entry("zap", "Rayo", "zap")},
      "Cambiar icono", [](std::optional<QString>) {});
  auto* time = dvTimePickerCard(QTime(8, 30), "Hora del aviso", [](std::optional<QTime>) {});
  auto* date = dvDatePickerCard(QDate(2026, 12, 26), "Fecha", [](std::optional<QDate>) {});
  std::vector<QWidget*> cards = {danger, plain, choice, time, date};
  return column({flowRow(openers), flowRow(cards, 16)});
}

QWidget* toastsSection() {
  auto* open = new DvButton("Mostrar aviso", {}, DvButtonVariant::secondary, DvButtonSize::sm);
  open->setOnPressed(
      [open] { DvToast::show(open, "Subtarea eliminada", {.actionLabel = "Deshacer", .onAction = [] {}}); });
  std::vector<QWidget*> holders;
  struct Shown {
    QString message;
    DvToastOptions options;
  };
  const std::vector<Shown> shown = {
      {"Configuración copiada al portapapeles.", {}},
      {"Subtarea eliminada", {.actionLabel = "Deshacer", .onAction = [] {}}},
      {"Espera a que terminen de guardarse los cambios.", {.tone = DvTone::warning}},
      {"No se pudo eliminar la tarea.", {.tone = DvTone::danger}},
  };
  for (const Shown& s : shown) {
    // A holder stands in for the window: the toast sits at its bottom.
    auto* holder = new QWidget;
    holder->setFixedSize(440, 70);
    DvToastOptions options = s.options;
    options.durationMs = std::numeric_limits<int>::max();
    auto* card = new DvToastCard(holder, s.message, options);
    card->place();
    holders.push_back(holder);
  }
  return column({open, flowRow(holders, 8)});
}

QWidget* sheetsSection() {
  auto* sheetBody = new DvLabel("Contenido de la hoja inferior: se abre en ventanas estrechas.",
                                DvTextRole::body, DvColorRole::textMuted);
  sheetBody->setMaxLines(0);
  auto* sheet = new DvSheet(DvSheetEdge::bottom, sheetBody);
  sheet->setFixedSize(360, 120);
  auto* drawerBody = new DvLabel("Proyectos y sprints", DvTextRole::title, DvColorRole::text);
  auto* drawer = new DvSheet(DvSheetEdge::side, drawerBody);
  drawer->setFixedSize(240, 160);
  return flowRow({captioned(sheet, "hoja inferior"), captioned(drawer, "panel lateral")}, 16);
}

QWidget* animatedSection() {
  auto* host = new QWidget;
  auto* layout = new QVBoxLayout(host);
  layout->setContentsMargins(0, 0, 0, 0);
  static QStringList order = {"Diseño", "Desarrollo", "Pruebas"};
  auto* list = new DvAnimatedChildren([](const DvAnimatedChildren::Reuse& reuse) {
    std::vector<DvKeyedChild> out;
    for (const QString& key : order) {
      QWidget* w = reuse(key);
      if (!w) {
        auto* chip = new DvChip(key);
        chip->setTone(DvTone::violet);
        w = chip;
      }
      out.push_back({key, w});
    }
    return out;
  });
  list->column()->setAlignment(Qt::AlignLeft);
  list->column()->setSpacing(6);
  auto* shuffle = new DvButton("Reordenar", {}, DvButtonVariant::ghost, DvButtonSize::sm);
  shuffle->setOnPressed([list] {
    order.move(0, order.size() - 1);
    list->rebuild();
  });
  auto* drop = new DvButton("Quitar el primero", {}, DvButtonVariant::ghost, DvButtonSize::sm);
  drop->setOnPressed([list] {
    if (order.size() > 1) order.removeFirst();
    list->rebuild();
  });
  auto* add = new DvButton("Agregar", {}, DvButtonVariant::ghost, DvButtonSize::sm);
  add->setOnPressed([list] {
    order << QStringLiteral("Tarea %1").arg(order.size() + 1);
    list->rebuild();
  });
  layout->addWidget(flowRow({shuffle, drop, add}));
  layout->addWidget(list);
  return host;
}

const SectionRegistration kSections[] = {
    {QStringLiteral("Campos de texto"), textFieldsSection, 300},
    {QStringLiteral("Selects y combobox"), selectsSection, 310},
    {QStringLiteral("Menús"), menusSection, 320},
    {QStringLiteral("Diálogos"), dialogsSection, 330},
    {QStringLiteral("Avisos"), toastsSection, 340},
    {QStringLiteral("Hojas y paneles"), sheetsSection, 350},
    {QStringLiteral("Listas animadas"), animatedSection, 360},
};

}  // namespace

}  // namespace dravel::gallery
