// Bundles the portal into one folder the server serves under /b2b/:
//   node build.mjs OUTDIR
// index.html, app.js and app.css; fails when the gzipped files pass the size budget.
import * as esbuild from 'esbuild';
import { copyFileSync, mkdirSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

const out = process.argv[2];
if (!out) {
  console.error('usage: node build.mjs OUTDIR');
  process.exit(2);
}
const budget = 150 * 1024;
const here = new URL('.', import.meta.url).pathname;

rmSync(out, { recursive: true, force: true });
mkdirSync(out, { recursive: true });
await esbuild.build({
  absWorkingDir: here,
  entryPoints: { app: 'src/main.tsx' },
  bundle: true,
  minify: true,
  format: 'esm',
  target: ['es2020'],
  outdir: out,
  jsx: 'automatic',
  jsxImportSource: 'preact',
  legalComments: 'none',
  logLevel: 'warning',
});
copyFileSync(join(here, 'src/index.html'), join(out, 'index.html'));
copyFileSync(join(here, 'src/app.css'), join(out, 'app.css'));
// The program's own icons.
const icons = join(here, '../assets/icons');
for (const name of ['logo.svg', ...[0, 1, 2, 3, 4, 5].map((n) => `stock-status-${n}.svg`)])
  copyFileSync(join(icons, name), join(out, name));

let total = 0;
for (const name of readdirSync(out)) {
  const gz = gzipSync(readFileSync(join(out, name)), { level: 9 }).length;
  total += gz;
}
console.log(`portal: ${total} bytes gzipped in ${out}`);
if (total > budget) {
  console.error(`portal: over the budget of ${budget} bytes gzipped`);
  process.exit(1);
}
