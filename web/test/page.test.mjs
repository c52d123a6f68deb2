// The playground page in headless Chromium, served by scripts/playground: the sample's bytes, an
// error underlined and listed, the program running in DOSBox, the download, the text kept over a
// reload; and the time the page takes for the 30,000-line benchmark program against the command's
// (reported, not asserted).
//   BRISEL=path/to/brisel [PLAYGROUND_SCREENSHOTS=folder] node --test web/test/page.test.mjs
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";

const root = join(dirname(fileURLToPath(import.meta.url)), "../..");
const brisel = resolve(process.env.BRISEL ?? join(root, "build/cli/brisel"));
const chromium = process.env.CHROMIUM ?? "/usr/bin/chromium";
const shots = process.env.PLAYGROUND_SCREENSHOTS;

// The sample's bytes, instruction by instruction from the encoding tables of the 8086.
const WORD = 0x0100 + 28; // "Hello" follows 28 bytes of code
const SAMPLE_BYTES = [
  0xb4, 0x13, // mov ah,imm8: B0+reg (AH = 4)
  0xb0, 0x01, // mov al,imm8 (AL = 0)
  0xb7, 0x00, // mov bh,imm8 (BH = 7)
  0xb3, 0xe9, // mov bl,imm8 (BL = 3)
  0xb9, 0x05, 0x00, // mov cx,imm16: B8+reg (CX = 1), little-endian
  0xb6, 0x0c, // mov dh,imm8 (DH = 6)
  0xb2, 0x23, // mov dl,imm8 (DL = 2)
  0x0e, // push cs
  0x07, // pop es
  0xbd, WORD & 0xff, WORD >> 8, // mov bp,imm16 (BP = 5)
  0xcd, 0x10, // int imm8
  0x30, 0xe4, // xor r/m8,r8: ModRM 11 100 100 (AH, AH)
  0xcd, 0x16,
  0xcd, 0x20,
  ..."Hello".split("").map((c) => c.charCodeAt(0)),
];

let server;
let browser;
let address;
let profile;
let downloads;

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once("error", reject);
    probe.listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// Starts scripts/playground and waits until it answers.
async function startServer() {
  const port = await freePort();
  server = spawn(join(root, "scripts/playground"), ["--port", String(port)], {
    cwd: root,
    stdio: ["ignore", "pipe", "pipe"],
  });
  let printed = "";
  server.stdout.on("data", (chunk) => { printed += chunk; });
  server.stderr.on("data", () => {});
  const deadline = Date.now() + 120_000;
  for (;;) {
    assert.ok(server.exitCode === null, `scripts/playground ended: ${printed}`);
    assert.ok(Date.now() < deadline, "scripts/playground answers within two minutes");
    const match = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(printed);
    if (match) {
      assert.equal(Number(match[1]), port, "it serves on the port asked for");
      try {
        if ((await fetch(match[0])).ok) return match[0];
      } catch {
        // not listening yet
      }
    }
    await new Promise((r) => setTimeout(r, 200));
  }
}

before(async () => {
  address = await startServer();
  profile = mkdtempSync(join(tmpdir(), "brisel-chromium-"));
  downloads = mkdtempSync(join(tmpdir(), "brisel-downloads-"));
  const args = [
    "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    `--user-data-dir=${profile}`,
  ];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  browser = await puppeteer.launch({ executablePath: chromium, headless: true, args });
});

after(async () => {
  await browser?.close();
  server?.kill();
  for (const folder of [profile, downloads]) if (folder) rmSync(folder, { recursive: true, force: true });
});

// A new page on the playground with an empty local storage; every request it makes is recorded.
async function openPage({ keepStorage = false } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1400, height: 860 });
  const requests = [];
  page.on("request", (r) => requests.push(r.url()));
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.goto(address, { waitUntil: "load" });
  if (!keepStorage) {
    await page.evaluate(() => localStorage.clear());
    await page.reload({ waitUntil: "load" });
  }
  await page.waitForFunction(() => window.playground !== undefined, { timeout: 30_000 });
  return { page, requests, errors };
}

// Requests that would leave the machine (data: and blob: URLs are made in the page).
function elsewhere(requests) {
  return requests.filter((u) => !u.startsWith(address) && !/^(data|blob):/.test(u));
}

async function screenshot(page, name) {
  if (shots) await page.screenshot({ path: join(shots, name) });
}

function hexBytes(text) {
  return text.split("\n").filter(Boolean).flatMap((row) =>
    row.slice(6, 6 + 47).trim().split(/\s+/).map((h) => parseInt(h, 16)));
}

// Replaces line `number` of the editor by typing, as a user would.
async function retypeLine(page, number, text) {
  await page.click(".cm-content");
  await page.keyboard.down("Control");
  await page.keyboard.press("Home");
  await page.keyboard.up("Control");
  for (let i = 1; i < number; ++i) await page.keyboard.press("ArrowDown");
  await page.keyboard.press("Home");
  await page.keyboard.down("Shift");
  await page.keyboard.press("End");
  await page.keyboard.up("Shift");
  await page.keyboard.type(text);
}

test("the sample program gives 33 bytes and their hex", async () => {
  const { page, requests, errors } = await openPage();
  await page.waitForFunction(() => document.getElementById("bytes").textContent !== "–");
  assert.equal(await page.$eval("#bytes", (e) => e.textContent), "33");
  assert.deepEqual(hexBytes(await page.$eval("#hex", (e) => e.textContent)), SAMPLE_BYTES);
  assert.match(await page.$eval("#listing", (e) => e.textContent), /^ {5}2 0100 B413 +mov +ah,\$13$/m);
  await screenshot(page, "playground.png");
  assert.deepEqual(errors, []);
  assert.deepEqual(elsewhere(requests), [], "nothing from elsewhere");
  await page.close();
});

test("an error typed into line 3 is underlined there and listed with its message", async () => {
  const { page } = await openPage();
  await page.waitForFunction(() => document.getElementById("bytes").textContent === "33");
  const line = "mvo     al,$01";
  // The command's word on the same line, for the message.
  const folder = mkdtempSync(join(tmpdir(), "brisel-page-"));
  const lines = readFileSync(join(root, "examples/hello.asm"), "latin1").split(/\r?\n/);
  lines[2] = line;
  writeFileSync(join(folder, "main.asm"), lines.join("\r\n"));
  const command = spawnSync(brisel, ["main.asm"], { cwd: folder, encoding: "utf8" });
  rmSync(folder, { recursive: true, force: true });
  const expected = /^main\.asm:3:(\d+): error: (.*)$/m.exec(command.stderr);
  assert.ok(expected, `the command fails at line 3: ${command.stderr}`);

  await retypeLine(page, 3, line);
  await page.waitForSelector(".cm-lintRange-error", { timeout: 5000 });
  const underlined = await page.evaluate(() => {
    const mark = document.querySelector(".cm-lintRange-error");
    const lineElement = mark.closest(".cm-line");
    return {
      line: [...document.querySelectorAll(".cm-content > .cm-line")].indexOf(lineElement) + 1,
      text: mark.textContent,
      marks: document.querySelectorAll(".cm-lintRange-error").length,
    };
  });
  assert.deepEqual(underlined, { line: 3, text: line, marks: 1 });
  const listed = await page.$$eval("#problems li", (items) => items.map((li) => li.textContent));
  assert.deepEqual(listed, [`line 3:${expected[1]}${expected[2]}`]);
  assert.equal(await page.$eval("#run", (b) => b.disabled), true, "nothing to run");
  await screenshot(page, "playground-error.png");

  // The text survives a reload.
  const { page: again } = await openPage({ keepStorage: true });
  assert.equal(await again.evaluate(() => window.playground.text().split("\n")[2]), line);
  await again.close();
  await page.close();
});

test("Tab and a pasted tab become blanks up to the next stop of eight", async () => {
  const { page } = await openPage();
  await retypeLine(page, 16, "");
  await page.keyboard.press("Tab");
  await page.keyboard.type("ab");
  await page.keyboard.press("Tab");
  await page.keyboard.sendCharacter("x\ty");
  const line = await page.evaluate(() => window.playground.text().split("\n")[15]);
  assert.equal(line, `${" ".repeat(8)}ab${" ".repeat(6)}x${" ".repeat(7)}y`);
  await page.close();
});

// How many pixels of the canvas region (in DOSBox's 640x400 pixels) show `rgb`, from a screenshot.
async function countColour(page, region, rgb) {
  const canvas = await page.$("#screen");
  const box = await canvas.boundingBox();
  const scale = box.width / 640;
  const png = await page.screenshot({
    encoding: "base64",
    clip: {
      x: box.x + region.x * scale, y: box.y + region.y * scale,
      width: region.width * scale, height: region.height * scale,
    },
  });
  return page.evaluate(async (data, [r, g, b]) => {
    const image = new Image();
    image.src = `data:image/png;base64,${data}`;
    await image.decode();
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext("2d");
    context.drawImage(image, 0, 0);
    const pixels = context.getImageData(0, 0, image.width, image.height).data;
    let count = 0;
    for (let i = 0; i < pixels.length; i += 4) {
      const near = Math.abs(pixels[i] - r) + Math.abs(pixels[i + 1] - g) + Math.abs(pixels[i + 2] - b);
      if (near < 60) ++count;
    }
    return count;
  }, png, rgb);
}

// The sample writes "Hello" at row 12, column 35 of the 80x25 text screen (8x16 cells) with the
// attribute E9h: light blue (VGA colour 9, 55 55 FF) on brown (colour 6, AA 55 00), blinking.
const HELLO = { x: 35 * 8, y: 12 * 16, width: 5 * 8, height: 16 };
const LIGHT_BLUE = [0x55, 0x55, 0xff];

async function waitForHello(page) {
  const deadline = Date.now() + 60_000;
  while (Date.now() < deadline) {
    // The text blinks: it shows in one half of each blink period.
    if (await countColour(page, HELLO, LIGHT_BLUE) > 40) return true;
    await new Promise((r) => setTimeout(r, 150));
  }
  return false;
}

test("Run shows Hello in DOSBox; run again, stop; the download is the program", async () => {
  const { page, requests } = await openPage();
  await page.waitForFunction(() => document.getElementById("bytes").textContent === "33");
  assert.equal(await countColour(page, HELLO, LIGHT_BLUE), 0, "nothing shows before Run");
  await page.click("#run");
  assert.ok(await waitForHello(page), "Hello shows on the DOSBox screen");
  await screenshot(page, "playground-run.png");

  await page.click("#run");
  assert.equal(await page.$eval("#run", (b) => b.textContent), "Run again");
  assert.ok(await waitForHello(page), "Hello shows again after Run again");

  await page.click("#stop");
  await new Promise((r) => setTimeout(r, 500));
  assert.equal(await countColour(page, HELLO, LIGHT_BLUE), 0, "the screen is cleared on Stop");
  assert.equal(await page.$eval("#stop", (b) => b.disabled), true);
  assert.deepEqual(elsewhere(requests), [], "DOSBox fetches nothing from elsewhere");

  const cdp = await page.createCDPSession();
  await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
  await page.click("#download");
  const file = join(downloads, "program.com");
  const deadline = Date.now() + 10_000;
  while (!existsSync(file) && Date.now() < deadline) await new Promise((r) => setTimeout(r, 100));
  assert.deepEqual([...readFileSync(file)], SAMPLE_BYTES);
  assert.deepEqual(readdirSync(downloads), ["program.com"]);
  await page.close();
});

// The 30,000-line program of bench/ in the page against the command: the best of five each.
test("timing of the 30,000-line benchmark program (reported)", async (t) => {
  const generated = spawnSync("python3", ["-c",
    "import sys; sys.path.insert(0, 'bench'); import compare_programs as p; " +
    "sys.stdout.write(p.render(p.mixed_program(30000), 'brisel'))"], { cwd: root, encoding: "utf8" });
  assert.equal(generated.status, 0, generated.stderr);
  const folder = mkdtempSync(join(tmpdir(), "brisel-bench-"));
  try {
    writeFileSync(join(folder, "bench.asm"), generated.stdout);
    // The command alone, and with the listing that the page makes on every compile as well.
    const timeCommand = (args) => {
      const times = [];
      for (let i = 0; i < 5; ++i) {
        const started = process.hrtime.bigint();
        const run = spawnSync(brisel, ["bench.asm", "-o", "bench.com", ...args], { cwd: folder });
        times.push(Number(process.hrtime.bigint() - started) / 1e6);
        assert.equal(run.status, 0, run.stderr.toString());
      }
      return times;
    };
    const native = timeCommand([]);
    const listed = timeCommand(["-l", "bench.lst"]);
    const expected = readFileSync(join(folder, "bench.com"));

    const { page } = await openPage();
    await page.evaluate((text) => {
      const view = window.playground.view;
      view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text } });
    }, generated.stdout);
    const timings = await page.evaluate(() => {
      const compile = [];
      const whole = [];
      for (let i = 0; i < 5; ++i) {
        const started = performance.now();
        compile.push(window.playground.assemble());
        whole.push(performance.now() - started);
      }
      return { compile, whole };
    });
    assert.equal(await page.$eval("#bytes", (e) => e.textContent), String(expected.length));
    const best = (list) => Math.min(...list);
    const report = `30,000 lines: command ${best(native).toFixed(1)} ms ` +
      `(${best(listed).toFixed(1)} ms with -l), ` +
      `page ${best(timings.compile).toFixed(1)} ms to assemble ` +
      `(${(best(timings.compile) / best(native)).toFixed(2)}x), ` +
      `${best(timings.whole).toFixed(1)} ms with the hex view and listing shown`;
    t.diagnostic(report);
    console.log(report);
    await page.close();
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
});
