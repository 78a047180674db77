// The arrow keys in the browser, and the player's own pictures through the page's chooser.
import assert from 'node:assert/strict';
import { after, before, beforeEach, afterEach, describe, it } from 'node:test';
import { compare, picture, placePattern, sprite, startFrame } from './lib/bmp.js';
import { launchChromium, waitFor } from './lib/browser.js';
import { GamePage, pictureFiles } from './lib/game-page.js';
import { serveSite } from './lib/server.js';

const FigureColour = [200, 60, 30];
const FigureSize = 40;
const FloorY = 600 - FigureSize;
// Small keys fly no lower than row 400 + 8, far above the figure, which stays on the floor here.
const Kluc = sprite(12, 8, [250, 210, 0]);
const Figure = sprite(FigureSize, FigureSize, FigureColour);
// Among them the keys whose browser key codes border on the arrows' 37-40 (End 35, Home 36,
// Insert 45, Delete 46), and the number pad's 4, 8 and 5 (Num Lock on), which bear arrows.
const NotArrows = ['KeyA', 'Space', 'Escape', 'Enter', 'Digit1', 'F2', 'ShiftLeft', 'End',
  'Home', 'Insert', 'Delete', 'Numpad4', 'Numpad8', 'Numpad5'];

describe('steering with the arrow keys', () => {
  let chromium;
  let site;
  let game;

  before(async () => {
    site = await serveSite();
    chromium = await launchChromium();
  });
  after(async () => {
    await chromium?.close();
    await site?.close();
  });

  // Each test: a new game with a plain background, a small figure and small keys, started
  // through the chooser while the default game runs.
  beforeEach(async () => {
    game = await GamePage.open(chromium.browser, site.url, { track: FigureColour });
    await game.waitForFrames(2, 'the default game');
    await game.choosePictures(pictureFiles({ pozadie: picture(800, 600, [40, 90, 160]),
      fimbo: Figure, kluc: Kluc }));
    await waitFor(async () => (await game.frames()).some((frame) => frame.figure !== null),
      'a frame of the game with the chosen pictures');
  });
  afterEach(async () => {
    await game?.close();
  });

  // The figure's left edge in every frame since the chosen pictures' game began.
  async function positions() {
    return (await game.frames()).filter((frame) => frame.figure !== null)
      .map((frame) => [frame.figure.left, frame.figure.top]);
  }

  it('accelerates exactly 1, 2, ... while right is held, and slows down by 1 once let go',
    async () => {
      await game.page.keyboard.down('ArrowRight');
      await waitFor(async () => (await positions()).at(-1)[0] >= 66, 'x 66 (11 ticks)');
      await game.page.keyboard.up('ArrowRight');
      await waitFor(async () => {
        const Seen = await positions();
        return Seen.length > 3 && Seen.at(-1)[0] === Seen.at(-3)[0];
      }, 'the figure standing still');
      const Seen = await positions();
      assert.ok(Seen.every(([, top]) => top === FloorY), `left the floor: ${Seen}`);
      const Steps = Seen.slice(1).map(([x], i) => x - Seen[i][0]);
      const Moving = Steps.slice(Steps.findIndex((step) => step !== 0),
        Steps.findLastIndex((step) => step !== 0) + 1);
      const Top = Math.max(...Moving);
      const Expected = [...Array(Top).keys()].map((i) => i + 1)
        .concat([...Array(Top - 1).keys()].map((i) => Top - 1 - i));
      assert.deepEqual(Moving, Expected, `steps per tick: ${Steps}`);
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
    const Seen = await positions();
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
    assert.deepEqual([...new Set((await positions()).map(String))], [`0,${FloorY}`],
      'keys reached the game while the canvas had no focus');
    await game.page.click('#canvas');
    await game.page.keyboard.down('ArrowRight');
    await waitFor(async () => (await positions()).at(-1)[0] > 0, 'a move to the right');
    await game.page.keyboard.up('ArrowRight');
  });
});

describe('own pictures through the chooser', () => {
  it('start a new game that shows them exactly', async () => {
    const Site = await serveSite();
    const Chromium = await launchChromium();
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
