// Figures of the page in headless chromium: the first frame (from the
// program's start and from the navigation), over several fresh loads, where
// the time of one load goes (the files' fetches and the game's log up to its
// first frame, in ms since the navigation), and the demo's frame rate from the
// game's own --debug statistics.
// Usage: node measure.mjs URL [LOADS] [DEMO_SECONDS]
// WEB_MEASURE_DESKTOP names the desktop game: it is started once before each of
// those loads (scripts/web-measure.sh --desktop-once), and its first frame is
// given beside the page's, as is their ratio.
// WEB_MEASURE_JS_FLAGS passes flags to the browser's JavaScript engine, to see
// how its compiling moves the figures (--no-wasm-lazy-compilation compiles the
// whole .wasm before the program starts instead of each function at its first call).
import {execFileSync} from 'node:child_process';
import {createRequire} from 'node:module';
import {fileURLToPath} from 'node:url';

const require = createRequire(import.meta.url);
const {chromium} = require('playwright-core');
const [url, loadsArg = '5', demoArg = '16'] = process.argv.slice(2);
if (!url) {
  console.error('usage: node measure.mjs URL [LOADS] [DEMO_SECONDS]');
  process.exit(2);
}
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--enable-unsafe-swiftshader', '--no-sandbox'].concat(
      process.env.WEB_MEASURE_JS_FLAGS ? ['--js-flags=' + process.env.WEB_MEASURE_JS_FLAGS] : []),
});
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const desktopScript = fileURLToPath(new URL('../../scripts/web-measure.sh', import.meta.url));
try {
  const fromMain = [], fromNavigation = [], desktop = [];
  for (let i = 0; i < Number(loadsArg); ++i) {
    if (process.env.WEB_MEASURE_DESKTOP) {
      const ms = Number(execFileSync(desktopScript, ['--desktop-once', process.env.WEB_MEASURE_DESKTOP]).toString());
      if (ms > 0) desktop.push(ms);
    }
    const context = await browser.newContext({viewport: {width: 1280, height: 720}});
    const page = await context.newPage();
    await page.goto(url);
    await page.waitForFunction(() => window.ginrummyFirstFrameAt !== undefined, null, {timeout: 60000});
    const [ms, at] = await page.evaluate(() => [window.ginrummyFirstFrameMs, window.ginrummyFirstFrameAt]);
    fromMain.push(ms);
    fromNavigation.push(at);
    await context.close();
  }
  console.log(`first frame after the program's start: median ${median(fromMain).toFixed(0)} ms of ` +
              fromMain.map((v) => v.toFixed(0)).join(', '));
  console.log(`first frame after the navigation:      median ${median(fromNavigation).toFixed(0)} ms of ` +
              fromNavigation.map((v) => v.toFixed(0)).join(', '));
  if (desktop.length === fromMain.length && desktop.length > 0) {
    const ratios = fromMain.map((v, i) => v / desktop[i]);
    console.log(`the desktop game's, started before each: median ${median(desktop).toFixed(0)} ms of ` +
                desktop.map((v) => v.toFixed(0)).join(', '));
    console.log(`page / desktop from the program's start:  median ${median(ratios).toFixed(2)} of ` +
                ratios.map((v) => v.toFixed(2)).join(', '));
  } else if (process.env.WEB_MEASURE_DESKTOP) {
    console.log('the desktop game logged no first frame: no ratio');
  }

  {
    const context = await browser.newContext({viewport: {width: 1280, height: 720}});
    const page = await context.newPage();
    // The game's log reaches the console through Module.printErr (console.warn).
    await page.addInitScript(() => {
      window.ginrummyLog = [];
      const warn = console.warn.bind(console);
      console.warn = (...parts) => {
        window.ginrummyLog.push([performance.now(), parts.join(' ')]);
        warn(...parts);
      };
    });
    await page.goto(url + (url.includes('?') ? '&' : '?') + 'verbose');
    await page.waitForFunction(() => window.ginrummyFirstFrameAt !== undefined, null, {timeout: 60000});
    const {files, log, at} = await page.evaluate(() => ({
      files: performance.getEntriesByType('resource').map((e) => [e.name.replace(/^.*\//, ''), e.startTime, e.responseEnd]),
      log: window.ginrummyLog,
      at: window.ginrummyFirstFrameAt,
    }));
    console.log('one load, in ms since the navigation:');
    for (const [name, start, end] of files)
      console.log(`  ${start.toFixed(0).padStart(5)} - ${end.toFixed(0).padStart(5)}  fetched ${name}`);
    for (const [t, line] of log) if (t <= at) console.log(`  ${t.toFixed(0).padStart(13)}  ${line}`);
    await context.close();
  }

  const context = await browser.newContext({viewport: {width: 1280, height: 720}});
  const page = await context.newPage();
  const stats = [];
  page.on('console', (m) => {
    const line = m.text();
    if (line.includes('frames:')) stats.push(line.replace(/^.*frames:/, 'frames:'));
  });
  await page.goto(url + (url.includes('?') ? '&' : '?') + 'demo=hard&debug');
  await page.waitForTimeout(Number(demoArg) * 1000);
  console.log('the demo (hard against hard), every 5 s:');
  for (const line of stats) console.log('  ' + line);
  await context.close();
} finally {
  await browser.close();
}
