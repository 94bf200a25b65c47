// Builds the editor page into one classic script and one style sheet for the
// web view's engine (Chrome 102), with the licences of what went into them.
//   node build.mjs          writes bundle/editor.js and bundle/editor.css
//   node build.mjs --check  fails when a fresh build differs from them
import * as esbuild from "esbuild";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
export const BUNDLE_DIR = path.join(here, "bundle");
const TARGET = "chrome102";
const LUCIDE_LICENSE = path.join(here, "../../../assets/icons/lucide/LICENSE");

// What the page's host refuses to load, in any letter case.
export function checkBundle(js, css) {
  if (js.toLowerCase().includes("</script")) throw new Error("editor.js contains a closing script tag");
  if (css.toLowerCase().includes("</style")) throw new Error("editor.css contains a closing style tag");
  // The page's policy runs no code made from text.
  if (/\beval\s*\(|\bnew\s+Function\s*\(/.test(js)) throw new Error("editor.js builds code from text");
  if (/\bimport\s*\(/.test(js)) throw new Error("editor.js loads code at run time");
  if (/url\s*\(/i.test(css) || /@import|@font-face/i.test(css)) throw new Error("editor.css loads outside resources");
}

function packageOf(input) {
  const parts = input.split("/");
  const at = parts.lastIndexOf("node_modules");
  if (at < 0) return null;
  const name = parts[at + 1].startsWith("@") ? `${parts[at + 1]}/${parts[at + 2]}` : parts[at + 1];
  return path.join(here, ...parts.slice(0, at + 1), name);
}

function licenceText(dir) {
  for (const name of ["LICENSE", "LICENSE.md", "LICENSE.txt", "license", "LICENCE"]) {
    const file = path.join(dir, name);
    if (fs.existsSync(file)) return fs.readFileSync(file, "utf8");
  }
  return "";
}

// One comment with each bundled package, its version and licence text.
function notices(inputs) {
  const dirs = [...new Set(Object.keys(inputs).map(packageOf).filter(Boolean))].sort();
  const parts = ["Third-party software in this file:"];
  for (const dir of dirs) {
    const meta = JSON.parse(fs.readFileSync(path.join(dir, "package.json"), "utf8"));
    parts.push(`\n${meta.name} ${meta.version} (${meta.license || "see below"})\n${licenceText(dir).trim()}`);
  }
  parts.push(`\nlucide-static (icons, ISC)\n${fs.readFileSync(LUCIDE_LICENSE, "utf8").trim()}`);
  return `/*!\n${parts.join("\n").replaceAll("*/", "* /")}\n*/\n`;
}

// The page's two files as text. `entry` and `styles` replace the sources.
export async function buildBundle({ entry = path.join(here, "src/page.js"), styles = path.join(here, "src/editor.css") } = {}) {
  const common = { bundle: true, write: false, minify: true, target: TARGET, charset: "utf8", legalComments: "inline", absWorkingDir: here, logLevel: "silent" };
  const script = await esbuild.build({
    ...common,
    entryPoints: [entry],
    format: "iife",
    platform: "browser",
    splitting: false,
    metafile: true,
    loader: { ".svg": "text" },
    supported: { "dynamic-import": false },
  });
  const sheet = await esbuild.build({ ...common, entryPoints: [styles], loader: { ".css": "css" } });
  const js = notices(script.metafile.inputs) + script.outputFiles[0].text;
  const css = sheet.outputFiles[0].text;
  checkBundle(js, css);
  return { js, css };
}

async function main() {
  const { js, css } = await buildBundle();
  const files = { "editor.js": js, "editor.css": css };
  if (process.argv.includes("--check")) {
    const stale = Object.entries(files).filter(([name, text]) => {
      const file = path.join(BUNDLE_DIR, name);
      return !fs.existsSync(file) || fs.readFileSync(file, "utf8") !== text;
    });
    if (stale.length) {
      console.error(`bundle/${stale.map(([name]) => name).join(", bundle/")} differ from a fresh build: run scripts/build-editor`);
      process.exit(1);
    }
    console.log("bundle matches a fresh build");
    return;
  }
  fs.mkdirSync(BUNDLE_DIR, { recursive: true });
  for (const [name, text] of Object.entries(files)) fs.writeFileSync(path.join(BUNDLE_DIR, name), text);
  console.log(`bundle/editor.js ${js.length} bytes, bundle/editor.css ${css.length} bytes`);
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  main().catch((error) => {
    console.error(error.message || error);
    process.exit(1);
  });
}
