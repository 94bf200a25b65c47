// A notes thread of a signed-in controller on the local workspace server,
// with the real encrypted store, keyring and queue and a hand-moved clock.
#pragma once

#include "app/state/notes/notes_controller.h"
#include "tests/state/controller/controller_fixture.h"

namespace dravel::test {

class NotesFixture : public ControllerFixture {
 protected:
  // A note the server holds for the resource, written by `author` (the user by default).
  Json serverNote(const QString& id, const QString& resource, const QString& createdAt,
                  const QString& content = QString(), std::optional<QString> author = std::nullopt,
                  const QString& type = QStringLiteral("task"),
                  const QString& kind = QStringLiteral("human")) {
    Json row = {{"id", id.toStdString()},
                {"ownerId", userId.toStdString()},
                {"authorUserId", author.value_or(userId).toStdString()},
                {"resourceType", type.toStdString()},
                {"resourceId", resource.toStdString()},
                {"content", (content.isEmpty() ? id : content).toStdString()},
                {"createdAt", createdAt.toStdString()},
                {"updatedAt", createdAt.toStdString()},
                {"author", {{"name", "Ana"}, {"email", "ana@example.com"}}},
                {"creationOrigin", {{"kind", kind.toStdString()}}}};
    server.collection(QStringLiteral("notes"))[id.toStdString()] = row;
    return row;
  }

  [[nodiscard]] std::unique_ptr<NotesController> thread(DravelController& controller,
                                                        const QString& type = QStringLiteral("task"),
                                                        std::optional<QString> id = std::nullopt) {
    return std::make_unique<NotesController>(controller, type, id.value_or(taskId(1)));
  }

  [[nodiscard]] int posts() const { return server.requestsTo("POST", QStringLiteral("/api/notes")).size(); }
  [[nodiscard]] int loads() const { return server.requestsTo("GET", QStringLiteral("/api/notes")).size(); }

  [[nodiscard]] std::optional<Json> storedDrafts() {
    const auto record = await(store->read(scope(), QString::fromLatin1(NotesController::kDraftsRecord)));
    if (!record) return std::nullopt;
    return record->value("drafts", Json::object());
  }

  [[nodiscard]] static QStringList ids(const NotesController& thread) {
    QStringList out;
    for (const auto& note : thread.notes()) out << note.id;
    return out;
  }

  // Sets the composer's text as typing does and publishes it.
  bool publish(NotesController& thread, const QString& text) {
    EXPECT_TRUE(await(thread.saveDraft(text)));
    return await(thread.create());
  }
};

}  // namespace dravel::test
