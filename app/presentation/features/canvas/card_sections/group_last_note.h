// The group card's line with the group's latest note. Every line of a
// window loads through one chain, so the loads reach the server one group
// at a time, in the order the lines were first built.
#pragma once

#include <QString>
#include <QWidget>

#include "app/models/records/workflow_item.h"

namespace dravel {

class DravelController;
class DvLabel;

class GroupLastNote final : public QWidget {
  Q_OBJECT

 public:
  // Enqueues a load when the group's note is not loaded yet.
  GroupLastNote(DravelController& controller, QString groupId, QWidget* parent = nullptr);

  [[nodiscard]] const QString& groupId() const { return _groupId; }
  // Appends one load step for the group to the window's chain; the step
  // asks again before it loads.
  static void enqueue(DravelController& controller, const QString& groupId);
  // "Nota" when the note names neither its author nor an e-mail.
  [[nodiscard]] static QString authorOf(const WorkflowNote& note);

  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void sync();
  void build();

  DravelController& _controller;
  const QString _groupId;
  QWidget* _box = nullptr;
  DvLabel* _author = nullptr;
  DvLabel* _content = nullptr;
  // The group's note was loaded at the last look.
  bool _sawLoaded = false;
};

}  // namespace dravel
