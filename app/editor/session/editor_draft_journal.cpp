#include "app/editor/session/editor_draft_journal.h"

#include <exception>

namespace dravel {

namespace {

QString failureText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return QString::fromStdString(e.what());
  } catch (...) {
    return QStringLiteral("Error desconocido");
  }
}

}  // namespace

EditorDraftJournal::EditorDraftJournal(Persist persist, QObject* parent)
    : QObject(parent), _state(std::make_shared<State>()) {
  _state->persist = std::move(persist);
  _state->owner = this;
}

EditorDraftJournal::~EditorDraftJournal() { _state->disposed = true; }

void EditorDraftJournal::State::notify() const {
  if (!disposed && owner) emit owner->changed();
}

void EditorDraftJournal::capture(const QString& html) {
  if (_state->disposed) return;
  _state->entries.append(html);
  _state->notify();
  // Runs by itself; drainState catches every failure.
  (void)drainState(_state);
}

QCoro::Task<> EditorDraftJournal::drain() { return drainState(_state); }

QCoro::Task<> EditorDraftJournal::drainState(std::shared_ptr<State> state) {
  if (state->draining || state->entries.isEmpty()) co_return;
  state->draining = true;
  state->error.reset();
  while (!state->entries.isEmpty()) {
    std::exception_ptr failure;
    try {
      co_await state->persist(state->entries.first());
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      state->error = failureText(failure);
      state->draining = false;
      state->notify();
      co_return;
    }
    state->entries.removeFirst();
    // Cleared before the last notification so listeners see a settled journal.
    if (state->entries.isEmpty()) state->draining = false;
    state->notify();
  }
  state->draining = false;
}

void EditorDraftJournal::dispose() { _state->disposed = true; }

}  // namespace dravel
