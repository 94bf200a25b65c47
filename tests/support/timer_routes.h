// The shared timer of each account on the local workspace server: GET and
// POST "/api/timer", with "timer:updated" pushed to the account's sockets.
#pragma once

#include <cstdint>
#include <functional>

#include "app/models/json/json.h"

namespace dravel::test {

class LocalWorkspaceServer;

// The server's own clock for the timer (the wall clock until set).
void setTimerClock(LocalWorkspaceServer& server, std::function<std::int64_t()> nowMs);
// While set, both routes answer 404, as a server that keeps no timer.
void setTimerMissing(LocalWorkspaceServer& server, bool missing);
// The account's stored timer (the default idle pomodoro until an action).
[[nodiscard]] Json& storedTimer(LocalWorkspaceServer& server, const QString& userId);

}  // namespace dravel::test
