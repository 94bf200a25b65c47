// How a click opens a task, document or group: in place, in a tab, in a
// task window or as a selection, chosen by the modifier keys held; and the
// shortcut texts that tell the user which keys do what.
#pragma once

#include <QString>
#include <Qt>
#include <functional>

namespace dravel {

enum class EntityOpenTarget { Normal, Select, Tab, Window };

// Control or Command (Qt's Control and Meta) turn a click into a special
// open; with a select action on offer Control alone selects.
[[nodiscard]] EntityOpenTarget entityOpenTarget(Qt::KeyboardModifiers keys, bool hasSelect);
// The same, for the keys held now.
[[nodiscard]] EntityOpenTarget currentEntityOpenTarget(bool hasSelect);

// Runs the action of `target`; a missing window, tab or select action
// falls back to `open`.
void runEntityOpen(EntityOpenTarget target, const std::function<void()>& open,
                   const std::function<void()>& window, const std::function<void()>& tab,
                   const std::function<void()>& onSelect);
// Runs the action for the keys held now; a select action is on offer when
// `onSelect` is given.
void dispatchEntityOpen(const std::function<void()>& open, const std::function<void()>& window,
                        const std::function<void()>& tab, const std::function<void()>& onSelect = {});

// "Ctrl+", "Alt+" and "Shift+" as asked, then the key.
[[nodiscard]] QString entityShortcut(const QString& key, bool alt = false, bool shift = false);

}  // namespace dravel
