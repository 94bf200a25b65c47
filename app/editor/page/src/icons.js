// The page's glyphs: inline SVG of the project's icon set (the policy allows
// no images or fonts), by the icon keys of the tools and menus.
import atSign from "../../../../assets/icons/lucide/at-sign.svg";
import bold from "../../../../assets/icons/lucide/bold.svg";
import checkCircle from "../../../../assets/icons/lucide/check-circle.svg";
import checkSquare from "../../../../assets/icons/lucide/check-square.svg";
import circle from "../../../../assets/icons/lucide/circle.svg";
import code from "../../../../assets/icons/lucide/code.svg";
import fileText from "../../../../assets/icons/lucide/file-text.svg";
import folder from "../../../../assets/icons/lucide/folder.svg";
import heading from "../../../../assets/icons/lucide/heading.svg";
import heading1 from "../../../../assets/icons/lucide/heading-1.svg";
import heading2 from "../../../../assets/icons/lucide/heading-2.svg";
import heading3 from "../../../../assets/icons/lucide/heading-3.svg";
import indentDecrease from "../../../../assets/icons/lucide/indent-decrease.svg";
import indentIncrease from "../../../../assets/icons/lucide/indent-increase.svg";
import italic from "../../../../assets/icons/lucide/italic.svg";
import layers from "../../../../assets/icons/lucide/layers.svg";
import list from "../../../../assets/icons/lucide/list.svg";
import listChecks from "../../../../assets/icons/lucide/list-checks.svg";
import listOrdered from "../../../../assets/icons/lucide/list-ordered.svg";
import loader from "../../../../assets/icons/lucide/loader-2.svg";
import minus from "../../../../assets/icons/lucide/minus.svg";
import quote from "../../../../assets/icons/lucide/quote.svg";
import redo from "../../../../assets/icons/lucide/redo-2.svg";
import squarePlus from "../../../../assets/icons/lucide/square-plus.svg";
import table from "../../../../assets/icons/lucide/table.svg";
import type from "../../../../assets/icons/lucide/type.svg";
import undo from "../../../../assets/icons/lucide/undo-2.svg";

const ICONS = {
  slash: squarePlus,
  mention: atSign,
  heading,
  bold,
  italic,
  text: type,
  h1: heading1,
  h2: heading2,
  h3: heading3,
  ul: list,
  ol: listOrdered,
  task: listChecks,
  quote,
  code,
  table,
  hr: minus,
  outdent: indentDecrease,
  indent: indentIncrease,
  undo,
  redo,
  document: fileText,
  "task-item": checkSquare,
  group: folder,
  all: layers,
  "status-completed": checkCircle,
  "status-in_progress": loader,
};

// The licence line each file starts with stays once in the bundle's notices.
function markup(svg) {
  return svg.replace(/<!--[\s\S]*?-->/g, "").replace(/\s+/g, " ").replace(/> </g, "><").trim();
}

const cache = new Map();

// An element for `key` (the default glyph for an unknown key), hidden from
// assistive technology: the control around it carries the label.
export function icon(doc, key) {
  const name = Object.hasOwn(ICONS, key) ? key : "default";
  if (!cache.has(name)) cache.set(name, markup(name === "default" ? circle : ICONS[name]));
  const holder = doc.createElement("span");
  holder.className = "dv-icon";
  holder.setAttribute("aria-hidden", "true");
  holder.innerHTML = cache.get(name);
  return holder;
}
