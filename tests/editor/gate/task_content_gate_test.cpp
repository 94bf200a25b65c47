// The content gate against the shared case table, row by row.
#include "app/editor/gate/task_content_gate.h"

#include <gtest/gtest.h>

#include <QFile>
#include <string>
#include <vector>

#include "app/models/json/json.h"

namespace dravel {
namespace {

struct GateCase {
  std::string name;
  QString html;
  QStringList issues;
};

void PrintTo(const GateCase& row, std::ostream* os) { *os << row.name; }

std::vector<GateCase> loadCases() {
  QFile file(QStringLiteral(DRAVEL_CONTENT_GATE_CASES));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const Json rows = Json::parse(file.readAll().toStdString());
  std::vector<GateCase> cases;
  for (const Json& row : rows)
    cases.push_back({row.at("name").get<std::string>(), json::toQString(row.at("html").get<std::string>()),
                     json::stringItems(row.at("issues"))});
  return cases;
}

const std::vector<GateCase>& cases() {
  static const std::vector<GateCase> loaded = loadCases();
  return loaded;
}

// A test name of letters, digits and underscores from the row's name.
std::string testName(const testing::TestParamInfo<GateCase>& info) {
  std::string name = std::to_string(info.index) + "_";
  for (char c : info.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

class ContentGateCase : public testing::TestWithParam<GateCase> {};

TEST_P(ContentGateCase, GivesTheTablesIssues) {
  const GateCase& row = GetParam();
  EXPECT_EQ(inspectTaskContent(row.html), row.issues) << row.name << "\n" << row.html.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, ContentGateCase, testing::ValuesIn(cases()), testName);

TEST(ContentGateTable, IsThere) { EXPECT_FALSE(cases().empty()) << DRAVEL_CONTENT_GATE_CASES; }

QString nested(const char* open, const char* close, int depth, const QString& inner) {
  return QString::fromLatin1(open).repeated(depth) + inner + QString::fromLatin1(close).repeated(depth);
}

// Markup past the nesting bound is more than the editor keeps, so the
// content opens read-only; within the bound nothing changes.
TEST(ContentGateDepth, ContentPastTheBoundIsNotEditable) {
  const QString tooDeep = QStringLiteral("nesting:too-deep");
  const QString inner =
      QStringLiteral("<p>texto <a href=\"javascript:alert(1)\">enlace</a><script>alert(2)</script></p>");
  struct Deep {
    const char* name;
    QString html;
    QStringList issues;
  };
  const std::vector<Deep> rows = {
      {"spans within the bound", nested("<span>", "</span>", 500, QStringLiteral("<p>x</p>")), {}},
      {"a link within the bound",
       nested("<span>", "</span>", 500, inner),
       {QStringLiteral("link:unsupported"), QStringLiteral("tag:script")}},
      {"spans past the bound", nested("<span>", "</span>", 100000, inner), {tooDeep}},
      {"div 100000", nested("<div>", "</div>", 100000, inner), {QStringLiteral("wrapper:unknown"), tooDeep}},
      {"div 200000", nested("<div>", "</div>", 200000, inner), {QStringLiteral("wrapper:unknown"), tooDeep}},
      {"never closed", QStringLiteral("<blockquote>").repeated(200000) + inner, {tooDeep}},
      {"issues before the deep part come first",
       QStringLiteral("<h4>t</h4>") + nested("<span>", "</span>", 1000, inner),
       {QStringLiteral("tag:h4"), tooDeep}},
  };
  for (const Deep& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(inspectTaskContent(row.html), row.issues);
  }
}

}  // namespace
}  // namespace dravel
