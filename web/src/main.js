// The playground: an editor whose text is assembled as one types, the program's bytes and listing
// beside it, and DOSBox to run it.
import { ChangeSet, EditorSelection, EditorState } from "@codemirror/state";
import {
  EditorView, keymap, lineNumbers, highlightActiveLine, highlightActiveLineGutter, drawSelection,
} from "@codemirror/view";
import { defaultKeymap, history, historyKeymap } from "@codemirror/commands";
import { setDiagnostics, lintGutter } from "@codemirror/lint";
import { briselSyntax } from "./syntax.js";
import { wrapCore, SOURCE_UTF8 } from "./core.js";
import { DosScreen } from "./dosbox.js";
import { decodeSource, encodeSource } from "./text.js";

// The host program's sample: a coloured "Hello" in the middle of the screen; a key ends it.
const SAMPLE = [
  "org     $0100", "mov     ah,$13", "mov     al,$01", "mov     bh,$00", "mov     bl,$E9",
  "mov     cx,$0005", "mov     dh,$0C", "mov     dl,$23", "push    cs", "pop     es",
  "mov     bp,@word", "int     $10", "xor     ah,ah", "int     $16", "int     $20", "word:",
  'db      "Hello"', "",
].join("\n");
const STORAGE_KEY = "brisel-playground-source";
const NAME_KEY = "brisel-playground-name";
const TAB_STOP = 8; // mnemonics are padded to eight characters
const DEBOUNCE_MS = 250;

const $ = (id) => document.getElementById(id);

// Tab types blanks up to the next stop, as the sources are written.
function insertBlanks(view) {
  view.dispatch(view.state.update(view.state.changeByRange((range) => {
    const column = range.from - view.state.doc.lineAt(range.from).from;
    const blanks = " ".repeat(TAB_STOP - (column % TAB_STOP));
    return {
      changes: { from: range.from, to: range.to, insert: blanks },
      range: EditorSelection.cursor(range.from + blanks.length),
    };
  }), { scrollIntoView: true, userEvent: "input" }));
  return true;
}

// A tab that arrives otherwise (pasted, dropped) becomes blanks as well.
const tabsAsBlanks = EditorState.transactionFilter.of((tr) => {
  if (!tr.docChanged) return tr;
  let hasTab = false;
  tr.changes.iterChanges((_a, _b, _c, _d, text) => { hasTab ||= text.toString().includes("\t"); });
  if (!hasTab) return tr;
  const changes = [];
  tr.changes.iterChanges((fromA, toA, fromB, _toB, text) => {
    const lineStart = tr.newDoc.lineAt(fromB).from;
    let column = fromB - lineStart;
    let out = "";
    for (const ch of text.toString()) {
      if (ch === "\t") {
        const blanks = TAB_STOP - (column % TAB_STOP);
        out += " ".repeat(blanks);
        column += blanks;
      } else {
        out += ch;
        column = ch === "\n" ? 0 : column + 1;
      }
    }
    changes.push({ from: fromA, to: toA, insert: out });
  });
  const set = ChangeSet.of(changes, tr.startState.doc.length);
  return { changes: set, selection: tr.startState.selection.map(set, 1), scrollIntoView: true };
});

function hexRows(bytes) {
  const rows = [];
  for (let at = 0; at < bytes.length; at += 16) {
    const piece = Array.from(bytes.subarray(at, at + 16));
    const hex = piece.map((b) => b.toString(16).toUpperCase().padStart(2, "0")).join(" ");
    const chars = piece.map((b) => (b >= 32 && b < 127 ? String.fromCharCode(b) : ".")).join("");
    rows.push(`${at.toString(16).toUpperCase().padStart(4, "0")}  ${hex.padEnd(47)}  ${chars}`);
  }
  return rows.join("\n");
}

function plural(n, word) {
  return `${n.toLocaleString("en")} ${word}${n === 1 ? "" : "s"}`;
}

class Playground {
  constructor(core) {
    this.core = core;
    this.result = null;
    this.timer = 0;
    this.name = recall(NAME_KEY) || "program.asm";
    this.screen = new DosScreen($("screen"));
    const saved = recall(STORAGE_KEY);
    this.view = new EditorView({
      parent: $("editor"),
      state: EditorState.create({
        doc: saved ?? SAMPLE,
        extensions: [
          lineNumbers(), highlightActiveLineGutter(), highlightActiveLine(), drawSelection(),
          history(), lintGutter(), briselSyntax(), tabsAsBlanks,
          keymap.of([{ key: "Tab", run: insertBlanks }, ...defaultKeymap, ...historyKeymap]),
          EditorView.updateListener.of((update) => {
            if (update.docChanged) this.schedule();
          }),
        ],
      }),
    });
    this.bindButtons();
    this.showName();
    this.assemble();
    this.view.focus();
  }

  text() {
    return this.view.state.doc.toString();
  }

  schedule() {
    clearTimeout(this.timer);
    $("status").textContent = "Assembling…";
    this.timer = setTimeout(() => this.assemble(), DEBOUNCE_MS);
  }

  // Assembles the editor's text now and shows the outcome; returns the milliseconds it took.
  assemble() {
    clearTimeout(this.timer);
    const text = this.text();
    keep(STORAGE_KEY, text);
    const started = performance.now();
    let result;
    try {
      result = this.core.compile(new TextEncoder().encode(text), SOURCE_UTF8);
    } catch (error) {
      this.result = null;
      $("status").textContent = `The assembler failed: ${error.message}`;
      $("status").className = "status failed";
      for (const id of ["run", "download"]) $(id).disabled = true;
      return NaN;
    }
    const took = performance.now() - started;
    this.result = result;
    this.show(result, took);
    return took;
  }

  show(result, took) {
    const ok = result.code === 0;
    $("status").textContent = ok
      ? `${plural(result.output.length, "byte")} · assembled in ${took.toFixed(1)} ms`
      : `${plural(result.diagnostics.filter((d) => !d.note).length, "error")}`;
    $("status").className = ok ? "status ok" : "status failed";
    $("bytes").textContent = ok ? String(result.output.length) : "–";
    $("hex").textContent = ok ? hexRows(result.output) : "";
    $("listing").textContent = ok ? result.listing : "";
    $("hex").dataset.empty = ok ? "The program has no bytes." : "No bytes while the source has errors.";
    $("listing").dataset.empty = ok ? "" : "No listing while the source has errors.";
    for (const id of ["run", "download"]) $(id).disabled = !ok;
    this.showDiagnostics(result.diagnostics);
  }

  // Errors in the source are underlined at their line (from their column when it is known); all
  // are listed, those in include files with the file's name.
  showDiagnostics(diagnostics) {
    const doc = this.view.state.doc;
    const marks = [];
    const list = $("problems");
    list.replaceChildren();
    for (const d of diagnostics) {
      const item = document.createElement("li");
      const where = document.createElement("span");
      where.className = "where";
      where.textContent = `${d.file ? `${d.file}:` : ""}${d.line > 0 ? `line ${d.line}` : ""}` +
        (d.column > 0 ? `:${d.column}` : "");
      const message = document.createElement("span");
      message.className = "message";
      message.textContent = d.message;
      item.append(where, message);
      list.append(item);
      if (d.file || d.line < 1 || d.line > doc.lines) continue;
      const line = doc.line(d.line);
      const indent = line.text.length - line.text.trimStart().length;
      const from = d.column > 0 ? Math.min(line.from + d.column - 1, line.to) : line.from + indent;
      marks.push({ from, to: Math.max(line.to, from), severity: d.note ? "info" : "error", message: d.message });
      item.tabIndex = 0;
      item.addEventListener("click", () => this.goTo(line.from));
    }
    $("problems-title").textContent = diagnostics.length ? "Problems" : "No problems";
    list.hidden = diagnostics.length === 0;
    this.view.dispatch(setDiagnostics(this.view.state, marks));
  }

  goTo(position) {
    this.view.dispatch({ selection: { anchor: position }, scrollIntoView: true });
    this.view.focus();
  }

  programName() {
    return this.name.replace(/\.[^.]*$/, "") + ".com";
  }

  showName() {
    $("file-name").textContent = this.name;
    $("download").title = `Download ${this.programName()}`;
  }

  bindButtons() {
    $("run").addEventListener("click", () => this.run());
    $("stop").addEventListener("click", () => this.stop());
    $("download").addEventListener("click", () => {
      if (this.result?.code === 0) save(this.result.output, this.programName());
    });
    $("save").addEventListener("click", () => save(encodeSource(this.text()), this.name));
    $("open").addEventListener("click", () => $("file").click());
    $("file").addEventListener("change", async () => {
      const file = $("file").files[0];
      $("file").value = "";
      if (!file) return;
      const text = decodeSource(new Uint8Array(await file.arrayBuffer()));
      this.name = file.name;
      keep(NAME_KEY, this.name);
      this.showName();
      this.view.dispatch({ changes: { from: 0, to: this.view.state.doc.length, insert: text } });
      this.assemble();
    });
    $("sample").addEventListener("click", () => {
      this.view.dispatch({ changes: { from: 0, to: this.view.state.doc.length, insert: SAMPLE } });
      this.assemble();
    });
  }

  async run() {
    if (this.timer) this.assemble();
    if (this.result?.code !== 0) return;
    $("screen-note").hidden = true;
    $("stop").disabled = false;
    $("run").textContent = "Run again";
    $("screen-state").textContent = "Starting DOSBox…";
    try {
      await this.screen.start(this.result.output);
      $("screen-state").textContent = "Running · click the screen to type";
    } catch (error) {
      $("screen-state").textContent = `DOSBox could not start: ${error.message}`;
    }
  }

  async stop() {
    await this.screen.stop();
    $("stop").disabled = true;
    $("run").textContent = "Run";
    $("screen-note").hidden = false;
    $("screen-state").textContent = "Stopped";
  }
}

// Local storage may be full or turned off: the page works on without it.
function recall(key) {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

function keep(key, value) {
  try {
    localStorage.setItem(key, value);
  } catch {
    // nothing kept
  }
}

function save(bytes, name) {
  const url = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

async function start() {
  try {
    const core = wrapCore(await window.createBriselCore());
    window.playground = new Playground(core);
  } catch (error) {
    $("status").textContent = `The assembler could not be loaded: ${error.message}`;
    $("status").className = "status failed";
  }
}

start();
