// The page in desktop browser windows of several sizes, without touch: no pad, the canvas shown
// at the largest size that fits beside the texts, centred, and its own pixels still exactly the
// game's frames.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { describe, it } from 'node:test';
import { compare, decode24, startFrame } from './lib/bmp.js';
import { BrowserName, waitFor } from './lib/browser.js';
import { siteAndBrowser } from './lib/suite.js';
import { GamePage } from './lib/game-page.js';
import { SiteDirectory } from './lib/server.js';

// Keys keep their top edge within 0 ... 400 at the end of every tick.
const KeysLowestTop = 400;

async function defaultPicture(name) {
  return decode24(await readFile(path.join(SiteDirectory, name)));
}

// whole: each canvas pixel is a whole number of screen pixels (there: twice as wide and high).
const Windows = [
  { name: 'a laptop\'s', viewport: { width: 1280, height: 800 }, whole: false },
  { name: 'a full HD', viewport: { width: 1920, height: 1080 }, whole: false },
  { name: 'a narrow', viewport: { width: 640, height: 900 }, whole: false },
  { name: 'a small', viewport: { width: 500, height: 300 }, whole: false },
  { name: 'a tall one exactly twice as wide as the canvas', viewport: { width: 1602,
    height: 1400 }, whole: true },
];

describe('the page in a desktop browser window', () => {
  const Suite = siteAndBrowser();

  for (const Window of Windows) {
    it(`of ${Window.name} size shows no pad and the canvas scaled to fit, centred, exact`,
      async () => {
        const Game = await GamePage.open(Suite.browser, Suite.url, { viewport: Window.viewport });
        try {
          await Game.waitForFrames(4, 'the first ticks');
          assert.equal(await Game.padKeys(), null, 'a pad without touch');
          const Shown = await Game.shownPicture();
          const Below = await Game.page.$eval('#how', (how) =>
            how.getBoundingClientRect().top - parseFloat(getComputedStyle(how).marginTop));
          // The largest size that keeps the proportions: as wide as the window, or as high as
          // the room above the texts.
          const Largest = Math.min(Shown.windowWidth, Below * 801 / 601);
          assert.ok(Math.abs(Shown.width - Largest) < 1, `${Shown.width} wide, ${Largest} fits`);
          assert.ok(Math.abs(Shown.width / Shown.height - 801 / 601) < 0.01, 'its proportions');
          const Sides = [Shown.left, Shown.windowWidth - Shown.left - Shown.width];
          assert.ok(Math.abs(Sides[0] - Sides[1]) < 1 && Sides[0] >= -0.5, `not centred: ${Sides}`);
          assert.ok(Shown.top >= 0 && Shown.top + Shown.height <= Below + 0.5, 'over the texts');
          assert.deepEqual([Shown.scrollsX, Shown.scrollsY], [false, false]);
          const Sharp = await Game.page.$eval('#canvas', (canvas) => [
            canvas.classList.contains('whole'), getComputedStyle(canvas).imageRendering]);
          assert.equal(Sharp[0], Window.whole, `image-rendering ${Sharp[1]}`);

          // The canvas's own pixels are the frame, whatever its shown size.
          const Expected = startFrame(await defaultPicture('pozadie.bmp'),
            await defaultPicture('fimbo.bmp'));
          const KeysReach = KeysLowestTop + (await defaultPicture('kluc1.bmp')).height + 1;
          const Differences = compare(await Game.canvas(), Expected,
            { left: 0, top: KeysReach, width: 801, height: 601 - KeysReach });
          assert.equal(Differences.count, 0, Differences.firstFew);
          assert.deepEqual(Game.errors, []);
        } finally {
          await Game.close();
        }
      });
  }

  // A laptop with a touch screen whose browser says its pointer is fine (a mouse's).
  it('shows the pad from the first touch on, beside the playfield', {
    skip: BrowserName === 'chromium' ? false : 'this browser\'s driver gives no touches here',
  }, async () => {
    const Game = await GamePage.open(Suite.browser, Suite.url,
      { viewport: { width: 1280, height: 800 } });
    try {
      await Game.waitForFrames(3, 'the first ticks');
      assert.equal(await Game.padKeys(), null, 'a pad before any touch');
      const Before = await Game.shownPicture();
      await Game.page.touchscreen.tap(Before.left + 5, Before.top + 5);
      const Keys = await waitFor(() => Game.padKeys(), 'the pad after the first touch');
      const Shown = await Game.shownPicture();
      for (const [Name, Key] of Object.entries(Keys)) {
        assert.ok(Key.left >= Shown.left + Shown.width, `${Name} over the playfield`);
      }
      assert.ok(Shown.width < Before.width, 'the playfield did not make room');
    } finally {
      await Game.close();
    }
  });
});
