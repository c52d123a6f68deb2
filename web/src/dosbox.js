// Runs a .com program in DOSBox (the WebAssembly build that js-dos ships, served with the page)
// and shows its screen on a canvas. Nothing is fetched from elsewhere: the emulator's files are
// read from emulators/ beside the page.

const PROGRAM = "PROGRAM.COM";
const CONFIG = {
  dosboxConf: [
    "[sdl]",
    "autolock=false",
    "[cpu]",
    "cycles=auto",
    "[autoexec]",
    "@echo off",
    "mount c . >NUL",
    "c:",
    "cls",
    PROGRAM,
  ].join("\n"),
  jsdosConf: { version: "8" },
};

// Browser key names to the emulator's key codes (GLFW's numbering).
const SPECIAL_KEYS = {
  Enter: 257, Escape: 256, Backspace: 259, Tab: 258, Space: 32,
  ArrowRight: 262, ArrowLeft: 263, ArrowDown: 264, ArrowUp: 265,
  ShiftLeft: 340, ShiftRight: 344, ControlLeft: 341, ControlRight: 345, AltLeft: 342,
  Minus: 45, Equal: 61, Comma: 44, Period: 46, Slash: 47, Semicolon: 59, Quote: 39,
  BracketLeft: 91, BracketRight: 93, Backslash: 92, Backquote: 96,
};

function keyCode(event) {
  if (event.code in SPECIAL_KEYS) return SPECIAL_KEYS[event.code];
  const letter = /^Key([A-Z])$/.exec(event.code);
  if (letter) return letter[1].charCodeAt(0);
  const digit = /^Digit([0-9])$/.exec(event.code);
  if (digit) return digit[1].charCodeAt(0);
  const fkey = /^F([0-9]{1,2})$/.exec(event.code);
  if (fkey) return 289 + Number(fkey[1]);
  return null;
}

let scriptLoaded = null;

function loadEmulators() {
  scriptLoaded ??= new Promise((resolve, reject) => {
    const script = document.createElement("script");
    script.src = "emulators/emulators.js";
    script.onload = () => {
      window.emulators.pathPrefix = "emulators/";
      resolve(window.emulators);
    };
    script.onerror = () => reject(new Error("the emulator could not be loaded"));
    document.head.append(script);
  });
  return scriptLoaded;
}

export class DosScreen {
  constructor(canvas) {
    this.canvas = canvas;
    this.context = canvas.getContext("2d");
    this.ci = null;
    this.run = 0; // counts runs, so that a stopped run's late frames are dropped
    canvas.addEventListener("keydown", (e) => this.key(e, true));
    canvas.addEventListener("keyup", (e) => this.key(e, false));
  }

  get running() {
    return this.ci !== null;
  }

  key(event, pressed) {
    const code = keyCode(event);
    if (this.ci === null || code === null) return;
    event.preventDefault();
    this.ci.sendKeyEvent(code, pressed);
  }

  async start(program) {
    await this.stop();
    const run = ++this.run;
    const emulators = await loadEmulators();
    const ci = await emulators.dosboxWorker([
      CONFIG,
      // The emulator takes the buffer over (it is sent to its worker): it gets a copy.
      { path: PROGRAM, contents: program.slice() },
    ]);
    if (run !== this.run) {
      ci.exit();
      return;
    }
    this.ci = ci;
    ci.events().onFrameSize((width, height) => {
      this.canvas.width = width;
      this.canvas.height = height;
    });
    ci.events().onFrame((rgb, rgba) => {
      if (run === this.run) this.draw(ci, rgb, rgba);
    });
    this.canvas.focus();
  }

  draw(ci, rgb, rgba) {
    const width = ci.width();
    const height = ci.height();
    if (width === 0 || height === 0) return;
    if (this.canvas.width !== width || this.canvas.height !== height) {
      this.canvas.width = width;
      this.canvas.height = height;
    }
    const image = this.context.createImageData(width, height);
    if (rgba) {
      image.data.set(rgba.subarray(0, width * height * 4));
    } else {
      for (let i = 0, j = 0; i < width * height; ++i) {
        image.data[j++] = rgb[3 * i];
        image.data[j++] = rgb[3 * i + 1];
        image.data[j++] = rgb[3 * i + 2];
        image.data[j++] = 255;
      }
    }
    this.context.putImageData(image, 0, 0);
  }

  async stop() {
    ++this.run;
    const ci = this.ci;
    this.ci = null;
    this.context.clearRect(0, 0, this.canvas.width, this.canvas.height);
    if (ci) await ci.exit().catch(() => {});
  }
}
