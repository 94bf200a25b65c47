// The page's side of the channel to its host: a call is a "dravel:call"
// event on the document carrying JSON text, its answer a "dravel:reply".
const CALL = "dravel:call";
const REPLY = "dravel:reply";

export function hostChannel(doc) {
  const waiting = new Map();
  let next = 0;
  doc.addEventListener(REPLY, (event) => {
    let detail;
    try {
      detail = typeof event.detail === "string" ? JSON.parse(event.detail) : null;
    } catch {
      return;
    }
    if (!detail || typeof detail !== "object" || !waiting.has(detail.id)) return;
    const resolve = waiting.get(detail.id);
    waiting.delete(detail.id);
    resolve(detail.error === undefined && detail.reply && typeof detail.reply === "object" ? detail.reply : null);
  });
  // The host's reply object, or null when it could not handle the call.
  return (handler, args) =>
    new Promise((resolve) => {
      const id = `page-${++next}`;
      waiting.set(id, resolve);
      doc.dispatchEvent(new CustomEvent(CALL, { detail: JSON.stringify({ id, handler, args }) }));
    });
}
