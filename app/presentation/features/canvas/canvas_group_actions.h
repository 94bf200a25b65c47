// How groups come into being on the canvas and are edited on their cards:
// the create tile with its form, the inline title and description forms,
// the delete test and the creation beside or below another group.
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "app/models/records/task_group.h"

namespace dravel {

class CanvasHost;

inline constexpr auto kRelativeRight = "right";
inline constexpr auto kRelativeBelow = "below";
inline constexpr auto kRelativeTitle = "Nuevo Grupo";
inline constexpr auto kRelativeCreateFailed = "No se pudo crear el grupo.";
inline constexpr auto kRelativeReview = "Revisa los cambios del grupo antes de continuar.";
inline constexpr auto kRelativeCheckFailed = "No se pudo revisar la creación del grupo.";

// The create tile of column `column`, or its open create form.
[[nodiscard]] QWidget* createGroupControl(CanvasHost& host, int column, int position);
// Opens the inline title (or description) edit on the group's card, unless
// an inline form holds unsaved input.
void editGroup(CanvasHost& host, const TaskGroup& group, bool description);
// The inline form that edits the group's title or description; null while
// no screen provides the forms.
[[nodiscard]] QWidget* inlineGroupForm(CanvasHost& host, const TaskGroup& group, bool description);
[[nodiscard]] bool canDeleteGroup(CanvasHost& host, const TaskGroup& group);
// Creates "Nuevo Grupo" at the end of the next column ("right") or of the
// group's own ("below"), once the checks hold before and after reading the
// context's draft. The screen shows its toasts while it lives, whether or
// not the card that started it still stands.
QCoro::Task<> createRelativeGroup(CanvasHost& host, TaskGroup group, QString side);
// Whether the create tile and the relative creation may run now.
[[nodiscard]] bool groupCreationOpen(CanvasHost& host);

}  // namespace dravel
