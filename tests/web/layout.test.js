// The page in desktop browser windows of several sizes, without touch: no pad, the framed
// playfield at the largest size that fits beside or above the texts, centred, readable texts,
// and the canvas's own pixels still exactly the game's frames.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { describe, it } from 'node:test';
import { BrowserName, waitFor } from './lib/browser.js';
import { siteAndBrowser } from './lib/suite.js';
import { assertDefaultStart, GamePage } from './lib/game-page.js';
import { SiteDirectory } from './lib/server.js';
import { assertDesignedLayout } from './lib/layout.js';

const Windows = [
  { name: 'a laptop\'s', viewport: { width: 1280, height: 800 } },
  { name: 'a full HD', viewport: { width: 1920, height: 1080 } },
  { name: 'a narrow', viewport: { width: 640, height: 900 } },
  { name: 'a small', viewport: { width: 500, height: 300 } },
  { name: 'a square', viewport: { width: 1000, height: 1000 } },
];

describe('the page in a desktop browser window', () => {
  const Suite = siteAndBrowser();

  for (const Window of Windows) {
    it(`of ${Window.name} size shows no pad, the framed playfield as large as it fits, the ` +
      'texts beside or under it, readable, and the frames exact', async () => {
      const Game = await GamePage.open(Suite.browser, Suite.url, { viewport: Window.viewport });
      try {
        await Game.waitForFrames(4, 'the first ticks');
        assert.equal(await Game.padKeys(), null, 'a pad without touch');
        const Shown = await Game.shownPicture();
        assert.ok(Math.abs(Shown.width / Shown.height - 801 / 601) < 0.01, 'its proportions');
        assertDesignedLayout(await Game.layout(), Shown);

        // The canvas's own pixels are the frame, whatever its shown size.
        await assertDefaultStart(Game);
        assert.deepEqual(Game.errors, []);
      } finally {
        await Game.close();
      }
    });
  }

  // Sharp squares only where each canvas pixel is a whole number of screen pixels: the frame
  // made exactly 801 or 1602 CSS pixels wide, and one size between.
  for (const [Width, Whole] of [[801, true], [1602, true], [1000, false]]) {
    it(`draws the canvas ${Whole ? 'sharp' : 'smooth'} at ${Width} pixels wide`, async () => {
      const Game = await GamePage.open(Suite.browser, Suite.url,
        { viewport: { width: 2400, height: 1400 } });
      try {
        await Game.waitForFrames(2, 'the first ticks');
        await Game.page.evaluate((width) => document.getElementById('stage').style
          .setProperty('width', `${width}px`, 'important'), Width);
        await waitFor(async () => Math.abs((await Game.shownPicture()).width - Width) < 0.5,
          'the new size');
        const Sharp = await waitFor(async () => {
          const Found = await Game.page.$eval('#canvas', (canvas) =>
            [canvas.classList.contains('whole'), getComputedStyle(canvas).imageRendering]);
          return Found[0] === Whole ? Found : null;
        }, `the canvas ${Whole ? 'sharp' : 'smooth'}`);
        assert.equal(Sharp[1], Whole ? 'pixelated' : 'auto');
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
