// Shared pieces of the demo repository tests: a signed-in repository on a
// hand-moved clock, lookups by id and the check of a refused call.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/models/base/errors.h"
#include "app/models/base/iso8601.h"
#include "app/platform/clock.h"
#include "tests/support/test_support.h"

namespace dravel::test {

inline constexpr char kTestNow[] = "2027-03-04T05:06:07.089Z";

template <typename Record>
std::optional<Record> byId(const std::vector<Record>& records, const QString& id) {
  auto it = std::find_if(records.begin(), records.end(), [&](const Record& r) { return r.id == id; });
  if (it == records.end()) return std::nullopt;
  return *it;
}

template <typename Record>
QStringList idsOf(const std::vector<Record>& records) {
  QStringList ids;
  for (const Record& r : records) ids.push_back(r.id);
  return ids;
}

// The call must fail with this DravelException, neither unconfirmed nor retriable.
inline void expectRefused(const std::function<void()>& call, const QString& message,
                          std::optional<int> status) {
  try {
    call();
    ADD_FAILURE() << "expected the refusal " << message.toStdString();
  } catch (const DravelException& error) {
    EXPECT_EQ(error.message(), message);
    EXPECT_EQ(error.statusCode(), status);
    EXPECT_FALSE(error.unconfirmed());
    EXPECT_FALSE(error.retriable());
  }
}

inline void expectSignedOut(const std::function<void()>& call) {
  expectRefused(call, QStringLiteral("Inicia sesión."), 401);
}

class FixtureRepositoryTest : public ::testing::Test {
 protected:
  void SetUp() override { await(repo.login(QStringLiteral("x@y.z"), QStringLiteral("cualquiera"))); }

  [[nodiscard]] Workspace load() { return await(repo.loadWorkspace()); }
  [[nodiscard]] TaskItem storedTask(const QString& id) {
    auto found = byId(load().tasks, id);
    if (!found) throw std::runtime_error("no task " + id.toStdString());
    return *found;
  }
  void structure(const char* method, const QString& path, const Json& body = Json::object()) {
    await(repo.mutateStructure(QString::fromLatin1(method), path, body));
  }
  void share(const char* method, const QString& path, const Json& body = Json::object()) {
    await(repo.mutateShare(QString::fromLatin1(method), path, body));
  }

  ManualClock clock{*parseIso8601Ms(QString::fromLatin1(kTestNow))};
  FixtureDravelRepository repo{clock};
};

}  // namespace dravel::test
