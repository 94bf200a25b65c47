// The "/" and "@" menus: which rows they offer, which is selected, what a
// pick does. The page draws them itself or hands them to the host's chrome.
import { PluginKey } from "@tiptap/pm/state";
import { mentionRows, mentionAttributes, MENTION_TABS, fold } from "./mentions.js";

export const SLASH_ITEMS = [
  { key: "text", icon: "text", title: "Texto", detail: "Párrafo normal", run: (c) => c.setParagraph() },
  { key: "h1", icon: "h1", title: "Título 1", detail: "Título grande", run: (c) => c.setHeading({ level: 1 }) },
  { key: "h2", icon: "h2", title: "Título 2", detail: "Título mediano", run: (c) => c.setHeading({ level: 2 }) },
  { key: "h3", icon: "h3", title: "Título 3", detail: "Título pequeño", run: (c) => c.setHeading({ level: 3 }) },
  { key: "ul", icon: "ul", title: "Lista", detail: "Lista con viñetas", run: (c) => c.toggleBulletList() },
  { key: "ol", icon: "ol", title: "Lista numerada", detail: "Lista ordenada", run: (c) => c.toggleOrderedList() },
  { key: "task", icon: "task", title: "Checklist", detail: "Lista de tareas", run: (c) => c.toggleTaskList() },
  { key: "quote", icon: "quote", title: "Cita", detail: "Bloque de cita", run: (c) => c.toggleBlockquote() },
  { key: "code", icon: "code", title: "Código", detail: "Bloque de código", run: (c) => c.toggleCodeBlock() },
  {
    key: "table",
    icon: "table",
    title: "Tabla",
    detail: "Tabla de 3 × 3",
    run: (c) => c.insertTable({ rows: 3, cols: 3, withHeaderRow: true }),
  },
  { key: "hr", icon: "hr", title: "Separador", detail: "Línea divisoria", run: (c) => c.setHorizontalRule() },
];

export const EMPTY_TEXT = "Sin resultados";
export const slashKey = new PluginKey("dravelSlash");
export const mentionKey = new PluginKey("dravelMention");

function slashRows(query) {
  const wanted = fold(query.trim());
  return SLASH_ITEMS.filter((item) => !wanted || fold(item.title).includes(wanted) || item.key.startsWith(wanted)).map(
    (item) => ({ key: item.key, icon: item.icon, title: item.title, detail: item.detail, meta: "", statusIcon: "", item }),
  );
}

// One open menu at a time. `changed(menu)` hears every change (null once
// closed); `entries()` gives the catalogue's entries.
export class MenuController {
  constructor({ editor, entries, changed }) {
    this.editor = editor;
    this.entries = entries;
    this.changed = changed;
    this.menu = null;
  }

  // Suggestion render callbacks for `kind`.
  renderer(kind) {
    return () => ({
      onStart: (props) => this.open(kind, props),
      onUpdate: (props) => this.update(kind, props),
      onKeyDown: ({ event }) => this.key(event),
      onExit: () => this.close(false),
    });
  }

  open(kind, props) {
    this.menu = { kind, tab: "all", selected: 0, query: props.query, range: props.range, rect: props.clientRect };
    this.rebuild();
  }

  update(kind, props) {
    if (!this.menu || this.menu.kind !== kind) return this.open(kind, props);
    const queryChanged = this.menu.query !== props.query;
    Object.assign(this.menu, { query: props.query, range: props.range, rect: props.clientRect });
    if (queryChanged) this.menu.selected = 0;
    this.rebuild();
  }

  rebuild() {
    const menu = this.menu;
    menu.rows =
      menu.kind === "slash" ? slashRows(menu.query) : mentionRows(this.entries(), menu.query, menu.tab);
    menu.selected = Math.max(0, Math.min(menu.selected, menu.rows.length - 1));
    this.changed(this.view());
  }

  // What the views draw.
  view() {
    if (!this.menu) return null;
    const menu = this.menu;
    let caret = { left: 0, top: 0, bottom: 0 };
    try {
      const rect = menu.rect && menu.rect();
      if (rect) caret = { left: rect.left, top: rect.top, bottom: rect.bottom };
    } catch {
      // a caret the engine cannot measure stays at the origin
    }
    return {
      kind: menu.kind,
      selected: menu.selected,
      rows: menu.rows,
      tabs: menu.kind === "mention" ? MENTION_TABS : [],
      activeTab: menu.kind === "mention" ? menu.tab : "",
      empty: EMPTY_TEXT,
      caret,
    };
  }

  key(event) {
    if (!this.menu) return false;
    const count = this.menu.rows.length;
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      if (count) this.menu.selected = (this.menu.selected + (event.key === "ArrowDown" ? 1 : count - 1)) % count;
      this.changed(this.view());
      return true;
    }
    if (event.key === "Enter" || event.key === "Tab") {
      if (!count) return event.key === "Enter";
      this.pick(this.menu.selected);
      return true;
    }
    if (event.key === "Escape") {
      this.dismiss();
      return true;
    }
    return false;
  }

  filter(value) {
    if (!this.menu || this.menu.kind !== "mention") return false;
    if (!MENTION_TABS.some((tab) => tab.value === value)) return false;
    this.menu.tab = value;
    this.menu.selected = 0;
    this.rebuild();
    return true;
  }

  pick(index) {
    const menu = this.menu;
    if (!menu || !Number.isInteger(index) || index < 0 || index >= menu.rows.length) return false;
    const row = menu.rows[index];
    this.close(true);
    const chain = this.editor.chain().focus().deleteRange(menu.range);
    if (menu.kind === "slash") {
      row.item.run(chain).run();
    } else {
      chain
        .insertContent([
          { type: "mention", attrs: mentionAttributes(row.entry) },
          { type: "text", text: " " },
        ])
        .run();
    }
    return true;
  }

  // Closes the menu and leaves its text as typed.
  dismiss() {
    if (!this.menu) return false;
    const { kind } = this.menu;
    this.close(true);
    const key = kind === "slash" ? slashKey : mentionKey;
    this.editor.view.dispatch(this.editor.view.state.tr.setMeta(key, { exit: true }));
    return true;
  }

  close(notify) {
    if (!this.menu) return;
    this.menu = null;
    if (notify !== undefined) this.changed(null);
  }
}
