// Bundles the viewer (src/main.js and three.js) into one minified script,
// keeping the licence notices of what it bundles at its end.
// Usage: node build.mjs OUT.js [VIEWER_DIR]
// VIEWER_DIR (default: the folder above this script) holds src/; packages
// are looked up beside this script too, so that a build tree can hold a copy
// of it with its own node_modules.
import { build } from 'esbuild';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const [outfile, viewerDir = join(here, '..')] = process.argv.slice(2);
await build({
  entryPoints: [join(resolve(viewerDir), 'src', 'main.js')],
  nodePaths: [join(here, 'node_modules')],
  bundle: true,
  minify: true,
  format: 'iife',
  target: 'es2019',
  legalComments: 'eof',
  logLevel: 'warning',
  outfile,
});
