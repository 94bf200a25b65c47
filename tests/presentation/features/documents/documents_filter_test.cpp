#include <gtest/gtest.h>

#include <QTimeZone>

#include "app/presentation/features/documents/documents_filter.h"
#include "app/presentation/features/documents/documents_screen.h"
#include "app/ui/overlays/dv_menu_item.h"

namespace dravel {
namespace {

TaskDocument doc(const char* id, const char* title, std::optional<QString> updatedAt = std::nullopt) {
  TaskDocument d;
  d.id = QString::fromUtf8(id);
  d.title = QString::fromUtf8(title);
  d.updatedAt = std::move(updatedAt);
  return d;
}

QStringList ids(const std::vector<TaskDocument>& documents) {
  QStringList out;
  for (const TaskDocument& d : documents) out << d.id;
  return out;
}

struct FilterCase {
  const char* name;
  DocumentFilters filters;
  QStringList expected;
};

TEST(FilterDocuments, KeepsWhatEveryFilterAsksAndSortsFavouritesThenNewest) {
  std::vector<TaskDocument> documents;
  TaskDocument a = doc("a", "Plan de obra", QStringLiteral("2025-03-01T10:00:00Z"));
  a.tagIds = QStringList{QStringLiteral("t1"), QStringLiteral("t2")};
  a.linkedGroupIds = {QStringLiteral("g1")};
  TaskDocument b = doc("b", "Presupuesto", QStringLiteral("2025-04-01T10:00:00Z"));
  b.tagIds = QStringList{QStringLiteral("t1")};
  b.linkedTaskIds = QStringList{QStringLiteral("task-out")};
  TaskDocument c = doc("c", "Notas", QStringLiteral("no es fecha"));
  c.isFavorite = true;
  c.linkedTaskIds = QStringList{QStringLiteral("task-in")};
  TaskDocument d = doc("d", "Acta");
  d.createdAt = QStringLiteral("2025-05-01");
  d.linkedGroupIds = {QStringLiteral("g2")};
  TaskDocument e = doc("e", "Sin fecha");  // unparsable/none counts as 0: after the dated ones, in input order
  TaskDocument f = doc("f", "Otro sin fecha");
  f.skipWorkflowCheck = true;
  f.linkedTaskIds = QStringList{QStringLiteral("task-out")};
  documents = {a, b, c, d, e, f};
  const QHash<QString, QString> groups{{QStringLiteral("g1"), QStringLiteral("Obras Norte")},
                                       {QStringLiteral("g2"), QStringLiteral("Dirección")}};
  const QHash<QString, QString> tags{{QStringLiteral("t1"), QStringLiteral("Urgente")},
                                     {QStringLiteral("t2"), QStringLiteral("Legal")}};
  const QSet<QString> workflow{QStringLiteral("task-in")};

  const std::vector<FilterCase> cases = {
      {"none", {}, {"c", "d", "b", "a", "e", "f"}},
      {"blank query", {.query = QStringLiteral("   ")}, {"c", "d", "b", "a", "e", "f"}},
      {"title word, any case", {.query = QStringLiteral("PLAN")}, {"a"}},
      {"every word, across title and tag", {.query = QStringLiteral(" plan  legal ")}, {"a"}},
      {"a word of no document", {.query = QStringLiteral("plan zzz")}, {}},
      {"group title", {.query = QStringLiteral("norte")}, {"a"}},
      {"tag name", {.query = QStringLiteral("urgente")}, {"b", "a"}},
      {"group filter", {.groupId = QStringLiteral("g2")}, {"d"}},
      {"favourites", {.favoritesOnly = true}, {"c"}},
      {"missing workflow, silenced one left out", {.missingWorkflowOnly = true}, {"b"}},
      {"every selected tag", {.tagIds = {QStringLiteral("t1"), QStringLiteral("t2")}}, {"a"}},
      {"one tag", {.tagIds = {QStringLiteral("t1")}}, {"b", "a"}},
  };
  for (const FilterCase& c : cases) {
    EXPECT_EQ(ids(filterDocuments(documents, c.filters, groups, tags, workflow)), c.expected) << c.name;
  }
}

TEST(FilterDocuments, AWordDoesNotMatchAcrossTwoNames) {
  TaskDocument a = doc("a", "Plan");
  a.tagIds = QStringList{QStringLiteral("t1")};
  const QHash<QString, QString> tags{{QStringLiteral("t1"), QStringLiteral("illa")}};
  EXPECT_TRUE(filterDocuments({a}, {.query = QStringLiteral("planilla")}, {}, tags, {}).empty());
}

TEST(DocumentDateLabel, ReadsTheEditTimeInLocalTime) {
  struct Case {
    std::optional<QString> updatedAt, createdAt;
    QString expected;
  };
  const QDateTime noonUtc(QDate(2025, 1, 15), QTime(12, 0), QTimeZone::utc());
  const QString localDay = QStringLiteral("%1 ene 2025").arg(noonUtc.toLocalTime().date().day());
  const std::vector<Case> cases = {
      {QStringLiteral("2025-01-15T12:00:00Z"), std::nullopt, localDay},
      {std::nullopt, QStringLiteral("2024-12-03"), QStringLiteral("3 dic 2024")},
      {QStringLiteral("2025-06-07"), QStringLiteral("2024-12-03"), QStringLiteral("7 jun 2025")},
      {QStringLiteral("mañana"), std::nullopt, QString()},
      {std::nullopt, std::nullopt, QString()},
  };
  for (const Case& c : cases) {
    TaskDocument d;
    d.updatedAt = c.updatedAt;
    d.createdAt = c.createdAt;
    EXPECT_EQ(documentDateLabel(d), c.expected) << c.updatedAt.value_or("-").toStdString();
  }
}

TEST(DocumentMenuItems, PutsADividerBeforeMarkedEntriesButNeverFirst) {
  const auto kinds = [](const std::vector<DocumentAction>& actions) {
    QStringList out;
    for (const DvMenuItem& item : documentMenuItems(actions))
      out << (item.kind == DvMenuKind::divider ? QStringLiteral("|") : item.label);
    return out.join(u' ');
  };
  EXPECT_EQ(kinds({{.label = "A", .dividerBefore = true}, {.label = "B"}, {.label = "C", .dividerBefore = true}}),
            QStringLiteral("A B | C"));
  const auto items = documentMenuItems({{.label = "A"}, {.label = "Eliminar", .danger = true}});
  EXPECT_EQ(items[1].tone, DvTone::danger);
  EXPECT_EQ(items[1].id, QStringLiteral("1"));
}

}  // namespace
}  // namespace dravel
