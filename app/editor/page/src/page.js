// The editor page: the functions the host calls, the messages it sends back
// one at a time, and what it draws when the host has no chrome of its own.
import { Editor, Extension } from "@tiptap/core";
import Suggestion from "@tiptap/suggestion";
import { NodeSelection } from "@tiptap/pm/state";
import { inspectTaskContent, clipboardContent } from "./gate.js";
import { schemaExtensions, MAX_INDENT } from "./schema.js";
import { mentionNode, mentionEntries, MENTION_TYPES } from "./mentions.js";
import { MenuController, slashKey, mentionKey } from "./menus.js";
import { hostChannel } from "./channel.js";
import { Toolbar, MenuView, TOOLS } from "./chrome.js";

const VERSION = 1;
const CHANGE_QUIET_MS = 400;
const MAX_HTML = 1000000;
const MAX_ISSUES = 100;
const MAX_ISSUE_LENGTH = 200;
const MAX_STATE_NAMES = 40;
const THEMES = ["light", "light-warm", "light-cool", "dark", "dark-warm", "dark-github"];
const PALETTE_KEYS = ["bg", "surface", "hover", "text", "secondary", "muted", "border", "line", "accent", "accentSoft"];
const PALETTE_COLOUR = /^(#[0-9a-f]{6}|rgba\(\d{1,3},\d{1,3},\d{1,3},(0|1|0?\.\d+)\))$/i;
const TOO_LARGE = "El contenido es demasiado grande para guardarse; acórtalo o copia el borrador.";

const doc = document;
const root = doc.documentElement;
let page = null;

function issueList(issues) {
  return issues.slice(0, MAX_ISSUES).map((issue) => String(issue).slice(0, MAX_ISSUE_LENGTH));
}

function sameSession(session) {
  return page !== null && typeof session === "string" && session === page.session;
}

// Messages go one at a time; the sequence moves on only when the host
// accepts, and a refused message is dropped, never sent again.
class Outbox {
  constructor(envelope, call) {
    this.envelope = envelope;
    this.call = call;
    this.sequence = 0;
    this.queue = [];
    this.busy = false;
    this.idle = [];
  }

  send(type, fields = {}) {
    return new Promise((resolve) => {
      this.queue.push({ type, fields, resolve });
      if (!this.busy) this.drain();
    });
  }

  async drain() {
    this.busy = true;
    while (this.queue.length) {
      const { type, fields, resolve } = this.queue.shift();
      const message = { ...this.envelope, type, sequence: this.sequence + 1, ...fields };
      let reply = null;
      try {
        reply = await this.call("dravelEditor", [message]);
      } catch {
        reply = null;
      }
      const accepted = !!reply && reply.accepted === true;
      if (accepted) this.sequence += 1;
      resolve(accepted);
    }
    this.busy = false;
    const waiting = this.idle;
    this.idle = [];
    waiting.forEach((resolve) => resolve());
  }

  // Resolves once nothing waits to be sent.
  settled() {
    if (!this.busy && !this.queue.length) return Promise.resolve();
    return new Promise((resolve) => this.idle.push(resolve));
  }
}

class Page {
  constructor(init) {
    this.session = init.session;
    this.nativeChrome = init.nativeChrome === true;
    this.projection = init.projection && typeof init.projection === "object" ? init.projection : {};
    this.entries = mentionEntries(this.projection);
    this.outbox = new Outbox(
      { version: VERSION, session: init.session, revision: init.revision, resourceId: init.resourceId, epoch: init.epoch },
      hostChannel(doc),
    );
    this.loading = true;
    this.version = 0; // raised by every change of the document
    this.savedVersion = 0; // the version the host last accepted
    this.dirtySent = false;
    this.timer = null;
    this.lastState = "";
    this.lastMenu = "";
    this.tooLarge = false;

    const html = typeof init.html === "string" ? init.html : "";
    this.issues = inspectTaskContent(html, doc);
    this.editable = init.enableWrite === true && this.issues.length === 0;
    this.build(html);
    this.loading = false;
    this.outbox.send("ready", { editable: this.editable, issues: issueList(this.issues) });
  }

  build(html) {
    root.classList.toggle("native-chrome", this.nativeChrome);
    const mount = doc.getElementById("root") || doc.body.appendChild(doc.createElement("div"));
    mount.id = "root";
    mount.textContent = "";
    const frame = doc.createElement("div");
    frame.className = "dv-editor";
    this.notice = doc.createElement("div");
    this.notice.className = "dv-notice";
    this.notice.setAttribute("role", "alert");
    this.notice.hidden = true;
    const content = doc.createElement("div");
    content.className = "dv-content";

    const menuChanged = (menu) => this.menuChanged(menu);
    const menus = { controller: null };
    // The suggestion plugins ask for their renderer before the menus exist.
    const render = (kind) => () => {
      const target = () => menus.controller.renderer(kind)();
      return {
        onStart: (props) => target().onStart(props),
        onUpdate: (props) => target().onUpdate(props),
        onKeyDown: (props) => target().onKeyDown(props),
        onExit: (props) => target().onExit(props),
      };
    };
    const mentions = mentionNode({
      current: (attrs) => this.currentMention(attrs),
      open: (attrs) => this.open(attrs),
      suggestion: {
        char: "@",
        pluginKey: mentionKey,
        allowSpaces: true,
        items: () => [],
        render: render("mention"),
      },
    });
    this.mentions = mentions;
    const page = this;
    const behaviour = Extension.create({
      name: "dravelPage",
      addProseMirrorPlugins() {
        return [
          Suggestion({ editor: this.editor, char: "/", pluginKey: slashKey, items: () => [], render: render("slash") }),
        ];
      },
      addKeyboardShortcuts() {
        return {
          Tab: () => page.indent(1),
          "Shift-Tab": () => page.indent(-1),
          "Mod-Shift-v": () => {
            page.plainPaste = true;
            return false;
          },
        };
      },
    });

    this.editor = new Editor({
      element: content,
      extensions: schemaExtensions({ mention: mentions.node, extra: [behaviour] }),
      content: html,
      editable: this.editable,
      injectCSS: false,
      enableInputRules: true,
      enablePasteRules: true,
      editorProps: {
        attributes: { class: "dv-prose", spellcheck: "true", "aria-label": "Contenido" },
        handlePaste: (view, event) => this.paste(event),
        handleDrop: (view, event, slice, moved) => !moved && this.drop(event),
        handleKeyDown: (view, event) => this.keyDown(event),
        handleClickOn: (view, pos, node, nodePos, event) => {
          if (node.type.name !== "mention") return false;
          event.preventDefault();
          this.open(node.attrs);
          return true;
        },
      },
      onTransaction: ({ transaction }) => this.transaction(transaction),
      onFocus: () => this.stateChanged(),
      onBlur: () => this.stateChanged(),
    });
    menus.controller = new MenuController({ editor: this.editor, entries: () => this.entries, changed: menuChanged });
    this.menus = menus.controller;

    if (!this.nativeChrome) {
      this.toolbar = new Toolbar(doc, (name) => this.command(name));
      this.menuView = new MenuView(doc, {
        filter: (value) => this.menus.filter(value),
        pick: (index) => this.menus.pick(index),
      });
      if (this.editable) frame.append(this.toolbar.element);
    }
    frame.append(this.notice, content);
    if (this.menuView) frame.append(this.menuView.element);
    mount.append(frame);
    root.classList.toggle("read-only", !this.editable);
    this.stateChanged();
  }

  transaction(transaction) {
    if (transaction.docChanged && !this.loading) {
      this.version += 1;
      if (!this.dirtySent) {
        this.dirtySent = true;
        this.outbox.send("dirty", { dirty: true });
      }
      this.schedule();
    }
    this.stateChanged();
  }

  schedule() {
    clearTimeout(this.timer);
    this.timer = setTimeout(() => {
      this.timer = null;
      this.sendChange();
    }, CHANGE_QUIET_MS);
  }

  // Sends the document as it is now; resolves when the host has answered.
  sendChange() {
    const version = this.version;
    const html = this.editor.getHTML();
    if (html.length > MAX_HTML) {
      this.showTooLarge(true);
      return this.outbox.settled();
    }
    this.showTooLarge(false);
    const issues = inspectTaskContent(html, doc);
    const sent = issues.length
      ? this.outbox.send("incompatibleChange", { html, issues: issueList(issues) })
      : this.outbox.send("change", { html });
    return sent.then((accepted) => {
      if (accepted) this.savedVersion = Math.max(this.savedVersion, version);
      if (accepted && this.dirtySent && this.savedVersion === this.version && this.timer === null) {
        this.dirtySent = false;
        this.outbox.send("dirty", { dirty: false });
      }
    });
  }

  showTooLarge(shown) {
    if (this.tooLarge === shown) return;
    this.tooLarge = shown;
    this.notice.textContent = shown ? TOO_LARGE : "";
    this.notice.hidden = !shown;
  }

  async flush() {
    // A change the host refused goes once more with a flush, never in a loop.
    const unsent = this.timer !== null || (this.savedVersion < this.version && !this.outbox.busy);
    clearTimeout(this.timer);
    this.timer = null;
    if (unsent) this.sendChange();
    await this.outbox.settled();
    return !this.dirtySent;
  }

  paste(event) {
    if (this.pastingPlain) return false;
    const plain = this.plainPaste === true || this.editor.view.input?.shiftKey === true;
    this.plainPaste = false;
    if (plain) {
      // Ctrl+Shift+V: the text alone, whatever markup came with it.
      const text = event.clipboardData ? event.clipboardData.getData("text/plain") : "";
      if (!text) return true;
      this.pastingPlain = true;
      try {
        this.editor.view.pasteText(text, event);
      } finally {
        this.pastingPlain = false;
      }
      return true;
    }
    const html = event.clipboardData ? event.clipboardData.getData("text/html") : "";
    if (!html) return false;
    return this.refuse(html);
  }

  drop(event) {
    const html = event.dataTransfer ? event.dataTransfer.getData("text/html") : "";
    return html ? this.refuse(html) : false;
  }

  // Outside HTML the gate refuses is not inserted at all.
  refuse(html) {
    const issues = inspectTaskContent(clipboardContent(html, doc), doc);
    if (!issues.length) return false;
    if (this.editable) this.outbox.send("pasteRejected", { issues: issueList(issues) });
    return true;
  }

  keyDown(event) {
    if (event.key !== "Enter") return false;
    const { selection } = this.editor.state;
    if (selection instanceof NodeSelection && selection.node.type.name === "mention") {
      this.open(selection.node.attrs);
      return true;
    }
    return false;
  }

  open(attrs) {
    const id = typeof attrs.id === "string" ? attrs.id : "";
    if (!id || id.length > 128 || !MENTION_TYPES.includes(attrs.mentionType)) return;
    this.outbox.send("open", { id, mentionType: attrs.mentionType });
  }

  currentMention(attrs) {
    const entry = this.entries.find((e) => e.id === attrs.id && (!attrs.mentionType || e.type === attrs.mentionType));
    if (!entry) return { missing: this.entries.length > 0 };
    const status = ["pending", "in_progress", "completed"].includes(entry.status) ? entry.status : null;
    return { title: entry.title, status: entry.type === "task" ? status : attrs.status };
  }

  setProjection(projection) {
    this.projection = projection && typeof projection === "object" ? projection : {};
    this.entries = mentionEntries(this.projection);
    this.mentions.refreshAll();
    if (this.menus.menu) this.menus.rebuild();
  }

  // Tab and Shift+Tab: a list item moves a level; other blocks (and items
  // that cannot move) take data-indent.
  indent(step) {
    const editor = this.editor;
    if (!editor.isEditable) return false;
    if (editor.isActive("table")) return false;
    for (const item of ["taskItem", "listItem"]) {
      if (!editor.isActive(item)) continue;
      if (step > 0 && editor.can().sinkListItem(item)) return editor.commands.sinkListItem(item);
      if (step < 0 && !this.blockIndent() && editor.can().liftListItem(item)) return editor.commands.liftListItem(item);
    }
    const { state } = editor;
    const { from, to } = state.selection;
    const tr = state.tr;
    state.doc.nodesBetween(from, to, (node, pos) => {
      if (node.attrs.indent === undefined) return true;
      const indent = Math.max(0, Math.min(MAX_INDENT, (node.attrs.indent || 0) + step));
      if (indent !== node.attrs.indent) tr.setNodeMarkup(pos, undefined, { ...node.attrs, indent });
      return false;
    });
    if (tr.docChanged) editor.view.dispatch(tr);
    return true;
  }

  blockIndent() {
    const { $from } = this.editor.state.selection;
    for (let depth = $from.depth; depth > 0; depth--) {
      const node = $from.node(depth);
      if (node.attrs.indent > 0) return true;
    }
    return false;
  }

  command(name) {
    const editor = this.editor;
    if (name === "dismiss") {
      this.menus.dismiss();
      editor.commands.blur();
      return true;
    }
    if (!editor.isEditable) return false;
    const chain = () => editor.chain().focus();
    switch (name) {
      case "slash":
        return chain().insertContent("/").run();
      case "mention":
        return chain().insertContent("@").run();
      case "heading": {
        const level = this.headingLevel();
        return level >= 3 ? chain().setParagraph().run() : chain().setHeading({ level: level + 1 }).run();
      }
      case "bold":
        return chain().toggleBold().run();
      case "italic":
        return chain().toggleItalic().run();
      case "ul":
        return chain().toggleBulletList().run();
      case "task":
        return chain().toggleTaskList().run();
      case "quote":
        return chain().toggleBlockquote().run();
      case "code":
        return chain().toggleCodeBlock().run();
      case "table":
        return chain().insertTable({ rows: 3, cols: 3, withHeaderRow: true }).run();
      case "indent":
        editor.commands.focus();
        return this.indent(1);
      case "outdent":
        editor.commands.focus();
        return this.indent(-1);
      case "undo":
        return chain().undo().run();
      case "redo":
        return chain().redo().run();
      default:
        return false;
    }
  }

  headingLevel() {
    for (const level of [1, 2, 3]) if (this.editor.isActive("heading", { level })) return level;
    return 0;
  }

  // What the tools show: the marks and blocks at the caret and the tools
  // that cannot act now.
  toolState() {
    const editor = this.editor;
    const active = [];
    for (const [tool, name] of [["bold", "bold"], ["italic", "italic"], ["ul", "bulletList"], ["task", "taskList"],
      ["quote", "blockquote"], ["code", "codeBlock"], ["table", "table"], ["ol", "orderedList"], ["link", "link"],
      ["underline", "underline"], ["strike", "strike"]]) {
      if (editor.isActive(name)) active.push(tool);
    }
    const heading = this.headingLevel();
    if (heading) active.push("heading");
    const disabled = [];
    const can = editor.can();
    const checks = {
      bold: () => can.toggleBold(),
      italic: () => can.toggleItalic(),
      undo: () => can.undo(),
      redo: () => can.redo(),
      table: () => can.insertTable({ rows: 3, cols: 3, withHeaderRow: true }),
      code: () => can.toggleCodeBlock(),
      ul: () => can.toggleBulletList(),
      task: () => can.toggleTaskList(),
      quote: () => can.toggleBlockquote(),
    };
    for (const tool of TOOLS.map((t) => t.name)) {
      let ok = editor.isEditable;
      if (ok && checks[tool]) {
        try {
          ok = checks[tool]();
        } catch {
          ok = false;
        }
      }
      if (!ok) disabled.push(tool);
    }
    return {
      active: active.slice(0, MAX_STATE_NAMES),
      disabled: disabled.slice(0, MAX_STATE_NAMES),
      heading,
      focused: editor.isFocused === true,
    };
  }

  stateChanged() {
    if (!this.editor || this.stateQueued) return;
    this.stateQueued = true;
    queueMicrotask(() => {
      this.stateQueued = false;
      if (!this.editor || this.editor.isDestroyed) return;
      const state = this.toolState();
      if (this.toolbar) this.toolbar.show(state);
      if (!this.nativeChrome || !this.editable) return;
      const text = JSON.stringify(state);
      if (text === this.lastState) return;
      this.lastState = text;
      this.outbox.send("state", state);
    });
  }

  menuChanged(menu) {
    if (this.menuView) this.menuView.show(menu);
    if (!this.nativeChrome || !this.editable) return;
    const message = menu ? menuMessage(menu) : { open: false };
    const text = JSON.stringify(message);
    if (text === this.lastMenu) return;
    this.lastMenu = text;
    this.outbox.send("menu", message);
  }
}

function finite(value) {
  return Number.isFinite(value) ? value : 0;
}

// The menu as the host's chrome reads it, within the protocol's limits.
function menuMessage(menu) {
  const width = Math.max(1, finite(window.innerWidth || root.clientWidth));
  const height = Math.max(1, finite(window.innerHeight || root.clientHeight));
  return {
    open: true,
    kind: menu.kind,
    selected: Math.max(0, menu.selected),
    items: menu.rows.slice(0, 50).map((row) => ({
      key: row.key,
      icon: row.icon,
      title: row.title,
      detail: row.detail,
      meta: row.meta,
      statusIcon: row.statusIcon,
    })),
    tabs: menu.tabs.slice(0, 4).map((tab) => ({ value: tab.value, label: tab.label, icon: tab.icon })),
    caret: { left: finite(menu.caret.left), top: finite(menu.caret.top), bottom: finite(menu.caret.bottom) },
    viewport: { width, height },
    empty: menu.empty,
    activeTab: menu.activeTab,
  };
}

window.dravelInitialize = function dravelInitialize(init) {
  if (page !== null) return "already-initialized";
  if (!init || typeof init !== "object" || init.version !== VERSION) return "unsupported-version";
  if (typeof init.session !== "string" || !init.session) return "invalid-session";
  page = new Page(init);
  return "ok";
};

window.dravelSetProjection = function dravelSetProjection(session, projection) {
  if (sameSession(session)) page.setProjection(projection);
};

window.dravelSetTheme = function dravelSetTheme(session, theme) {
  if (!sameSession(session)) return;
  const name = THEMES.includes(theme) ? theme : "dark";
  root.setAttribute("data-theme", name);
  root.classList.toggle("dark", name.startsWith("dark"));
};

window.dravelSetPalette = function dravelSetPalette(session, palette) {
  if (!sameSession(session) || !palette || typeof palette !== "object") return;
  for (const key of PALETTE_KEYS) {
    const value = palette[key];
    if (typeof value === "string" && PALETTE_COLOUR.test(value.replace(/\s+/g, "")))
      root.style.setProperty(`--dv-${key}`, value);
  }
};

window.dravelFocus = function dravelFocus(session) {
  if (sameSession(session) && page.editable) page.editor.commands.focus();
};

window.dravelFlush = function dravelFlush(session) {
  if (!sameSession(session)) return Promise.resolve(false);
  return page.flush();
};

window.dravelCommand = function dravelCommand(session, name) {
  if (!sameSession(session) || typeof name !== "string") return false;
  return page.command(name);
};

window.dravelMenu = function dravelMenu(session, action) {
  if (!sameSession(session) || !action || typeof action !== "object") return false;
  if (action.action === "filter" && typeof action.value === "string") return page.menus.filter(action.value);
  if (action.action === "pick") return page.menus.pick(action.index);
  return false;
};

