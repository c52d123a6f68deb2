// Puts the playground together in one folder of static files: the page, its script bundled with
// esbuild, the core as WebAssembly and the emulator's files.
//   node build.mjs CORE_DIR SITE_DIR
// CORE_DIR holds brisel-core.js and brisel-core.wasm as the Emscripten build left them.
import { build } from "esbuild";
import { copyFileSync, mkdirSync, rmSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const [coreDir, site] = process.argv.slice(2);
if (!coreDir || !site) {
  console.error("usage: node build.mjs CORE_DIR SITE_DIR");
  process.exit(2);
}

rmSync(site, { recursive: true, force: true });
mkdirSync(join(site, "emulators"), { recursive: true });
await build({
  entryPoints: [join(here, "src/main.js")],
  bundle: true,
  minify: true,
  format: "iife",
  target: "es2020",
  outfile: join(site, "app.js"),
  logLevel: "warning",
});
for (const file of ["index.html", "style.css"]) copyFileSync(join(here, file), join(site, file));
for (const file of ["brisel-core.js", "brisel-core.wasm"])
  copyFileSync(join(coreDir, file), join(site, file));
// The plain DOSBox build is all a .com program needs; the DOSBox-X builds are left out.
const emulators = join(here, "node_modules/js-dos/dist/emulators");
for (const file of ["emulators.js", "wdosbox.js", "wdosbox.wasm"])
  copyFileSync(join(emulators, file), join(site, "emulators", file));
