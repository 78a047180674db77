// The arrow keys in the browser, and the player's own pictures through the page's chooser.
import assert from 'node:assert/strict';
import { beforeEach, afterEach, describe, it } from 'node:test';
import { compare, placePattern, startFrame } from './lib/bmp.js';
import { launchBrowser, waitFor } from './lib/browser.js';
import { GamePage, pictureFiles } from './lib/game-page.js';
import { serveSite } from './lib/server.js';
import { siteAndBrowser } from './lib/suite.js';
import { Figure, FloorY, heldThenLetGo, Kluc, movingSteps, openSteeringGame, positions,
  waitForStandstill } from './lib/steering.js';

// Among them the keys whose browser key codes border on the arrows' 37-40 (End 35, Home 36,
// Insert 45, Delete 46), and the number pad's 4, 8 and 5 (Num Lock on), which bear arrows.
const NotArrows = ['KeyA', ' ', 'Escape', 'Enter', 'Digit1', 'F2', 'ShiftLeft', 'End',
  'Home', 'Insert', 'Delete', 'Numpad4', 'Numpad8', 'Numpad5'];

describe('steering with the arrow keys', () => {
  const shared = siteAndBrowser();
  let game;

  // Each test: a new game with a plain background, a small figure and small keys, started
  // through the chooser while the default game runs.
  beforeEach(async () => {
    game = await openSteeringGame(shared.browser, shared.url);
  });
  afterEach(async () => {
    await game?.close();
  });

  it('accelerates exactly 1, 2, ... while right is held, and slows down by 1 once let go',
    async () => {
      await game.page.keyboard.down('ArrowRight');
      await waitFor(async () => (await positions(game)).at(-1)[0] >= 66, 'x 66 (11 ticks)');
      await game.page.keyboard.up('ArrowRight');
      await waitForStandstill(game);
      const Seen = await positions(game);
      assert.ok(Seen.every(([, top]) => top === FloorY), `left the floor: ${Seen}`);
      const { steps: Steps, moving: Moving } = movingSteps(Seen);
      const Top = Math.max(...Moving);
      assert.deepEqual(Moving, heldThenLetGo(Top), `steps per tick: ${Steps}`);
      assert.ok(Top >= 11);
      assert.equal(await game.page.evaluate(() => window.scrollX + window.scrollY), 0,
        'the page scrolled');
    });

  it('does not move for keys that are not arrows', async () => {
    for (const Key of NotArrows) {
      const Before = (await game.frames()).length;
      await game.page.keyboard.down(Key);
      await game.waitForFrames(Before + 2, `two ticks with ${Key} down`);
      await game.page.keyboard.up(Key);
      await game.waitForFrames(Before + 4, `two ticks after ${Key}`);
    }
    const Seen = await positions(game);
    assert.deepEqual([...new Set(Seen.map(String))], [`0,${FloorY}`]);
    assert.equal(await game.page.evaluate(() => document.activeElement.id), 'canvas');
    assert.equal(await game.stateText(), '', 'the game ended');
  });

  it('takes the keys again after a click on the canvas', async () => {
    await game.page.focus('#pictures');
    await game.page.keyboard.down('ArrowRight');
    const Before = (await game.frames()).length;
    await game.waitForFrames(Before + 3, 'three ticks');
    await game.page.keyboard.up('ArrowRight');
    assert.deepEqual([...new Set((await positions(game)).map(String))], [`0,${FloorY}`],
      'keys reached the game while the canvas had no focus');
    await game.page.click('#canvas');
    await game.page.keyboard.down('ArrowRight');
    await waitFor(async () => (await positions(game)).at(-1)[0] > 0, 'a move to the right');
    await game.page.keyboard.up('ArrowRight');
  });
});

describe('own pictures through the chooser', () => {
  it('start a new game that shows them exactly', async () => {
    const Site = await serveSite();
    const Chromium = await launchBrowser();
    try {
      const Game = await GamePage.open(Chromium.browser, Site.url);
      const Pozadie = placePattern(800, 600);
      await Game.waitForFrames(2, 'the default game');
      const Chosen = (await Game.frames()).length;
      await Game.choosePictures(pictureFiles({ pozadie: Pozadie, fimbo: Figure, kluc: Kluc }));
      // The new game's first frame is white again, and its ticks follow.
      await waitFor(async () => {
        const Frames = (await Game.frames()).slice(Chosen);
        const White = Frames.findIndex((frame) => frame.white);
        return White >= 0 && Frames.length >= White + 3;
      }, 'the new game\'s first ticks');
      const Expected = startFrame(Pozadie, Figure);
      const Differences = compare(await Game.canvas(), Expected,
        { left: 0, top: 409, width: 801, height: 192 });
      assert.equal(Differences.count, 0, Differences.firstFew);
      assert.deepEqual(Game.dialogs, []);
      await Game.close();
    } finally {
      await Chromium.close();
      await Site.close();
    }
  });
});
