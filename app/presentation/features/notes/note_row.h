// One note of a thread as the notes panel shows it (avatar, bubble with
// author, date and content, the states of a note being sent or refused),
// and the pure rules the panel orders and labels notes by.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "app/models/records/workflow_item.h"
#include "app/state/notes/notes_controller.h"
#include "app/ui/foundation/dv_motion.h"

namespace dravel {

class AiEffectRegistry;
class DvAiText;
class DvButton;
class DvIconButton;
class DvLabel;
class DravelIcon;

// Newest first by instant (equal instants: the later in the list first); a
// list with any missing or unreadable date is only reversed.
[[nodiscard]] std::vector<WorkflowNote> notesNewestFirst(std::vector<WorkflowNote> notes);
// "IA de Olmar" for an assistant's note, else the name, the e-mail or "Usuario".
[[nodiscard]] QString noteAuthorLabel(const WorkflowNote& note);
// The first letters of the label's first two words, in upper case.
[[nodiscard]] QString noteInitials(const QString& label);
// "3 de mar, 09:05" in local time; empty when the date does not parse.
[[nodiscard]] QString noteDateLabel(const std::optional<QString>& createdAt);

struct NoteRowState {
  WorkflowNote note;
  bool canDelete = false;
  NoteSendState sendState = NoteSendState::sent;
  std::optional<QString> sendError;
  std::function<void()> onDelete;
  // None disables "Reintentar".
  std::function<void()> onRetry;
  std::function<void()> onDiscard;
};

class NoteRow final : public QWidget {
  Q_OBJECT

 public:
  NoteRow(AiEffectRegistry* registry, NoteRowState state, QWidget* parent = nullptr);

  void update(NoteRowState state);
  [[nodiscard]] const WorkflowNote& note() const { return _state.note; }
  [[nodiscard]] bool assistant() const;
  [[nodiscard]] double shownOpacity() const { return _opacity.value(); }

 private:
  class Avatar;
  class Bubble;
  void apply();

  AiEffectRegistry* _registry;
  NoteRowState _state;
  Avatar* _avatar = nullptr;
  DravelIcon* _aiMark = nullptr;
  DvLabel* _author = nullptr;
  DvLabel* _date = nullptr;
  DvIconButton* _delete = nullptr;
  DvAiText* _content = nullptr;
  DvLabel* _error = nullptr;
  DvButton* _retry = nullptr;
  DvButton* _discard = nullptr;
  QWidget* _failedActions = nullptr;
  QWidget* _host = nullptr;
  DvAnimation _opacity{1};
};

}  // namespace dravel
