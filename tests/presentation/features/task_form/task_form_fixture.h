// A signed-in demo controller whose task writes the tests hold and record,
// able to play a task window's controller, and a shown host window.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QLineEdit>
#include <QTest>
#include <memory>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_motion.h"
#include "app/ui/foundation/dv_tokens.h"
#include "tests/support/test_support.h"

namespace dravel::test {

class FormController final : public DravelController {
  Q_OBJECT

 public:
  explicit FormController(Clock& clock)
      : DravelController(std::make_shared<FixtureDravelRepository>(clock),
                         DravelControllerOptions{.clock = &clock}) {}

  struct Write {
    QString taskId;
    Json fields;
  };

  QCoro::Task<bool> updateTask(TaskItem task, TaskPatch patch) override {
    writes.push_back({task.id, patch.fields});
    if (hold) {
      pendingTaskWrites.insert(task.id);
      _notify();
      co_await qCoro(this, &FormController::released);
      pendingTaskWrites.remove(task.id);
      _notify();
    }
    if (!pass) {
      // As an accepted write shows: the listed task takes the subtasks sent.
      if (answer && patch.fields.contains("subtasks")) {
        std::vector<Subtask> sent;
        for (const auto& row : patch.fields["subtasks"]) sent.push_back(Subtask::fromJson(row));
        for (std::size_t i = 0; i < tasks.size(); ++i)
          if (tasks[i].id == task.id) {
            TaskItem changed = tasks[i];
            changed.subtasks = sent;
            tasks = tasks.replaced(i, changed);
          }
        _notify();
      }
      co_return answer;
    }
    auto updating = DravelController::updateTask(std::move(task), std::move(patch));
    co_return co_await std::move(updating);
  }
  QCoro::Task<bool> updateSubtaskStatus(TaskItem task, Subtask subtask, QString status) override {
    statuses << subtask.id + QLatin1Char('=') + status;
    co_return true;
  }
  QCoro::Task<bool> saveEntityFormDraft(QString kind, QString context, Json fields,
                                        std::optional<Json> base) override {
    if (failDrafts) co_return false;
    auto saving = DravelController::saveEntityFormDraft(std::move(kind), std::move(context),
                                                        std::move(fields), std::move(base));
    co_return co_await std::move(saving);
  }
  QCoro::Task<bool> compareAndSaveEntityFormDraft(QString taskId, Json base, std::optional<Json> expected,
                                                  Json fields) override {
    if (holdDrafts) co_await qCoro(this, &FormController::released);
    auto saving = DravelController::compareAndSaveEntityFormDraft(std::move(taskId), std::move(base),
                                                                  std::move(expected), std::move(fields));
    co_return co_await std::move(saving);
  }
  [[nodiscard]] bool inTaskWindow() const override { return taskWindow; }
  [[nodiscard]] bool canEditTask(const TaskItem& task) const override {
    if (taskWindow) return task.id == ownTaskId && editCapability;
    return DravelController::canEditTask(task);
  }
  void release() { emit released(); }

  std::vector<Write> writes;
  QStringList statuses;
  bool hold = false;
  // Hands the write on to the demo once recorded.
  bool pass = true;
  bool answer = true;
  bool failDrafts = false;
  // Holds the compare-and-save of a schedule until release().
  bool holdDrafts = false;
  bool taskWindow = false;
  bool editCapability = true;
  QString ownTaskId;

 signals:
  void released();
};

class TaskFormFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    DvMotion::setClock(&clock);
    controller = std::make_unique<FormController>(clock);
    await(controller->login(QStringLiteral("demo@example.com"), QStringLiteral("demo")));
    ASSERT_EQ(controller->phase, DravelPhase::ready);
    host = std::make_unique<QWidget>();
    DvEnvironment::attach(host.get()).setReducedMotion(true);
    resize(1280);
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
  }
  void TearDown() override {
    host.reset();
    controller.reset();
    DvMotion::setClock(nullptr);
  }
  void resize(int width) {
    host->resize(width, 800);
    settle();
  }
  static void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  template <typename T = QWidget>
  [[nodiscard]] T* find(const QString& key) const {
    for (T* found : host->findChildren<T*>(key))
      if (found->isVisibleTo(host.get())) return found;
    return host->findChild<T*>(key);
  }
  void click(const QString& key) {
    auto* widget = find(key);
    ASSERT_TRUE(widget) << key.toStdString();
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    settle();
  }
  [[nodiscard]] const TaskItem& listed(const QString& id) const {
    const auto* task = controller->tasks.find([&](const TaskItem& t) { return t.id == id; });
    EXPECT_TRUE(task) << id.toStdString();
    return *task;
  }
  // A local instant of this machine's zone, whatever that zone is.
  void setLocalNow(QDate day, QTime time) { clock.setNow(QDateTime(day, time).toMSecsSinceEpoch()); }

  ManualClock clock;
  std::unique_ptr<FormController> controller;
  std::unique_ptr<QWidget> host;
};

}  // namespace dravel::test
