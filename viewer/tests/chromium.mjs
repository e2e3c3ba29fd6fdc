// The browser of the tests: Debian's chromium from PATH, never a download.
import { accessSync, constants } from 'node:fs';
import { delimiter, join } from 'node:path';

export function findChromium() {
  for (const name of ['chromium', 'chromium-browser']) {
    for (const directory of (process.env.PATH || '').split(delimiter)) {
      const candidate = join(directory, name);
      try {
        accessSync(candidate, constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  throw new Error('chromium not found on PATH; scripts/install-viewer-deps.sh installs it');
}

// Headless, quiet, no network services of its own; WebGL through SwiftShader.
export function chromiumFlags() {
  return ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
}
