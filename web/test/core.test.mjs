// The core built to WebAssembly gives what the native brisel command gives on the same source:
// exit status and result code, the failing file, line and message, the output bytes and the
// listing, for every input of the compile fuzz corpus and the examples.
//   BRISEL=path/to/brisel BRISEL_CORE_DIR=build-web/web node --test web/test/
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { wrapCore, SOURCE_1251, SOURCE_UTF8 } from "../src/core.js";

const root = join(dirname(fileURLToPath(import.meta.url)), "../..");
const brisel = resolve(process.env.BRISEL ?? join(root, "build/cli/brisel"));
const coreDir = resolve(process.env.BRISEL_CORE_DIR ?? join(root, "build-web/web"));

// A fresh instance; Node's loader would try fetch on a file path, so it is handed the bytes.
async function loadCore() {
  const create = createRequire(import.meta.url)(join(coreDir, "brisel-core.js"));
  const instance = await create({
    wasmBinary: readFileSync(join(coreDir, "brisel-core.wasm")),
    print: () => {},
    printErr: () => {},
  });
  return { instance, core: wrapCore(instance) };
}

// Corpus inputs as the compile fuzzer reads them: MAIN %%\n a.inc %%\n b.inc %%\n sub/c.inc.
const SEPARATOR = "%%\n";
const INCLUDE_NAMES = ["a.inc", "b.inc", "sub/c.inc"];

function splitInput(bytes) {
  const pieces = [];
  let start = 0;
  while (pieces.length < INCLUDE_NAMES.length) {
    const end = bytes.indexOf(SEPARATOR, start);
    if (end < 0) break;
    pieces.push(bytes.subarray(start, end));
    start = end + SEPARATOR.length;
  }
  pieces.push(bytes.subarray(start));
  return { main: pieces[0], includes: pieces.slice(1) };
}

// The fuzzer leaves out inputs that name files under /proc and /sys, which differ by machine.
function namesSystemFiles(main) {
  const text = main.toString("latin1");
  return ["/proc", "\\proc", "/sys", "\\sys"].some((root) => text.includes(root));
}

function cases() {
  const list = [];
  for (const folder of ["tests/fuzz/corpus/fuzz_compile", "tests/fuzz/regressions/fuzz_compile"]) {
    for (const name of readdirSync(join(root, folder)).sort()) {
      const { main, includes } = splitInput(readFileSync(join(root, folder, name)));
      if (!namesSystemFiles(main)) list.push({ name: `${folder}/${name}`, main, includes });
    }
  }
  for (const name of readdirSync(join(root, "examples")).sort()) {
    if (name.endsWith(".asm"))
      list.push({ name: `examples/${name}`, main: readFileSync(join(root, "examples", name)), includes: [] });
  }
  return list;
}

// The command on main.asm in `folder` (the current directory, with the include files in it).
function runCommand(folder) {
  const run = spawnSync(brisel, ["main.asm", "-o", "out.com", "-l", "out.lst"], { cwd: folder });
  const outcome = { status: run.status, stderr: run.stderr.toString() };
  if (run.status === 0) {
    outcome.output = readFileSync(join(folder, "out.com"));
    outcome.listing = readFileSync(join(folder, "out.lst"), "utf8");
  } else {
    // PATH:LINE:COLUMN: error: MESSAGE lines, each followed by its PATH:LINE:COLUMN: note: lines.
    outcome.errors = [...outcome.stderr.matchAll(/^(.*?):(\d+):(\d+): (error|note): (.*)$/gm)].map(
      ([, file, line, column, kind, message]) => ({
        line: Number(line),
        column: Number(column),
        file: file === "main.asm" ? "" : file,
        message,
        note: kind === "note",
      }));
    assert.ok(outcome.errors.some((e) => !e.note), `the command reports an error: ${outcome.stderr}`);
  }
  return outcome;
}

// Writes the include files at the same path in the core's file system, which is then its current
// directory, so that the paths it reports are the ones the command reports.
function placeIncludes(instance, folder, includes) {
  instance.FS.mkdirTree(join(folder, "sub"));
  for (const [i, bytes] of includes.entries())
    instance.FS.writeFile(join(folder, INCLUDE_NAMES[i]), bytes);
  instance.FS.chdir(folder);
}

function removeIncludes(instance, folder) {
  instance.FS.chdir("/");
  for (const name of [...INCLUDE_NAMES].reverse()) {
    if (instance.FS.analyzePath(join(folder, name)).exists) instance.FS.unlink(join(folder, name));
  }
  instance.FS.rmdir(join(folder, "sub"));
}

function assertSameResult(result, command, name) {
  if (command.status === 0) {
    assert.equal(result.code, 0, `${name}: the command succeeded`);
    assert.deepEqual(Buffer.from(result.output), command.output, `${name}: output bytes`);
    assert.equal(result.listing, command.listing, `${name}: listing`);
    assert.deepEqual(result.diagnostics, [], `${name}: no diagnostics`);
  } else {
    assert.equal(command.status, 1, `${name}: the command fails with status 1`);
    assert.notEqual(result.code, 0, `${name}: the compile fails`);
    assert.equal(result.output.length, 0, `${name}: no output`);
    assert.deepEqual(
      result.diagnostics.map(({ line, column, file, message, note }) => ({ line, column, file, message, note })),
      command.errors,
      `${name}: diagnostics`,
    );
    // The result's own error is one of them; where its code is the flags of an earlier statement
    // (an org, rb or missing label ended the compile), that error and one at its line are.
    const errors = result.diagnostics.filter((d) => !d.note);
    const atLine = errors.filter((d) => d.line === result.line);
    assert.ok(
      atLine.some((d) => d.code === result.code) ||
        (atLine.length > 0 && errors.some((d) => d.code === result.code)),
      `${name}: the result's error is listed`,
    );
  }
}

test("the WebAssembly core compiles the corpus as the command does", async (t) => {
  assert.ok(existsSync(brisel), `the command is built at ${brisel}`);
  const { instance, core } = await loadCore();
  const all = cases();
  assert.ok(all.length > 20, "the corpus is there");
  let failures = 0;
  for (const c of all) {
    const folder = mkdtempSync(join(tmpdir(), "brisel-web-"));
    try {
      mkdirSync(join(folder, "sub"));
      writeFileSync(join(folder, "main.asm"), c.main);
      for (const [i, bytes] of c.includes.entries()) writeFileSync(join(folder, INCLUDE_NAMES[i]), bytes);
      const command = runCommand(folder);
      if (command.status !== 0) ++failures;
      placeIncludes(instance, folder, c.includes);
      try {
        assertSameResult(core.compile(c.main, SOURCE_1251), command, c.name);
      } finally {
        removeIncludes(instance, folder);
      }
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  }
  // Both kinds of outcome are compared, not only one.
  assert.ok(failures > 0 && failures < all.length, "the corpus has compiles that fail and that succeed");
  t.diagnostic(`${all.length} inputs compared, ${failures} of them failing compiles`);
});

test("UTF-8 text gives what the same text in Windows-1251 gives", async () => {
  const { core } = await loadCore();
  const encoder = new TextEncoder();
  // [UTF-8 text, the same text's Windows-1251 bytes]
  const table = [
    ['org $0100\ndb "Привет"\n', Buffer.from('org $0100\r\ndb "\xCF\xF0\xE8\xE2\xE5\xF2"\r\n', "latin1")],
    ["nop\rnop\r\nnop", Buffer.from("nop\r\nnop\r\nnop\r\n", "latin1")],
    ["\uFEFFmov al,'Ж'\n", Buffer.from("mov al,'\xC6'\n", "latin1")],
    ["nop\nfoo ax\n", Buffer.from("nop\nfoo ax\n", "latin1")],
    ["", Buffer.alloc(0)],
  ];
  for (const [text, bytes] of table) {
    const utf8 = core.compile(encoder.encode(text), SOURCE_UTF8);
    const cp1251 = core.compile(bytes, SOURCE_1251);
    assert.deepEqual(utf8, cp1251, JSON.stringify(text));
  }
  const cyrillic = core.compile(encoder.encode(table[0][0]), SOURCE_UTF8);
  assert.deepEqual([...cyrillic.output], [0xcf, 0xf0, 0xe8, 0xe2, 0xe5, 0xf2], "db bytes in the code page");
});

test("an unknown encoding gives no result", async () => {
  const { instance } = await loadCore();
  const source = instance._malloc(1);
  assert.equal(instance._brisel_compile(source, 0, 7), 0);
  instance._free(source);
});
