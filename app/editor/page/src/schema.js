// The editor's content model: what the gate allows, by construction. Every
// node and mark here renders only tags, attributes, classes and styles the
// gate accepts, and parses nothing it would not write back the same way.
import { Extension, Node, mergeAttributes } from "@tiptap/core";
import StarterKit from "@tiptap/starter-kit";
import { TaskList, OrderedList as StockOrderedList } from "@tiptap/extension-list";
import { Link as StockLink } from "@tiptap/extension-link";
import { CodeBlock as StockCodeBlock } from "@tiptap/extension-code-block";
import { Table, TableRow, TableCell, TableHeader } from "@tiptap/extension-table";
import { TextStyle, Color } from "@tiptap/extension-text-style";
import { LINK, TASK_STATES } from "./gate.js";

export const MAX_INDENT = 5;
const INDENTED = ["paragraph", "heading", "blockquote", "codeBlock", "listItem", "taskItem"];
const COLOUR = /^\s*color\s*:\s*(#[0-9a-f]{3,8}|[a-z]+|rgb\([\d\s,.%]+\))\s*;?\s*$/i;
const LANGUAGE = /^[\w-]+$/;

// data-indent 1 to 5 on the blocks that carry it; 0 is never written.
const Indent = Extension.create({
  name: "indent",
  addGlobalAttributes() {
    return [
      {
        types: INDENTED,
        attributes: {
          indent: {
            default: 0,
            parseHTML: (element) => {
              const value = element.getAttribute("data-indent");
              return value && /^[1-5]$/.test(value) ? Number(value) : 0;
            },
            renderHTML: (attributes) =>
              attributes.indent > 0 ? { "data-indent": String(Math.min(attributes.indent, MAX_INDENT)) } : {},
          },
        },
      },
    ];
  },
});

// Only "#hex", a colour name or rgb(); other colours are dropped on parsing.
const TextColour = Color.extend({
  addGlobalAttributes() {
    return [
      {
        types: ["textStyle"],
        attributes: {
          color: {
            default: null,
            parseHTML: (element) => {
              const match = COLOUR.exec(element.getAttribute("style") || "");
              return match ? match[1] : null;
            },
            renderHTML: (attributes) => (attributes.color ? { style: `color: ${attributes.color}` } : {}),
          },
        },
      },
    ];
  },
});

// A span only for a colour: a span without one is not kept as a mark.
const ColourSpan = TextStyle.extend({
  parseHTML() {
    return [
      {
        tag: "span",
        getAttrs: (element) => (COLOUR.test(element.getAttribute("style") || "") ? {} : false),
      },
    ];
  },
}).configure({ mergeNestedSpanStyles: false });

function cellAttributes() {
  return {
    colspan: { default: 1, parseHTML: (element) => positive(element.getAttribute("colspan")) },
    rowspan: { default: 1, parseHTML: (element) => positive(element.getAttribute("rowspan")) },
    colwidth: {
      default: null,
      parseHTML: (element) => {
        const value = element.getAttribute("colwidth");
        if (!value) return null;
        const widths = value.split(",").map((part) => parseInt(part, 10));
        return widths.every((width) => Number.isFinite(width) && width > 0) ? widths : null;
      },
      renderHTML: (attributes) =>
        Array.isArray(attributes.colwidth) && attributes.colwidth.length
          ? { colwidth: attributes.colwidth.join(",") }
          : {},
    },
  };
}

function positive(value) {
  const number = parseInt(value || "", 10);
  return Number.isFinite(number) && number > 0 ? number : 1;
}

// Cells without the stock alignment, which would write a style on them.
const Cell = TableCell.extend({ addAttributes: cellAttributes });
const Header = TableHeader.extend({ addAttributes: cellAttributes });

// A task item in one of four states; "data-checked" follows "completed".
export const TaskItem = Node.create({
  name: "taskItem",
  content: "paragraph block*",
  defining: true,
  addAttributes() {
    return {
      state: {
        default: "pending",
        parseHTML: (element) => {
          const state = element.getAttribute("data-state");
          if (TASK_STATES.includes(state)) return state;
          return element.getAttribute("data-checked") === "true" ? "completed" : "pending";
        },
        renderHTML: (attributes) => ({
          "data-state": attributes.state,
          "data-checked": attributes.state === "completed" ? "true" : "false",
        }),
      },
    };
  },
  parseHTML() {
    return [{ tag: 'li[data-type="taskItem"]', priority: 51, contentElement: (element) => element.querySelector(":scope > div") || element }];
  },
  renderHTML({ node, HTMLAttributes }) {
    const checkbox = { type: "checkbox" };
    if (node.attrs.state === "completed") checkbox.checked = "checked";
    return [
      "li",
      mergeAttributes(HTMLAttributes, { "data-type": "taskItem" }),
      ["label", ["input", checkbox], ["span"]],
      ["div", 0],
    ];
  },
  addKeyboardShortcuts() {
    return {
      Enter: () => this.editor.commands.splitListItem(this.name),
    };
  },
  addNodeView() {
    return ({ node, getPos, editor }) => {
      const doc = document;
      const item = doc.createElement("li");
      const label = doc.createElement("label");
      label.contentEditable = "false";
      const checkbox = doc.createElement("input");
      checkbox.type = "checkbox";
      const mark = doc.createElement("span");
      label.append(checkbox, mark);
      const content = doc.createElement("div");
      item.append(label, content);
      let current = node;
      const show = () => {
        item.dataset.type = "taskItem";
        item.dataset.state = current.attrs.state;
        checkbox.checked = current.attrs.state === "completed";
        checkbox.disabled = !editor.isEditable;
        checkbox.title = STATE_LABELS[current.attrs.state];
        checkbox.setAttribute("aria-label", STATE_LABELS[current.attrs.state]);
        if (current.attrs.indent > 0) item.dataset.indent = String(current.attrs.indent);
        else delete item.dataset.indent;
      };
      checkbox.addEventListener("mousedown", (event) => event.preventDefault());
      checkbox.addEventListener("click", (event) => {
        event.preventDefault();
        if (!editor.isEditable || typeof getPos !== "function") return;
        const next = TASK_STATES[(TASK_STATES.indexOf(current.attrs.state) + 1) % TASK_STATES.length];
        editor.view.dispatch(editor.view.state.tr.setNodeMarkup(getPos(), undefined, { ...current.attrs, state: next }));
      });
      show();
      return {
        dom: item,
        contentDOM: content,
        update: (updated) => {
          if (updated.type !== current.type) return false;
          current = updated;
          show();
          return true;
        },
        ignoreMutation: (mutation) => label.contains(mutation.target),
      };
    };
  },
});

export const STATE_LABELS = {
  pending: "Pendiente",
  in_progress: "En curso",
  completed: "Completada",
  cancelled: "Cancelada",
};

// Links to http, https, mailto or an anchor in the page; the others are not
// parsed, so they stay plain text.
export function allowedLink(href) {
  return typeof href === "string" && LINK.test(href.trim());
}

// Without the stock "type", which the gate does not allow on a list.
const OrderedList = StockOrderedList.extend({
  addAttributes() {
    return {
      start: {
        default: 1,
        parseHTML: (element) => {
          const start = parseInt(element.getAttribute("start") || "", 10);
          return Number.isFinite(start) ? start : 1;
        },
      },
    };
  },
});

// Languages of "language-" and [\w-]+ only, so the class passes the gate.
const CodeBlock = StockCodeBlock.extend({
  addAttributes() {
    return {
      language: {
        default: null,
        parseHTML: (element) => {
          const code = element.firstElementChild;
          if (!code) return null;
          const found = Array.from(code.classList).find((name) => name.startsWith("language-"));
          const language = found ? found.slice("language-".length) : "";
          return LANGUAGE.test(language) ? language : null;
        },
        rendered: false,
      },
    };
  },
}).configure({ languageClassPrefix: "language-", enableTabIndentation: false });

// href, target and rel only; an outside link opens apart from the editor.
const Link = StockLink.extend({
  addAttributes() {
    return {
      href: { default: null, parseHTML: (element) => element.getAttribute("href") },
    };
  },
  renderHTML({ HTMLAttributes }) {
    const href = HTMLAttributes.href;
    if (!allowedLink(href)) return ["span", {}, 0];
    const attributes = { href };
    if (!href.trim().startsWith("#")) {
      attributes.target = "_blank";
      attributes.rel = "noopener noreferrer";
    }
    return ["a", attributes, 0];
  },
}).configure({
  openOnClick: false,
  autolink: true,
  linkOnPaste: true,
  protocols: [],
  isAllowedUri: (url) => allowedLink(url),
  shouldAutoLink: (url) => /^(https?:\/\/|mailto:)/i.test(url),
  HTMLAttributes: { target: null, rel: null, class: null },
});

// The extensions of the schema. `mention` is the mention node, configured by
// the page with its catalogue; `extra` any behaviour of the page.
export function schemaExtensions({ mention, extra = [] }) {
  return [
    StarterKit.configure({
      heading: { levels: [1, 2, 3] },
      trailingNode: false,
      link: false,
      codeBlock: false,
      orderedList: false,
      dropcursor: { width: 2, class: "drop-cursor" },
    }),
    OrderedList,
    Link,
    CodeBlock,
    Indent,
    ColourSpan,
    TextColour,
    TaskList,
    TaskItem,
    Table.configure({ resizable: false, cellMinWidth: 25, allowTableNodeSelection: true }),
    TableRow,
    Header,
    Cell,
    mention,
    ...extra,
  ].filter(Boolean);
}
