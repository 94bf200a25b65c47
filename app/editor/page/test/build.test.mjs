import { test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { buildBundle, checkBundle, BUNDLE_DIR } from "../build.mjs";

function planted(files) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "dravel-page-"));
  for (const [name, text] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(dir, name)), { recursive: true });
    fs.writeFileSync(path.join(dir, name), text);
  }
  return dir;
}

test("the committed bundle equals a fresh build byte for byte", async () => {
  const { js, css } = await buildBundle();
  assert.ok(fs.readFileSync(path.join(BUNDLE_DIR, "editor.js"), "utf8") === js, "bundle/editor.js is stale: run scripts/build-editor");
  assert.ok(fs.readFileSync(path.join(BUNDLE_DIR, "editor.css"), "utf8") === css, "bundle/editor.css is stale: run scripts/build-editor");
});

test("the bundle is one classic script that keeps its licences and loads nothing", async () => {
  const { js, css } = await buildBundle();
  assert.match(js, /^\/\*!\nThird-party software in this file:/);
  assert.ok(js.includes("@tiptap/core") && js.includes("prosemirror-model") && js.includes("Permission is hereby granted"));
  assert.ok(!/\bimport\s*\(|\bexport\s|importScripts|new Worker|\beval\s*\(/.test(js));
  assert.ok(!/url\(|@import|@font-face/i.test(css));
});

// Built-ins newer than the web view's engine (Chrome 102): esbuild lowers
// syntax for the target but not library calls, and node has them all.
test("the script calls no built-in newer than the web view's engine", async () => {
  const { js } = await buildBundle();
  const newer = ["toSorted", "toReversed", "toSpliced", "withResolvers", "fromAsync", "groupBy", "isWellFormed",
    "toWellFormed", "symmetricDifference", "isSubsetOf", "isDisjointFrom", "checkVisibility", "showPopover",
    "transferToFixedLength", "Iterator.from", "Symbol.dispose", "Promise.try", "RegExp.escape", "Float16Array"];
  for (const name of newer) assert.ok(!js.includes(name), name);
  assert.ok(!/\.union\(|\.intersection\(|\.difference\(/.test(js), "Set methods");
});

test("the build fails on a closing script tag in any letter case, planted in a bundled licence", async () => {
  const dir = planted({
    "page.js": 'import "fake";\n',
    "page.css": "p{color:red}",
    "node_modules/fake/package.json": '{"name":"fake","version":"1.0.0","license":"MIT","main":"index.js"}',
    "node_modules/fake/index.js": "window.fake = 1;\n",
    "node_modules/fake/LICENSE": "Copyright </SCRIPT><img src=x>\n",
  });
  await assert.rejects(buildBundle({ entry: path.join(dir, "page.js"), styles: path.join(dir, "page.css") }), /closing script tag/);
  fs.rmSync(dir, { recursive: true });
});

test("the bundle check refuses closing tags, code made from text and outside loads", () => {
  const refused = [["a</sCrIpT>", ""], ["", "</STYLE"], ["eval('1')", ""], ["new Function('x')", ""], ["import('./x.js')", ""],
    ["", "p{background:url(x.png)}"], ["", "@font-face{font-family:x}"]];
  for (const [js, css] of refused) assert.throws(() => checkBundle(js, css), `${js}${css}`);
  assert.doesNotThrow(() => checkBundle("var evaluate=1;", "p{color:red}"));
});
