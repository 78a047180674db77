// The page on a phone: its touch screen (puppeteer's touch emulation) and the arrow pad, which
// steers as the arrow keys do.
import assert from 'node:assert/strict';
import { afterEach, beforeEach, describe, it } from 'node:test';
import { sprite } from './lib/bmp.js';
import { BrowserName, waitFor } from './lib/browser.js';
import { assertDesignedLayout } from './lib/layout.js';
import { siteAndBrowser } from './lib/suite.js';
import { GamePage, MessageBoxTitle, pictureFiles } from './lib/game-page.js';
import { heldThenLetGo, movingSteps, openSteeringGame, positions,
  waitForStandstill } from './lib/steering.js';

const Phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true,
  hasTouch: true };
const PhoneLandscape = { ...Phone, width: 844, height: 390 };
// The size of a thumb's touch, in CSS pixels (about 9 mm).
const Thumb = 48;

// Firefox's driver emulates no touch screen, and cannot give touches on this desktop build
// (input.performActions with touch fails: NS_ERROR_ILLEGAL_VALUE).
const TouchSkip = BrowserName === 'chromium' ? false
  : 'this browser\'s driver gives no touches here';

describe('the page on a phone', { skip: TouchSkip }, () => {
  const Suite = siteAndBrowser();

  for (const [Orientation, Viewport] of [['portrait', Phone], ['landscape', PhoneLandscape]]) {
    it(`in ${Orientation}, shows the whole framed playfield, readable texts, the pad outside ` +
      'it, and neither scrolls nor zooms', async () => {
      const Game = await GamePage.open(Suite.browser, Suite.url, { viewport: Viewport });
      try {
        await Game.waitForFrames(3, 'the first ticks');
        const Shown = await Game.shownPicture();
        // The page is laid out at the phone's width (the viewport setting), not a desktop's.
        assert.equal(Shown.windowWidth, Viewport.width);
        assert.ok(Shown.left >= 0 && Shown.top >= 0 &&
          Shown.left + Shown.width <= Viewport.width + 0.5 &&
          Shown.top + Shown.height <= Viewport.height + 0.5, JSON.stringify(Shown));
        assert.ok(Math.abs(Shown.width / Shown.height - 801 / 601) < 0.01, 'its proportions');
        assertDesignedLayout(await Game.layout(), Shown);
        const Keys = await Game.padKeys();
        assert.ok(Keys, 'no pad');
        assert.deepEqual(Object.keys(Keys).sort(), ['Down', 'Left', 'Right', 'Up']);
        for (const [Name, Key] of Object.entries(Keys)) {
          assert.ok(Key.width >= Thumb && Key.height >= Thumb, `${Name}: ${JSON.stringify(Key)}`);
          assert.ok(Key.left >= 0 && Key.top >= 0 && Key.left + Key.width <= Viewport.width &&
            Key.top + Key.height <= Viewport.height, `${Name} outside the window`);
          if (Orientation === 'portrait') {
            assert.ok(Key.top >= Shown.top + Shown.height, `${Name} over the playfield`);
          } else {
            assert.ok(Key.left >= Shown.left + Shown.width, `${Name} over the playfield`);
          }
        }
        assert.ok(Keys.Left.x < Keys.Right.x && Keys.Up.y < Keys.Down.y, 'the arrows\' places');
        // Every text whole in its column: nothing cut off or left to scroll to.
        const Cut = await Game.page.evaluate(() => [...document.querySelectorAll('#info p')]
          .filter((text) => !text.hidden && text.getBoundingClientRect().bottom >
            document.getElementById('info').getBoundingClientRect().bottom + 0.5)
          .map((text) => text.id || text.className));
        assert.deepEqual(Cut, [], 'texts cut off');
        // Double taps and a swipe on the pad and on the playfield: no zoom, no scroll.
        for (const [X, Y] of [[Keys.Up.x, Keys.Up.y], [Shown.left + 20, Shown.top + 20]]) {
          await Game.page.touchscreen.tap(X, Y);
          await Game.page.touchscreen.tap(X, Y);
          const Swipe = await Game.page.touchscreen.touchStart(X, Y);
          await Swipe.move(X, Y - 150);
          await Swipe.move(X + 100, Y - 200);
          await Swipe.end();
        }
        await new Promise((resolve) => setTimeout(resolve, 500));
        const After = await Game.shownPicture();
        assert.deepEqual([After.zoom, After.scrollX, After.scrollY, After.scrollsX, After.scrollsY],
          [1, 0, 0, false, false]);
        assert.deepEqual(Game.errors, []);
      } finally {
        await Game.close();
      }
    });
  }

  describe('steering with the pad', () => {
    let game;
    let keys;

    beforeEach(async () => {
      game = await openSteeringGame(Suite.browser, Suite.url, { viewport: Phone });
      keys = await game.padKeys();
    });
    afterEach(async () => {
      await game?.close();
    });

    async function pressed() {
      return game.page.$$eval('#pad button.pressed', (all) => all.map((key) =>
        key.getAttribute('aria-label')));
    }

    it('accelerates exactly 1, 2, ... while right is held, and slows down by 1 once lifted',
      async () => {
        const Finger = await game.page.touchscreen.touchStart(keys.Right.x, keys.Right.y);
        await waitFor(async () => (await positions(game)).at(-1)[0] >= 66, 'x 66 (11 ticks)');
        assert.deepEqual(await pressed(), ['Right']);
        await Finger.end();
        await waitForStandstill(game);
        assert.deepEqual(await pressed(), []);
        const { steps: Steps, moving: Moving } = movingSteps(await positions(game));
        const Top = Math.max(...Moving);
        assert.ok(Top >= 11);
        assert.deepEqual(Moving, heldThenLetGo(Top), `steps per tick: ${Steps}`);
      });

    it('lets go of right and presses up when the finger slides from right onto up', async () => {
      const Finger = await game.page.touchscreen.touchStart(keys.Right.x, keys.Right.y);
      await waitFor(async () => (await positions(game)).at(-1)[0] >= 10, 'x 10 (4 ticks)');
      // Across the pad's middle to up, as a thumb slides.
      await Finger.move((keys.Right.x + keys.Up.x) / 2, (keys.Right.y + keys.Up.y) / 2);
      await Finger.move(keys.Up.x, keys.Up.y);
      // The browser passes a touch's moves on with the next frame, not at once.
      await waitFor(async () => String(await pressed()) === 'Up', 'up pressed');
      const Slid = (await positions(game)).length;
      await waitFor(async () => (await positions(game)).at(-1)[1] < 560 - 20, 'a rise of 20');
      await Finger.end();
      // Up held, right let go: the figure rises, and its horizontal speed neither grows nor
      // decays ("up" leaves it as it was).
      const After = (await positions(game)).slice(Slid + 1);
      const Across = new Set(After.slice(1).map(([x], i) => x - After[i][0]));
      assert.equal(Across.size, 1, `horizontal steps after the slide: ${[...Across]}`);
      assert.ok(After.at(-1)[1] < After[0][1], 'no rise');
      assert.deepEqual(await pressed(), []);
    });

    it('takes two fingers as two held keys: the latest wins, lifting either stops steering',
      async () => {
        const Right = await game.page.touchscreen.touchStart(keys.Right.x, keys.Right.y);
        await waitFor(async () => (await positions(game)).at(-1)[0] >= 21, 'x 21 (6 ticks)');
        const Left = await game.page.touchscreen.touchStart(keys.Left.x, keys.Left.y);
        assert.deepEqual((await pressed()).sort(), ['Left', 'Right']);
        await waitFor(async () => {
          const Seen = await positions(game);
          return Seen.length > 2 && Seen.at(-1)[0] < Seen.at(-2)[0] - 1;
        }, 'a move to the left');
        await Left.end();
        await waitForStandstill(game);
        assert.deepEqual(await pressed(), ['Right']);
        await Right.end();
        // Right's finger still down after left's was lifted: no arrow, as on a keyboard, so the
        // speed decays: steps +1 each tick, then -1 each tick (left), then +1 back to 0.
        const { steps: Steps, moving: Moving } = movingSteps(await positions(game));
        const Changes = [0, ...Moving, 0].slice(1).map((step, i) => step - [0, ...Moving][i]);
        assert.match(Changes.map((change) => (change > 0 ? '+' : '-')).join(''), /^\++-+\++$/,
          `steps per tick: ${Steps}`);
        assert.ok(Changes.every((change) => Math.abs(change) === 1), `steps: ${Steps}`);
        assert.ok(Moving.some((step) => step < 0), 'never moved left');
      });
  });

  // Keys 399 x 150 wide cover the middle of the field's width wherever they fly, but never come
  // below row 550; the figure, 400 x 98 on the floor, has its catch point at (400, 551). Held
  // up, it rises to the top, where its catch point (400, 49) meets every key in turn.
  it('plays to "GRATULUJEM" by touch, a figure held up catching keys within its reach',
    async () => {
      const Game = await GamePage.open(Suite.browser, Suite.url, { viewport: Phone });
      try {
        await Game.waitForFrames(2, 'the default game');
        await Game.choosePictures(pictureFiles({ pozadie: sprite(800, 600, [30, 110, 60]),
          fimbo: sprite(400, 98, [200, 60, 30]), kluc: sprite(399, 150, [250, 210, 0]) }));
        const Keys = await Game.padKeys();
        await new Promise((resolve) => setTimeout(resolve, 1000));
        assert.deepEqual(Game.dialogs, [], 'a key was caught on the floor');
        const Finger = await Game.page.touchscreen.touchStart(Keys.Up.x, Keys.Up.y);
        await waitFor(() => Game.dialogs.length > 0, 'GRATULUJEM', 120000);
        await Finger.end();
        assert.deepEqual(Game.dialogs, [`${MessageBoxTitle}\n\nGRATULUJEM`]);
        assert.equal(await Game.waitForExitCode(), 0);
        assert.deepEqual(Game.errors, []);
      } finally {
        await Game.close();
      }
    });
});
