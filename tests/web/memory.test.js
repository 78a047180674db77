// The page's memory: files the game would refuse are refused by their size, unread, and any
// number of games in one page hold no more than the first did.
import assert from 'node:assert/strict';
import { mkdtemp, readdir, readFile, rm, truncate, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { describe, it } from 'node:test';
import { BrowserName, waitFor } from './lib/browser.js';
import { GamePage, PictureNames } from './lib/game-page.js';
import { readSiteFile, SiteDirectory } from './lib/server.js';
import { siteAndBrowser } from './lib/suite.js';

const MiB = 1024 * 1024;
// The DevTools protocol's figures of the tab's JavaScript heap and the memory behind its
// buffers (the programs' memories among them) are Chromium's.
const HeapSkip = BrowserName === 'chromium' ? false
  : 'this browser\'s driver gives no heap figures';

// The tab's memory in bytes after a forced collection: its JavaScript heap and the buffers it
// holds (every WebAssembly memory among them).
async function tabMemory(session) {
  await session.send('HeapProfiler.collectGarbage');
  await session.send('HeapProfiler.collectGarbage');
  const Usage = await session.send('Runtime.getHeapUsage');
  return Usage.usedSize + (Usage.backingStorageSize ?? 0);
}

// How many event listeners the window, the document and the canvas have.
async function listeners(session) {
  let Count = 0;
  for (const Expression of ['window', 'document', 'document.getElementById("canvas")']) {
    const { result: Found } = await session.send('Runtime.evaluate', { expression: Expression });
    const { listeners: Listed } = await session.send('DOMDebugger.getEventListeners',
      { objectId: Found.objectId });
    Count += Listed.length;
    await session.send('Runtime.releaseObject', { objectId: Found.objectId });
  }
  return Count;
}

// The resident memory of Chromium's renderers (the page's, and any other it runs), in bytes,
// from the system's process list: every process under the browser's that is a renderer.
async function renderersResident(browserPid) {
  const Parents = new Map();
  const Renderers = [];
  for (const Entry of await readdir('/proc')) {
    if (!/^\d+$/.test(Entry)) {
      continue;
    }
    try {
      const Status = await readFile(`/proc/${Entry}/status`, 'utf8');
      Parents.set(Number(Entry), Number(Status.match(/^PPid:\s+(\d+)/m)[1]));
      const Command = await readFile(`/proc/${Entry}/cmdline`, 'utf8');
      if (Command.includes('--type=renderer')) {
        Renderers.push({ pid: Number(Entry), rss: Number(Status.match(/^VmRSS:\s+(\d+)/m)?.[1]
          ?? 0) * 1024 });
      }
    } catch {
      // Ended while listed.
    }
  }
  const Under = (pid) => {
    for (let Up = pid; Up > 1; Up = Parents.get(Up) ?? 0) {
      if (Up === browserPid) {
        return true;
      }
    }
    return false;
  };
  return Renderers.filter((renderer) => Under(renderer.pid))
    .reduce((sum, renderer) => sum + renderer.rss, 0);
}

describe('the page\'s memory', { skip: HeapSkip }, () => {
  const Suite = siteAndBrowser();

  it('refuses six files of 600 MB by name within a second, unread, and the tab stays small',
    async () => {
      const Directory = await mkdtemp(path.join(os.tmpdir(), 'fimbo-large-'));
      const Game = await GamePage.open(Suite.browser, Suite.url);
      try {
        const Paths = PictureNames.map((name) => path.join(Directory, name));
        for (const File of Paths) {
          await writeFile(File, '');
          await truncate(File, 600 * MiB);  // sparse: nothing written
        }
        await Game.waitForFrames(2, 'the default game');
        const Session = await Game.page.createCDPSession();
        const Start = Date.now();
        await Game.chooseFiles(Paths);
        assert.equal(await Game.waitForEndReason(), 'refused');
        const Took = Date.now() - Start;
        const Names = PictureNames.map((name) => `"${name}" (629,145,600 bytes, 600 MiB)`)
          .join(', ');
        assert.equal(await Game.stateText(), `Wrong image format: ${Names}: larger than any ` +
          'picture the game reads (68,157,440 bytes, 65 MiB at most). Choose all six pictures (pozadie.bmp, ' +
          'fimbo.bmp, kluc0.bmp \u2026 kluc3.bmp) to play with your own, or play with the ' +
          'game\'s own.');
        assert.ok(Took < 1000, `${Took} ms`);
        const Memory = await tabMemory(Session);
        assert.ok(Memory < 300 * MiB, `${Math.round(Memory / MiB)} MB`);
        assert.deepEqual(Game.dialogs, []);
        // The page plays on with the game's own pictures.
        const Before = (await Game.frames()).length;
        await Game.page.click('#own');
        await Game.waitForFrames(Before + 3, 'frames of the game\'s own pictures');
      } finally {
        await Game.close();
        await rm(Directory, { recursive: true, force: true });
      }
    });

  it('reads only the six pictures\' names among the chosen files', async () => {
    const Directory = await mkdtemp(path.join(os.tmpdir(), 'fimbo-others-'));
    const Game = await GamePage.open(Suite.browser, Suite.url);
    try {
      const Paths = [];
      for (const Name of PictureNames) {
        Paths.push(path.join(Directory, Name));
        await writeFile(Paths.at(-1), await readSiteFile(Name));
      }
      // Another file, larger than any picture: neither read nor refused.
      Paths.push(path.join(Directory, 'holiday.mkv'));
      await writeFile(Paths.at(-1), '');
      await truncate(Paths.at(-1), 900 * MiB);
      await Game.waitForFrames(2, 'the default game');
      const Before = (await Game.frames()).length;
      await Game.chooseFiles(Paths);
      await Game.waitForFrames(Before + 12, 'frames of the chosen pictures\' game');
      assert.equal((await Game.shownMessage()).text, '');
      assert.deepEqual(Game.errors, []);
    } finally {
      await Game.close();
      await rm(Directory, { recursive: true, force: true });
    }
  });

  it('holds no more after 30 games than after the first (within 20 MB)', async () => {
    const Pictures = {};
    for (const Name of PictureNames) {
      Pictures[Name] = await readSiteFile(Name);
    }
    const Game = await GamePage.open(Suite.browser, Suite.url);
    try {
      const Session = await Game.page.createCDPSession();
      await Session.send('HeapProfiler.enable');
      await Game.waitForFrames(3, 'the first game');
      const Figures = [];
      const Listening = [];
      for (let Played = 1; Played < 30; ++Played) {
        const Before = (await Game.frames()).length;
        await Game.choosePictures(Pictures);
        await Game.waitForFrames(Before + 3, `frames of game ${Played + 1}`);
        if (Played === 1 || Played % 10 === 9) {
          Figures.push(Math.round(await tabMemory(Session) / MiB * 10) / 10);
          Listening.push(await listeners(Session));
        }
      }
      assert.ok(Listening.every((count) => count === Listening[0]),
        `listeners after games 2, 10, 20, 30: ${Listening}`);
      const [First, ...Later] = Figures;
      assert.ok(Later.every((figure) => figure - First < 20),
        `MB after games 2, 10, 20, 30: ${Figures}`);
      assert.deepEqual(Game.errors, []);
    } finally {
      await Game.close();
    }
  });

  it('keeps the renderers\' resident memory flat over 200 games (within 20 MB after game 10)',
    async () => {
      const Pictures = {};
      for (const Name of PictureNames) {
        Pictures[Name] = await readSiteFile(Name);
      }
      const Pid = Suite.browser.process().pid;
      const Game = await GamePage.open(Suite.browser, Suite.url);
      try {
        await Game.waitForFrames(3, 'the first game');
        const Figures = {};
        for (let Played = 1; Played < 200; ++Played) {
          const Before = (await Game.frames()).length;
          await Game.choosePictures(Pictures);
          await Game.waitForFrames(Before + 3, `frames of game ${Played + 1}`);
          if (Played === 9 || Played % 50 === 49) {
            Figures[Played + 1] = Math.round(await renderersResident(Pid) / MiB * 10) / 10;
          }
        }
        console.log(`renderers' resident MB after games ${JSON.stringify(Figures)}`);
        const Growth = Figures[200] - Figures[10];
        assert.ok(Growth <= 20, `${Growth.toFixed(1)} MB more after game 200 than after 10: ` +
          JSON.stringify(Figures));
        assert.deepEqual(Game.errors, []);
      } finally {
        await Game.close();
      }
    });
});
