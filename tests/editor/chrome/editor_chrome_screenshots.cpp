// editor_chrome_screenshots OUT_DIR: writes the native touch chrome (toolbar
// and an open "@" menu with tabs) at 390 and 820 wide and the full-screen
// editor page at 390, light and dark, around a stand-in for the web view.
#include <QPainter>
#include <QTest>

#include "app/editor/chrome/editor_chrome_controller.h"
#include "app/editor/chrome/editor_fullscreen_page.h"
#include "app/editor/chrome/editor_native_chrome.h"
#include "app/editor/chrome/editor_platform.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_text.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/support/screenshot_support.h"

using namespace dravel;

namespace {

// Paints a few lines of a page where the web view would be.
class PageStandIn final : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const DravelPalette& palette = DravelPalette::of(this);
    p.fillRect(rect(), palette.surface);
    p.setFont(DvText::heading(palette.text).fontFor(this));
    p.setPen(palette.text);
    p.drawText(QRect(20, 16, width() - 40, 30), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Objetivos"));
    p.setFont(DvText::body(palette.text).fontFor(this));
    p.drawText(QRect(20, 52, width() - 40, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Revisar el plan con @"));
  }
};

EditorMenuData mentionMenu() {
  EditorMenuData menu;
  const auto item = [](const char* key, const char* icon, const char* title, const char* meta,
                       const char* status) {
    return EditorMenuItem{QString::fromLatin1(key), QString::fromLatin1(icon), QString::fromUtf8(title),
                          QString::fromUtf8(meta), QString::fromLatin1(status)};
  };
  menu.items = {item("t1", "task-item", "Preparar la demo del cliente", "Hoy", "status-in_progress"),
                item("t2", "task-item", "Cerrar el presupuesto", "", "status-completed"),
                item("d1", "document", "Acta de la reunión semanal", "Documento", ""),
                item("g1", "group", "Lanzamiento", "Proyecto", ""),
                item("t3", "task-item", "Un título muy largo que no cabe entero en la fila del menú", "", ""),
                item("t4", "task-item", "Revisar textos", "", "")};
  menu.selected = 1;
  menu.caret = QRectF(180, 52, 0, 24);
  menu.viewport = QSizeF(390, 600);
  menu.activeTab = QStringLiteral("all");
  menu.tabs = {{QStringLiteral("all"), QStringLiteral("Todo"), QStringLiteral("all")},
               {QStringLiteral("task-item"), QStringLiteral("Tareas"), QStringLiteral("task")},
               {QStringLiteral("document"), QStringLiteral("Documentos"), QStringLiteral("document")},
               {QStringLiteral("group"), QStringLiteral("Proyectos"), QStringLiteral("group")}};
  return menu;
}

EditorChromeController* readyController(QObject* parent, bool withMenu) {
  auto* controller = new EditorChromeController([](const QString&) {}, [](const Json&) {}, parent);
  controller->setReady(true);
  controller->applyState({{QStringLiteral("bold")}, {QStringLiteral("redo")}, 2, true});
  if (withMenu) {
    EditorMenuData menu = mentionMenu();
    controller->applyMenu({menu});
  }
  return controller;
}

}  // namespace

int main(int argc, char** argv) {
  test::ScreenshotApplication application(argc, argv);
  test::ShotWriter shoot(test::screenshotFolder(argc, argv), 8);
  for (const QString& theme : test::screenshotThemes()) {
    for (const int width : {390, 820}) {
      EditorPlatform tablet;
      tablet.kind = width < 600 ? EditorPlatformKind::android : EditorPlatformKind::ios;
      tablet.screen = QSizeF(width, width < 600 ? 844 : 1180);
      EditorPlatformSource::instance().setValue(tablet);
      QWidget window;
      test::themeForShot(window, theme, false);
      window.resize(width, 640);
      auto* controller = readyController(&window, true);
      auto* chrome = new EditorNativeChrome(controller, new PageStandIn, false, nullptr, &window);
      chrome->setGeometry(window.rect());
      window.show();
      shoot(window, QStringLiteral("editor-chrome"), theme, width);
    }

    // The full-screen page on a phone, the keyboard up, saving.
    EditorPlatform phone;
    phone.kind = EditorPlatformKind::ios;
    phone.screen = QSizeF(390, 844);
    phone.topPadding = 0;
    EditorPlatformSource::instance().setValue(phone);
    QWidget window;
    test::themeForShot(window, theme, false);
    window.resize(390, 844);
    window.show();
    test::settleForShot(8);
    DvRoute* route = EditorFullscreenPage::push(
        &window, QStringLiteral("Plan de lanzamiento del trimestre con un título largo"),
        [&window](EditorFullscreenPage* page, std::function<void(bool)> report) {
          report(true);
          auto* controller = readyController(page, false);
          return new EditorNativeChrome(controller, new PageStandIn, true, nullptr);
        });
    Q_UNUSED(route);
    QTest::qWait(400);
    // The keyboard opens once the page is shown; the chrome follows it.
    phone.bottomInset = 300;
    EditorPlatformSource::instance().setValue(phone);
    QTest::qWait(400);
    shoot(window, QStringLiteral("editor-fullscreen"), theme, 390);
  }
  EditorPlatformSource::instance().reset();
  return shoot.exitCode();
}
