// The page in headless chromium: the first frame comes, PLAY and START open a
// round, a few turns are played by clicks (draw from the stock, discard),
// and after a reload PLAY offers the round to continue; then, as on a phone,
// a tap presses PLAY and the canvas follows a turned viewport.
// Usage: node browser-test.mjs URL PROFILE_DIR [SCREENSHOT.png]
// (playwright-core on NODE_PATH; CHROMIUM names the browser, default /usr/bin/chromium;
// GINRUMMY_WEB_FAILSHOT names a PNG for the page's picture when a check fails)
import {createRequire} from 'node:module';
import {strict as assert} from 'node:assert';

const require = createRequire(import.meta.url);
const {chromium} = require('playwright-core');

const [url, profile, screenshot] = process.argv.slice(2);
// Where to keep the page's picture when a check fails (optional).
const failShot = process.env.GINRUMMY_WEB_FAILSHOT;
if (!url || !profile) {
  console.error('usage: node browser-test.mjs URL PROFILE_DIR [SCREENSHOT.png]');
  process.exit(2);
}

const context = await chromium.launchPersistentContext(profile, {
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  viewport: {width: 1280, height: 720},
  deviceScaleFactor: 1,
  args: ['--enable-unsafe-swiftshader', '--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
});
const page = context.pages()[0] || await context.newPage();
const problems = [];
page.on('pageerror', (e) => problems.push(String(e)));
page.on('console', (m) => {
  if (process.env.GINRUMMY_WEB_VERBOSE) console.log('page:', m.text());
});

async function firstFrame(timeout = 60000) {
  await page.waitForFunction(() => window.ginrummyFirstFrameMs !== undefined, null, {timeout});
  return page.evaluate(() => window.ginrummyFirstFrameMs);
}

// The places of the active objects of this name (buttons only while pressable).
async function find(name) {
  return JSON.parse(await page.evaluate((n) => Module.ccall('ginrummy_find', 'string', ['string'], [n]), name));
}

async function waitFor(what, probe, timeout = 20000) {
  const end = Date.now() + timeout;
  for (;;) {
    const found = await probe();
    if (found) return found;
    if (Date.now() > end) throw new Error('timed out waiting for ' + what);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

async function clickButton(name) {
  const [x, y] = await waitFor(name, async () => (await find(name))[0]);
  await page.mouse.click(x, y);
}

// The player's hand: the cards nearest the bottom of the window.
async function handCards() {
  const cards = await find('Card');
  const bottom = Math.max(...cards.map((p) => p[1]));
  return cards.filter((p) => p[1] > bottom - 40).sort((a, b) => a[0] - b[0]);
}

try {
  await page.goto(url);
  const ms = await firstFrame();
  console.log(`first frame: ${ms.toFixed(1)} ms after start`);
  await clickButton('BtnPlay');
  await clickButton('BtnStart');

  // A few turns by clicks: pass on the first upcard, draw from the stock when
  // it is the player's turn, then discard from the hand (the leftmost card the
  // rules allow). Clicks out of turn are ignored by the game. Should the
  // computer end the round first, its board's CONTINUE deals the next one.
  let discards = 0;
  const deadline = Date.now() + 120000;
  while (discards < 3) {
    if (Date.now() > deadline) throw new Error(`only ${discards} discards made`);
    const next = await find('BtnContinue');
    if (next.length) {
      await page.mouse.click(next[0][0], next[0][1]);
      console.log('the computer ended the round: CONTINUE deals the next one');
      discards = 0;
      await page.waitForTimeout(500);
      continue;
    }
    const hand = await handCards();
    if (hand.length === 11) {
      await page.waitForTimeout(800);  // the drawn card lands in the hand
      let discarded = false;
      for (const [cx, cy] of await handCards()) {
        await page.mouse.click(cx, cy);
        discarded = await waitFor('the discard', async () => (await handCards()).length === 10, 1500)
                        .catch(() => false);
        if (discarded) break;
      }
      assert.ok(discarded, 'no card of the hand could be discarded');
      console.log(`turn ${++discards}: drew and discarded`);
      continue;
    }
    const pass = await find('BtnPlayer1Pass');
    if (pass.length) {
      await page.mouse.click(pass[0][0], pass[0][1]);
      console.log('passed on the upcard');
    } else {
      const stock = await find('Stock');
      if (stock.length) await page.mouse.click(stock[0][0], stock[0][1]);
    }
    await page.waitForTimeout(500);
  }
  // The round reaches IndexedDB before the reload.
  await page.waitForTimeout(500);
  await waitFor('the saved round', () => page.evaluate(() => Module.savesPending === 0));

  await page.reload();
  await firstFrame();
  await clickButton('BtnPlay');
  const offered = await waitFor('the continue button', async () => (await find('BtnContinue')).length > 0, 10000)
                      .catch(() => false);
  assert.ok(offered, 'after the reload PLAY offers no round to continue');
  console.log('after the reload the round is offered for continuing');
  await clickButton('BtnContinue');
  await waitFor('the continued round', async () => (await handCards()).length === 10);
  console.log('the round continues with the hand of ten cards');
  if (screenshot) await page.screenshot({path: screenshot});
  assert.deepEqual(problems, [], 'errors on the page');
} catch (e) {
  // What the page showed and said when the check failed.
  if (failShot) await page.screenshot({path: failShot}).catch(() => {});
  if (problems.length) console.error('errors on the page:\n' + problems.join('\n'));
  throw e;
} finally {
  await context.close();
}

// As on a phone: taps instead of clicks, a pixel ratio of 2, and a turn of the
// screen; the canvas follows the viewport at the device's pixel ratio.
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--enable-unsafe-swiftshader', '--no-sandbox'],
});
try {
  const phone = await browser.newContext({viewport: {width: 800, height: 450}, deviceScaleFactor: 2, hasTouch: true,
                                          isMobile: true});
  const tapPage = await phone.newPage();
  tapPage.on('pageerror', (e) => problems.push(String(e)));
  await tapPage.goto(url);
  await tapPage.waitForFunction(() => window.ginrummyFirstFrameMs !== undefined, null, {timeout: 60000});
  const findOn = async (name) =>
      JSON.parse(await tapPage.evaluate((n) => Module.ccall('ginrummy_find', 'string', ['string'], [n]), name));
  const canvasSize = () => tapPage.evaluate(() => [canvas.width, canvas.height]);
  assert.deepEqual(await canvasSize(), [1600, 900], 'the canvas is not drawn at the pixel ratio');
  const [px, py] = (await findOn('BtnPlay'))[0];
  await tapPage.touchscreen.tap(px, py);
  await waitFor('START after a tap on PLAY', async () => (await findOn('BtnStart')).length > 0, 10000);
  await tapPage.setViewportSize({width: 450, height: 800});
  await waitFor('the canvas to follow the viewport',
                async () => JSON.stringify(await canvasSize()) === JSON.stringify([900, 1600]), 10000);
  console.log('taps work, and the canvas follows the viewport at a pixel ratio of 2');
  assert.deepEqual(problems, [], 'errors on the page');
  console.log('browser test passed');
} finally {
  await browser.close();
}
