// The channel between the editor page and its host, and the host's scripts
// that speak it.
//
// Qt's web view has no script handlers that report their caller, so the host
// injects a small relay into an isolated script world of the main frame only.
// The relay reads `location` as trusted code sees it (the page cannot
// redefine it there) and hands every call to the host with the main-frame
// flag, `location.origin` and `location.href`.
//
// - A call: the page dispatches on `document` a CustomEvent "dravel:call"
//   whose `detail` is the JSON text {"id": I, "handler": H, "args": A}: I any
//   JSON value the page matches the answer by, H the handler's name
//   ("dravelEditor", "dravelProbe"), A the list of its arguments.
// - The answer: a CustomEvent "dravel:reply" on `document` whose `detail` is
//   {"id": I, "reply": R}, R the handler's reply object, or {"id": I,
//   "error": E}, E a text, when the host could not handle the call (an
//   unknown handler, a location that is not a valid URI). A detail that is
//   not JSON text of that shape gets no answer.
// - An asynchronous run of the host (editorAsyncRunScript) reports its
//   outcome as a CustomEvent "dravel:done" whose `detail` is {"id": I, "ok":
//   true, "value": V} (V absent when the result has no JSON form) or {"id": I,
//   "ok": false, "error": E}.
//
// Every detail is JSON text: objects do not cross script worlds reliably.
#pragma once

#include <QString>

#include "app/models/json/json.h"

namespace dravel {

inline constexpr auto kEditorCallEvent = "dravel:call";
inline constexpr auto kEditorReplyEvent = "dravel:reply";
inline constexpr auto kEditorDoneEvent = "dravel:done";
inline constexpr auto kEditorHandler = "dravelEditor";
inline constexpr auto kEditorProbeHandler = "dravelProbe";
// The id the probe's call carries.
inline constexpr auto kEditorProbeCallId = "dravel-probe";

// Calls "dravelProbe" with {nonce} through the page's channel, as the page
// itself would; evaluated in the page's own world.
[[nodiscard]] QString editorProbeScript(const QString& nonce);

// Runs `body` (statements, "return" giving the value) as the body of an
// asynchronous function in the page and reports its outcome on
// "dravel:done" under `id`. The script itself evaluates to undefined.
[[nodiscard]] QString editorAsyncRunScript(const Json& id, const QString& body);

}  // namespace dravel
