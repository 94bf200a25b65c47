// Whether an HTML fragment stays within what the editor loads and saves
// without loss: the same allow-list and patterns as the host's gate, over the
// tree a browser builds for the children of a div.

const STYLE =
  /^(\s*(color\s*:\s*(#[0-9a-f]{3,8}|[a-z]+|rgb\([\d\s,.%]+\))|(?:min-)?width\s*:\s*\d+(?:\.\d+)?px)\s*;?\s*)+$/i;
const SAFE_CLASS = /^(mention-chip|mention-status-(pending|in-progress|completed)|language-[\w-]+)$/;
export const LEGACY_CHECKBOX = /^\s*\[(?:[ \t]|[xX])?\]/;
const SPAN_COLOUR = /^\s*color\s*:/i;
const TABLE_WIDTH = /^\s*(?:min-)?width\s*:/i;
export const LINK = /^(https?:|mailto:|#)/i;
const INDENT = /^[0-5]$/;
const IRREGULAR_SPACING = /(?:^\s|\s$|\s{2,}|[\t\r\n])/;

const ALLOWED_TAGS = new Set(
  ("p br h1 h2 h3 strong b em i s del u a span ul ol li label input div blockquote pre code hr " +
    "table tbody thead tfoot tr th td colgroup col").split(" "),
);

const BLOCK_INDENT = ["data-indent"];
const CELL = ["colspan", "rowspan", "colwidth"];
const ALLOWED_ATTRIBUTES = {
  p: BLOCK_INDENT,
  h1: BLOCK_INDENT,
  h2: BLOCK_INDENT,
  h3: BLOCK_INDENT,
  blockquote: BLOCK_INDENT,
  pre: BLOCK_INDENT,
  li: ["data-indent", "data-type", "data-state", "data-checked"],
  ul: ["data-type"],
  ol: ["start"],
  span: [
    "style", "class", "data-type", "data-id", "data-label", "data-mention-type", "data-mention-id",
    "data-mention-status", "data-mention-group", "data-mention-suggestion-char", "role", "tabindex",
    "aria-label",
  ],
  a: ["href", "target", "rel"],
  code: ["class"],
  input: ["type", "checked"],
  table: ["style"],
  col: ["style"],
  td: CELL,
  th: CELL,
};

export const TASK_STATES = ["pending", "in_progress", "completed", "cancelled"];

function tagOf(element) {
  return element ? element.localName.toLowerCase() : "";
}

function isTaskItem(element) {
  return !!element && tagOf(element) === "li" && element.getAttribute("data-type") === "taskItem";
}

function isMention(element) {
  return (
    tagOf(element) === "span" &&
    (element.getAttribute("data-type") === "mention" || element.classList.contains("mention-chip"))
  );
}

function mentionVerified(element) {
  const id = element.getAttribute("data-id");
  const mentionId = element.getAttribute("data-mention-id");
  return (
    element.classList.contains("mention-chip") &&
    !!id &&
    id === mentionId &&
    element.hasAttribute("data-label")
  );
}

function inspectElement(element, parent, add) {
  const tag = tagOf(element);
  if (tag === "p") {
    const text = element.textContent;
    if (LEGACY_CHECKBOX.test(text)) {
      const first = element.firstChild;
      const plainMarker = !!first && first.nodeType === 3 && LEGACY_CHECKBOX.test(first.data);
      if (parent || !plainMarker || IRREGULAR_SPACING.test(text) || element.getAttribute("data-indent") === "0")
        add("legacy:unsupported-structure");
    }
  }
  const inTaskItem = isTaskItem(parent);
  const mention = isMention(element);
  if (mention && !mentionVerified(element)) add("mention:identity-unverified");
  if (tag === "div" && !inTaskItem) add("wrapper:unknown");
  if (tag === "label" && !inTaskItem) add("label:unknown");
  if (tag === "input") {
    const label = parent;
    const labelParent = label && label.parentElement;
    const inLabel =
      tagOf(label) === "label" && !!labelParent && labelParent.getAttribute("data-type") === "taskItem";
    if (!inLabel) add("input:unknown");
  }
  if (!ALLOWED_TAGS.has(tag)) add("tag:" + tag);

  for (const attribute of Array.from(element.attributes)) {
    const name = attribute.name.toLowerCase();
    const value = attribute.value;
    const allowed = ALLOWED_ATTRIBUTES[tag];
    if (!allowed || !allowed.includes(name)) add(`attribute:${tag}:${name}`);
    if (tag === "span" && !mention && name !== "style") add(`attribute:span:${name}`);
    if (tag === "li" && (name === "data-state" || name === "data-checked") && !isTaskItem(element))
      add(`attribute:li:${name}`);
    if (name === "style") {
      if (tag === "span" && !SPAN_COLOUR.test(value)) add("style:unsupported");
      if ((tag === "table" || tag === "col") && !TABLE_WIDTH.test(value)) add("style:unsupported");
      if (!STYLE.test(value)) add("style:unsupported");
    }
    if (name === "class" && value.split(/\s+/).some((part) => part !== "" && !SAFE_CLASS.test(part)))
      add("class:unknown");
    if (name === "href" && !LINK.test(value)) add("link:unsupported");
    if (name === "data-mention-suggestion-char" && value !== "@") add("mention:suggestion-char");
    if (name === "data-type") {
      const known =
        (tag === "span" && value === "mention") ||
        (tag === "ul" && value === "taskList") ||
        (tag === "li" && value === "taskItem");
      if (!known) add("data-type:unknown");
    }
    if (name === "data-indent" && !INDENT.test(value)) add("indent:unknown");
    if (name === "data-state" && !TASK_STATES.includes(value)) add("state:unknown");
    if (name === "data-checked" && value !== "true" && value !== "false" && value !== "")
      add("checked:unknown");
    if (name === "type" && tag === "input" && value !== "checkbox") add("input:unknown");
  }
}

// Every element in document order, each before its descendants; a template's
// contents are a fragment of their own whose top elements have no parent.
function walk(children, parent, add) {
  for (const child of Array.from(children)) {
    inspectElement(child, parent, add);
    if (tagOf(child) === "template" && child.content) walk(child.content.children, null, add);
    walk(child.children, child, add);
  }
}

// The distinct issue codes of `html`, in the order first found; [] when the
// editor can load and save it as it is. `doc` is the page's document; the
// fragment is parsed in an inert document made from it, so nothing in it
// loads or runs.
export function inspectTaskContent(html, doc) {
  if (!html) return [];
  const inert = doc.implementation.createHTMLDocument("");
  const host = inert.createElement("div");
  host.innerHTML = html;
  const codes = [];
  const add = (code) => {
    if (!codes.includes(code)) codes.push(code);
  };
  walk(host.children, null, add);
  return codes;
}

// What a paste carries of content: the clipboard's framing (the fragment
// markers, a leading charset meta) and the editor's own slice marker are
// not part of it.
export function clipboardContent(html, doc) {
  const start = html.indexOf("<!--StartFragment-->");
  const end = html.indexOf("<!--EndFragment-->");
  const fragment = start >= 0 && end > start ? html.slice(start + "<!--StartFragment-->".length, end) : html;
  const inert = doc.implementation.createHTMLDocument("");
  const host = inert.createElement("div");
  host.innerHTML = fragment;
  while (host.firstElementChild && host.firstElementChild.localName === "meta" && !host.firstChild.previousSibling)
    host.firstElementChild.remove();
  for (const element of Array.from(host.querySelectorAll("[data-pm-slice]"))) element.removeAttribute("data-pm-slice");
  return host.innerHTML;
}
