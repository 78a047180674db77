// How a game ends on the page: won ("GRATULUJEM", exit code 0, the last frame left, play
// again), or unable to start because a picture cannot be read (the named error and what to do,
// exit code 1, no frame); and the page opened from the disk, which says how to serve it.
import assert from 'node:assert/strict';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, describe, it } from 'node:test';
import { compare, placePattern, sprite, startFrame } from './lib/bmp.js';
import { launchBrowser, waitFor } from './lib/browser.js';
import { GamePage, MessageBoxTitle, pictureFiles } from './lib/game-page.js';
import { serveSite, SiteDirectory } from './lib/server.js';
import { siteAndBrowser } from './lib/suite.js';

const WholeClientArea = { left: 0, top: 0, width: 801, height: 601 };
// What the page tells a player after an error.
const WhatToDo = 'Choose all six pictures (pozadie.bmp, fimbo.bmp, kluc0.bmp \u2026 kluc3.bmp) ' +
  'below to play with your own, or reload the page to play with the game\'s own.';

describe('the end of a game', () => {
  const shared = siteAndBrowser();

  it('shows "GRATULUJEM" over a frame without keys, ends with exit code 0, and plays again',
    async () => {
      // A figure this big with key frames this big: every key covers the figure's catch point
      // (600, 320) from the start, and all ten are caught in the first tick.
      const Pozadie = placePattern(800, 600);
      const Fimbo = sprite(600, 560, [200, 60, 30]);
      const Game = await GamePage.open(shared.browser, shared.url);
      try {
        await Game.waitForFrames(2, 'the default game');
        await Game.choosePictures(pictureFiles({ pozadie: Pozadie, fimbo: Fimbo,
          kluc: sprite(399, 199, [250, 210, 0]) }));
        await Game.waitForDialog(1);
        assert.deepEqual(Game.dialogs, [`${MessageBoxTitle}\n\nGRATULUJEM`]);
        assert.equal(await Game.waitForExitCode(), 0);
        assert.equal(await Game.stateText(),
          'You caught every key! Play again, or choose pictures of your own below.');

        const [Box] = await Game.boxes();
        const Under = compare(GamePage.boxFrame(Box), startFrame(Pozadie, Fimbo), WholeClientArea);
        assert.equal(Under.count, 0, `the frame under the box: ${Under.firstFew}`);
        assert.equal((await Game.frames()).length, Box.frames, 'a frame after the box');
        // The last frame stays beneath the page's message.
        const Left = compare(await Game.canvas(), startFrame(Pozadie, Fimbo), WholeClientArea);
        assert.equal(Left.count, 0, `the canvas after the game: ${Left.firstFew}`);

        // Play again: a fresh start with the same pictures, to the same end.
        assert.equal(await Game.page.$eval('#again', (button) => button.hidden), false);
        await Game.page.click('#again');
        await Game.waitForDialog(2);
        assert.equal(Game.dialogs[1], `${MessageBoxTitle}\n\nGRATULUJEM`);
        assert.equal(await Game.waitForExitCode(), 0);
        assert.deepEqual(Game.errors, []);
      } finally {
        await Game.close();
      }
    });
});

// The page's site with one picture missing or not a picture, and the same through the chooser.
const Unreadable = [
  { name: 'a missing picture', site: { without: ['kluc2.bmp'] },
    message: 'Unable to open file "kluc2.bmp"' },
  { name: 'a file that is not a picture',
    site: { replace: { 'pozadie.bmp': Buffer.from('not a picture\n') } },
    message: 'Wrong image format: "pozadie.bmp"' },
  { name: 'a missing figure', site: { without: ['fimbo.bmp'] },
    message: 'Unable to open file "fimbo.bmp"' },
];

describe('a picture that cannot be read', () => {
  let chromium;

  before(async () => {
    chromium = await launchBrowser();
  });
  after(async () => {
    await chromium?.close();
  });

  for (const Case of Unreadable) {
    it(`names the file and ends with exit code 1, without a frame: ${Case.name}`, async () => {
      const Site = await serveSite(Case.site);
      const Game = await GamePage.open(chromium.browser, Site.url);
      try {
        assert.equal(await Game.waitForExitCode(), 1);
        assert.deepEqual(Game.dialogs, [`${MessageBoxTitle}\n\n${Case.message}`]);
        assert.equal(await Game.stateText(), `${Case.message}. ${WhatToDo}`);
        assert.deepEqual(await Game.frames(), [], 'a frame was put on the canvas');
        const Shown = await Game.canvas();
        assert.ok(Shown.pixels.every((value) => value === 255), 'the canvas is not white');
      } finally {
        await Game.close();
        await Site.close();
      }
    });
  }

  // RLE8 of 2.05 MB under a 16384 x 16384 header: 1 GiB a frame, were it believed.
  it('refuses a picture bomb among the chosen ones, naming it, and the page lives on',
    async () => {
      const Site = await serveSite();
      const Game = await GamePage.open(chromium.browser, Site.url);
      try {
        await Game.waitForFrames(2, 'the default game');
        const Good = pictureFiles({ pozadie: placePattern(800, 600),
          fimbo: sprite(40, 40, [200, 60, 30]), kluc: sprite(12, 8, [250, 210, 0]) });
        const Bomb = Buffer.alloc(14 + 40 + 1024 + 2150000);
        Bomb.write('BM', 0, 'latin1');
        Bomb.writeUInt32LE(14 + 40 + 1024, 10);
        Bomb.writeUInt32LE(40, 14);
        Bomb.writeInt32LE(16384, 18);
        Bomb.writeInt32LE(16384, 22);
        Bomb.writeUInt16LE(1, 26);
        Bomb.writeUInt16LE(8, 28);
        Bomb.writeUInt32LE(1, 30);  // RLE8
        Bomb[14 + 40 + 1024 + 1] = 1;  // end of picture
        await Game.choosePictures({ ...Good, 'kluc0.bmp': Bomb });
        assert.equal(await Game.waitForExitCode(), 1);
        assert.deepEqual(Game.dialogs, [`${MessageBoxTitle}\n\nWrong image format: "kluc0.bmp"`]);
        // The page still plays: the good pictures chosen again start a game that draws.
        const Before = (await Game.frames()).length;
        await Game.choosePictures(Good);
        await Game.waitForFrames(Before + 3, 'frames of the next game');
      } finally {
        await Game.close();
        await Site.close();
      }
    });

  it('names the file missing among the chosen ones, and no frame of that game is shown',
    async () => {
      const Site = await serveSite();
      const Game = await GamePage.open(chromium.browser, Site.url);
      try {
        await Game.waitForFrames(2, 'the default game');
        const Files = pictureFiles({ pozadie: placePattern(800, 600),
          fimbo: sprite(40, 40, [200, 60, 30]), kluc: sprite(12, 8, [250, 210, 0]) });
        delete Files['kluc2.bmp'];
        const Before = (await Game.frames()).length;
        await Game.choosePictures(Files);
        assert.equal(await Game.waitForExitCode(), 1);
        assert.deepEqual(Game.dialogs, [`${MessageBoxTitle}\n\nUnable to open file "kluc2.bmp"`]);
        // A game's window shows white first; the default game's last ticks are all that came.
        const Frames = (await Game.frames()).slice(Before);
        assert.ok(Frames.every((frame) => !frame.white), 'the failed game showed its window');
        await waitFor(async () => (await Game.stateText()) ===
          `Unable to open file "kluc2.bmp". ${WhatToDo}`, 'the page to say why');
      } finally {
        await Game.close();
        await Site.close();
      }
    });
});

describe('the page opened from the disk', () => {
  let chromium;

  before(async () => {
    chromium = await launchBrowser();
  });
  after(async () => {
    await chromium?.close();
  });

  it('says that it must be served by a web server, and how, and starts no game', async () => {
    const Game = await GamePage.open(chromium.browser,
      pathToFileURL(path.join(SiteDirectory, 'index.html')).href);
    try {
      await waitFor(async () => (await Game.stateText()) !== '', 'the page to say why');
      assert.equal(await Game.stateText(), 'This page must be served by a web server: browsers ' +
        'load no game from a file opened from the disk. In this folder, run  python3 -m ' +
        'http.server  and open http://localhost:8000/ in the browser.');
      assert.equal(await Game.page.$eval('#state', (state) => state.dataset.exitCode ?? null),
        null);
      assert.deepEqual(Game.dialogs, []);
      assert.deepEqual(await Game.frames(), []);
    } finally {
      await Game.close();
    }
  });
});
