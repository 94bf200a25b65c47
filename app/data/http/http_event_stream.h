// The timings of the server repository's live event stream and the
// failures of its connection that reach the listener unchanged.
#pragma once

#include <stdexcept>
#include <string>

namespace dravel {

// Milliseconds; tests shorten them.
struct EventStreamTimings {
  // Connecting the WebSocket.
  int connectMs = 10'000;
  // Between two application-level pings.
  int pingMs = 15'000;
  // How long a ping waits for any message before the socket is closed.
  int pongWaitMs = 5'000;
};

// The WebSocket could not be opened, or failed while open; carries the
// platform's description.
class LiveConnectionError : public std::runtime_error {
 public:
  explicit LiveConnectionError(const std::string& detail) : std::runtime_error(detail) {}
};

// The WebSocket did not open within its time limit.
class LiveConnectionTimeout : public std::runtime_error {
 public:
  LiveConnectionTimeout() : std::runtime_error("live connection timed out") {}
};

}  // namespace dravel
