// How a game ends on the page: won ("GRATULUJEM", exit code 0, the last frame left, play
// again), or unable to start because a picture cannot be read (the named error and what to do,
// exit code 1, no frame); and the page opened from the disk, which says how to serve it.
import assert from 'node:assert/strict';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, describe, it } from 'node:test';
import { readFile } from 'node:fs/promises';
import { compare, decode24, placePattern, sprite, startFrame } from './lib/bmp.js';
import { launchBrowser, waitFor } from './lib/browser.js';
import { GamePage, MessageBoxTitle, pictureFiles, wonAtFirstTick } from './lib/game-page.js';
import { readSiteFile, serveSite, SiteDirectory } from './lib/server.js';
import { siteAndBrowser } from './lib/suite.js';

const WholeClientArea = { left: 0, top: 0, width: 801, height: 601 };
// What the page tells a player after an error, and the buttons it shows with it.
const WhatToDo = 'Choose all six pictures (pozadie.bmp, fimbo.bmp, kluc0.bmp \u2026 kluc3.bmp) ' +
  'to play with your own, or play with the game\'s own.';
const AfterError = ['Play with the game\'s own pictures', 'Choose your pictures'];
const AfterGame = ['Play again', 'Choose your pictures'];
// The least size of a message's text, in CSS pixels.
const Readable = 16;

// The page's message over the playfield, large, with these buttons.
async function assertMessageOver(game, text, buttons) {
  const Shown = await game.shownMessage();
  assert.equal(Shown.text, text);
  assert.ok(Shown.over, 'the message does not cover the playfield');
  assert.ok(Shown.inside, 'the message reaches outside the window');
  assert.ok(Shown.fontSize >= Readable, `its text is ${Shown.fontSize} px`);
  assert.deepEqual(Shown.buttons, buttons);
}

describe('the end of a game', () => {
  const shared = siteAndBrowser();

  it('shows "GRATULUJEM" over a frame without keys, ends with exit code 0, and plays again',
    async () => {
      // All ten keys are caught in the first tick.
      const { pozadie: Pozadie, fimbo: Fimbo, files: Won } = wonAtFirstTick();
      const Game = await GamePage.open(shared.browser, shared.url);
      try {
        await Game.waitForFrames(2, 'the default game');
        await Game.choosePictures(Won);
        await Game.waitForDialog(1);
        assert.deepEqual(Game.dialogs, [`${MessageBoxTitle}\n\nGRATULUJEM`]);
        assert.equal(await Game.waitForExitCode(), 0);
        assert.equal(await Game.waitForEndReason(), 'won');
        await assertMessageOver(Game, 'You caught every key!', AfterGame);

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
        assert.equal(await Game.waitForEndReason(), 'won');
        assert.deepEqual(Game.errors, []);
      } finally {
        await Game.close();
      }
    });

  // The program's own exported call, as from the developer tools: it ends the game as closing
  // its window does, with exit code 0 but no box, and the page says so, not that it was won.
  it('says that a game the page closed was closed, not won, and plays again', async () => {
    const Game = await GamePage.open(shared.browser, shared.url, { prepare: keepModules });
    try {
      await Game.waitForFrames(3, 'the default game');
      await Game.page.evaluate(() => window.fimboModules.at(-1)._CloseWindowFromPage());
      assert.equal(await Game.waitForExitCode(), 0);
      assert.equal(await Game.waitForEndReason(), 'closed');
      await assertMessageOver(Game, 'The game was closed.', AfterGame);
      assert.deepEqual(Game.dialogs, []);
      const Before = (await Game.frames()).length;
      await Game.page.click('#again');
      await Game.waitForFrames(Before + 3, 'frames of the game played again');
      assert.equal((await Game.shownMessage()).text, '');
      assert.deepEqual(Game.errors, []);
    } finally {
      await Game.close();
    }
  });
});

// Runs in the page before its scripts: keeps every program instance the page creates in
// window.fimboModules, as the developer tools can reach them.
function keepModules() {
  window.fimboModules = [];
  let create;
  Object.defineProperty(window, 'createFimbo', {
    configurable: true,
    get: () => create,
    set: (original) => {
      create = (settings) => original(settings).then((module) => {
        window.fimboModules.push(module);
        return module;
      });
    },
  });
}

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
        assert.equal(await Game.waitForEndReason(), 'failed');
        await assertMessageOver(Game, `${Case.message}. ${WhatToDo}`, AfterError);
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
          `Unable to open file "kluc2.bmp". Missing: "kluc2.bmp". ${WhatToDo}`, 'the page to say why');
        await assertMessageOver(Game, `Unable to open file "kluc2.bmp". Missing: "kluc2.bmp". ${WhatToDo}`, AfterError);

        // The game's own pictures, offered after the error, play: the default game's frames.
        const Played = (await Game.frames()).length;
        await Game.page.click('#own');
        const Later = await Game.waitForFrames(Played + 3, 'frames of the game\'s own pictures');
        const Expected = startFrame(decode24(await readSiteFile('pozadie.bmp')),
          decode24(await readSiteFile('fimbo.bmp')));
        const Below = compare(await Game.canvas(), Expected,
          { left: 0, top: 500, width: 801, height: 101 });
        assert.equal(Below.count, 0, `the game's own pictures: ${Below.firstFew}`);
        assert.ok(Later.length > Played);
        assert.equal((await Game.shownMessage()).text, '');
        assert.equal(Game.dialogs.length, 1);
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
      await assertMessageOver(Game, 'This page must be served by a web server: browsers ' +
        'load no game from a file opened from the disk. In this folder, run  python3 -m ' +
        'http.server  and open http://localhost:8000/ in the browser.', []);
      assert.equal(await Game.page.$eval('#state', (state) => state.dataset.exitCode ?? null),
        null);
      assert.deepEqual(Game.dialogs, []);
      assert.deepEqual(await Game.frames(), []);
    } finally {
      await Game.close();
    }
  });
});
