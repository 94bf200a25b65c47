// The canvas column of the groups other people share with the user: a
// heading, then their cards; their places are the owners' to change.
#pragma once

#include <QMargins>
#include <QPointer>
#include <QScrollArea>
#include <map>
#include <vector>

#include "app/presentation/features/canvas/canvas_column.h"

class QVBoxLayout;

namespace dravel {

class CanvasSharedColumn final : public QScrollArea {
  Q_OBJECT

 public:
  static constexpr int kHeaderGap = 16;
  static constexpr int kCardGap = 24;

  explicit CanvasSharedColumn(QWidget* parent = nullptr);
  void setGroups(const std::vector<TaskGroup>& groups, const CanvasColumnGroups::CardBuilder& build,
                 QMargins insets);
  [[nodiscard]] QWidget* cardOf(const QString& groupId) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fit();

  QWidget* _content;
  QVBoxLayout* _list;
  QWidget* _header;
  std::map<QString, QPointer<QWidget>> _cards;
};

}  // namespace dravel
