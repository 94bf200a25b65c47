// One keystroke in the pickers' searches, each pair measured in the same run:
// the assignee panel's search over 5,000 candidates until its rows are
// shown, beside a bare scan of the same 5,000 lower-cased "name e-mail"
// texts; and a keystroke in the contact field, its debounce advanced on the
// clock, with a fetch over 5,000 contacts in memory folding accents, until
// its rows are shown, beside that fetch's scan alone. Each keystroke and its
// bare step run right after one another, many times, and their medians are
// compared, so that a slow spell of the machine falls on both. Prints both
// ratios.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QLineEdit>
#include <cstdio>
#include <memory>

#include "app/data/http/http_dravel_repository.h"
#include "app/data/store/memory_workspace_store.h"
#include "app/platform/clock.h"
#include "app/platform/memory_secret_store.h"
#include "app/presentation/features/task_pickers/contact_autocomplete_field.h"
#include "app/presentation/features/task_pickers/picker_row_list.h"
#include "app/presentation/features/task_pickers/task_assignee_picker.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/foundation/dv_environment.h"
#include "bench/bench_support.h"
#include "tests/support/local_workspace_server.h"
#include "tests/support/workspace_load_routes.h"

namespace dravel {
namespace {

constexpr int kPeople = 5'000;
constexpr double kPanelTarget = 3;
constexpr double kContactTarget = 1.5;
// Pairs of a bare step and a keystroke, enough for steady medians (about 2 s
// of the panel's and 4 s of the contact field's).
constexpr int kPanelRounds = 2'000;
constexpr int kContactRounds = 200;
const QString kQueries[2] = {QStringLiteral("persona 12"), QStringLiteral("persona 123")};
const QString kContactQueries[2] = {QStringLiteral("jose nunez 1"), QStringLiteral("josé núñez 12")};

QString folded(const QString& text) {
  const QString decomposed = text.normalized(QString::NormalizationForm_D);
  QString out;
  out.reserve(decomposed.size());
  for (const QChar c : decomposed)
    if (c.category() != QChar::Mark_NonSpacing) out += c;
  return out.toLower();
}

struct Sample {
  ManualClock clock;
  test::LocalWorkspaceServer server;
  std::unique_ptr<DravelController> controller;
  std::unique_ptr<QWidget> window;
  TaskAssigneePicker* picker = nullptr;
  ContactAutocompleteField* field = nullptr;
  ContactTextController text;
  std::vector<QString> haystacks;
  std::vector<ContactSuggestion> contacts;
  QString taskId;
  QImage frame;

  Sample() {
    server.start();
    const QString userId = server.addAccount(QStringLiteral("ana@example.com"), QStringLiteral("secreto1"), QStringLiteral("Ana"));
    test::seedSampleWorkspace(server, userId, 4);
    taskId = userId + QStringLiteral("-task-2");
    Json people = Json::array();
    for (int n = 0; n < kPeople; ++n) {
      const QString name = QStringLiteral("Persona %1 Apellido").arg(n);
      const QString email = QStringLiteral("persona%1@example.com").arg(n);
      people.push_back(Json{{"id", QStringLiteral("u%1").arg(n).toStdString()},
                            {"name", name.toStdString()},
                            {"email", email.toStdString()}});
      haystacks.push_back((name + u' ' + email).toLower());
      contacts.push_back(ContactSuggestion{QStringLiteral("c%1").arg(n),
                                           n % 2 ? QStringLiteral("José Núñez %1").arg(n) : QStringLiteral("Jose Nunez %1").arg(n),
                                           QStringLiteral("jose%1@example.com").arg(n), std::nullopt});
    }
    server.route("GET", QStringLiteral("/api/shares/assignees"),
                 [people](const test::RecordedRequest&, const test::RouteParams&) { return test::HttpAnswer::ok(people); });
    auto repository = std::make_shared<HttpDravelRepository>(std::make_shared<MemorySecretStore>(), server.origin());
    controller = std::make_unique<DravelController>(
        repository, DravelControllerOptions{.workspaceOrigin = QUrl(server.origin()),
                                            .workspaceStore = std::make_shared<MemoryWorkspaceStore>(),
                                            .clock = &clock});
    bench::runToCompletion(controller->login(QStringLiteral("ana@example.com"), QStringLiteral("secreto1")));
    window = std::make_unique<QWidget>();
    DvEnvironment::attach(window.get()).setReducedMotion(true);
    window->resize(1280, 800);
    picker = new TaskAssigneePicker(*controller, taskId, {}, window.get());
    picker->setGeometry(20, 20, 600, 40);
    ContactAutocompleteOptions options;
    options.clock = &clock;
    options.fetch = [this](QString query, int limit) -> QCoro::Task<std::vector<ContactSuggestion>> {
      co_return fetchContacts(query, limit);
    };
    field = new ContactAutocompleteField(&text, options, window.get());
    field->setGeometry(20, 300, 420, 400);
    window->show();
    // By the clock, not by turns of the loop: the answers may be read off
    // the event loop's thread, and a turn with nothing to do is quick.
    for (QDeadlineTimer deadline(10'000); !picker->editable() && !deadline.hasExpired();) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    picker->togglePanel();
    QApplication::setActiveWindow(window.get());
    field->textField()->lineEdit()->setFocus();
    QCoreApplication::processEvents();
  }

  [[nodiscard]] std::vector<ContactSuggestion> fetchContacts(const QString& query, int limit) const {
    const QString q = folded(query.trimmed());
    std::vector<ContactSuggestion> found;
    for (const ContactSuggestion& contact : contacts) {
      if (!folded(contact.name + u' ' + contact.email).contains(q)) continue;
      if (static_cast<int>(found.size()) < limit) found.push_back(contact);
    }
    return found;
  }
};

// Made after the application and gone before it.
std::unique_ptr<Sample> made;

Sample& sample() {
  if (!made) made = std::make_unique<Sample>();
  return *made;
}

// One keystroke apart: the steps of round n search for query n % 2.
int turnOf(int round) { return round & 1; }

void barePeopleScan(int round) {
  const QString query = kQueries[turnOf(round)].trimmed().toLower();
  int found = 0;
  for (const QString& text : sample().haystacks) found += text.contains(query) ? 1 : 0;
  benchmark::DoNotOptimize(found);
}

void panelKeystroke(int round) {
  Sample& s = sample();
  s.picker->searchField()->setText(kQueries[turnOf(round)]);
  s.picker->refreshRows();
  // The list's rows drawn, as the next paint shows them.
  QWidget* viewport = s.picker->list()->viewport();
  viewport->render(&s.frame);
  benchmark::DoNotOptimize(s.picker->list()->rowCount());
}

void contactFetchScan(int round) {
  benchmark::DoNotOptimize(sample().fetchContacts(kContactQueries[turnOf(round)], 8).size());
}

void contactKeystroke(int round) {
  Sample& s = sample();
  s.text.setText(kContactQueries[turnOf(round)]);
  s.clock.advance(200);
  // The layout and paint the event loop would run next.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  s.field->repaint();
  benchmark::DoNotOptimize(s.field->count());
}

}  // namespace
}  // namespace dravel

int main(int argc, char** argv) {
  using namespace dravel;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  Sample& s = sample();
  if (!s.picker->panelOpen()) {
    std::fprintf(stderr, "the panel did not open\n");
    return 1;
  }
  s.frame = QImage(s.picker->list()->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  const auto panel = bench::timeInPairs(kPanelRounds, barePeopleScan, panelKeystroke);
  const auto contact = bench::timeInPairs(kContactRounds, contactFetchScan, contactKeystroke);
  if (s.field->visible().empty()) {
    std::fprintf(stderr, "the contact field showed no rows\n");
    return 1;
  }
  std::printf("medians of %d pairs: assignee panel keystroke %.1f us, bare scan %.1f us\n", kPanelRounds,
              panel.measuredUs, panel.bareUs);
  std::printf("medians of %d pairs: contact field keystroke %.1f us, bare fetch scan %.1f us\n",
              kContactRounds, contact.measuredUs, contact.bareUs);
  const double panelRatio = bench::printRatio("assignee panel keystroke", panel.measuredUs, "bare scan",
                                              panel.bareUs, "us", kPanelTarget);
  const double contactRatio = bench::printRatio("contact field keystroke", contact.measuredUs,
                                                "bare fetch scan", contact.bareUs, "us", kContactTarget);
  made.reset();
  return panelRatio <= kPanelTarget && contactRatio <= kContactTarget ? 0 : 1;
}
