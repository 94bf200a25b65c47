// Runs the built page in jsdom behind a fake host that answers on the page
// channel as the real host does: it keeps the sequence and accepts or
// refuses each message.
import { JSDOM } from "jsdom";
import { buildBundle } from "../build.mjs";

let built = null;
export function bundle() {
  built ??= buildBundle();
  return built;
}

export const SESSION = "a".repeat(48);

export function initObject(overrides = {}) {
  return {
    version: 1,
    session: SESSION,
    revision: 3,
    mode: "resource",
    resourceId: "task-1",
    epoch: 2,
    enableWrite: true,
    nativeChrome: false,
    projection: {},
    html: "",
    ...overrides,
  };
}

// ProseMirror asks for geometry jsdom does not lay out.
function stubGeometry(window) {
  const rect = () => ({ left: 10, top: 20, right: 10, bottom: 36, width: 0, height: 16, x: 10, y: 20, toJSON() {} });
  window.Range.prototype.getBoundingClientRect = rect;
  window.Range.prototype.getClientRects = () => [rect()];
  window.Element.prototype.getClientRects = () => [rect()];
  window.document.elementFromPoint = () => null;
  window.Element.prototype.scrollIntoView = () => {};
  window.scrollBy = () => {};
  window.scrollTo = () => {};
}

export async function openPage({ accept = () => true } = {}) {
  const { js } = await bundle();
  const dom = new JSDOM('<!doctype html><html lang="es" data-theme="dark" class="dark"><head></head><body><div id="root"></div></body></html>', {
    runScripts: "outside-only",
    pretendToBeVisual: true,
  });
  const { window } = dom;
  stubGeometry(window);
  let closed = false;
  const host = { messages: [], refused: [], lastSequence: 0, accept };
  window.document.addEventListener("dravel:call", (event) => {
    const call = JSON.parse(event.detail);
    const message = call.args[0];
    let ok = call.handler === "dravelEditor" && message.sequence === host.lastSequence + 1 && host.accept(message);
    if (ok) {
      host.lastSequence += 1;
      host.messages.push(message);
    } else {
      host.refused.push(message);
    }
    // The host answers on a later turn, as a web view does.
    setTimeout(() => {
      if (closed) return;
      window.document.dispatchEvent(
        new window.CustomEvent("dravel:reply", { detail: JSON.stringify({ id: call.id, reply: { accepted: ok } }) }),
      );
    }, 0);
  });
  window.eval(js);
  const types = () => host.messages.map((m) => m.type);
  const settle = (ms = 0) => new Promise((resolve) => setTimeout(resolve, ms));
  return { window, host, types, settle, close: () => {
    closed = true;
    window.close();
  } };
}

// Types text at the caret as a person would, through the editor's view.
export function typeText(window, text) {
  const view = window.document.querySelector(".ProseMirror").pmViewDesc?.view ?? editorView(window);
  view.dispatch(view.state.tr.insertText(text));
}

export function editorView(window) {
  return window.document.querySelector(".ProseMirror").editor.view;
}
