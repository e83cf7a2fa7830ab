// A screenshot of the page's table for a seed, once its deal has settled.
// Usage: node table-shot.mjs URL OUT.png SECONDS
import {createRequire} from 'node:module';

const require = createRequire(import.meta.url);
const {chromium} = require('playwright-core');
const [url, out, seconds] = process.argv.slice(2);
if (!url || !out || !seconds) {
  console.error('usage: node table-shot.mjs URL OUT.png SECONDS');
  process.exit(2);
}
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--enable-unsafe-swiftshader', '--no-sandbox'],
});
try {
  const page = await browser.newPage({viewport: {width: 1280, height: 720}, deviceScaleFactor: 1});
  await page.goto(url);
  await page.waitForFunction(() => window.ginrummyFirstFrameMs !== undefined, null, {timeout: 60000});
  await page.waitForTimeout(Number(seconds) * 1000);
  await page.screenshot({path: out});
} finally {
  await browser.close();
}
