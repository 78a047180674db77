// The page's worker against two builds served in turn at one address: a half-finished upload is
// never kept and heals once the host is whole; two tabs each stay on one build, and "Play it"
// in either brings it to the new one; Cache Storage cleared mid-game costs no game; and a
// program that cannot be loaded is said over the playfield, never a blank field.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { waitFor } from './lib/browser.js';
import { GamePage, wonAtFirstTick } from './lib/game-page.js';
import { otherBuild, readSiteFile, serveSite, workerSettings } from './lib/server.js';
import { siteAndBrowser } from './lib/suite.js';

// The second build: another fimbo.js (it marks itself) and index.html (marked too).
async function secondBuild() {
  return otherBuild({
    'fimbo.js': Buffer.concat([await readSiteFile('fimbo.js'),
      Buffer.from('\nwindow.fimboBuild = 2;\n')]),
    'index.html': Buffer.from(String(await readSiteFile('index.html'))
      .replace('<head>', '<head>\n<meta name="fimbo-build" content="2">')),
  });
}

// The build the page runs: index.html's mark and fimbo.js's, one build, or 'mixed'; '' before
// fimbo.js is there.
function running(game) {
  return game.page.evaluate(() => {
    if (typeof createFimbo !== 'function') {
      return '';
    }
    const Page = document.querySelector('meta[name="fimbo-build"]')?.content ?? '1';
    const Script = String(window.fimboBuild ?? 1);
    return Page === Script ? Page : 'mixed';
  });
}

// The builds of the page's caches (their names' last word).
function cachedBuilds(game) {
  return game.page.evaluate(async () => (await caches.keys()).map((name) => name.split(' ').pop()));
}

async function controlled(game) {
  await waitFor(() => game.page.evaluate(() => Boolean(navigator.serviceWorker.controller)),
    'the worker to control the page');
}

// A game that plays: its first frames drawn, no message over the playfield.
async function plays(game) {
  await game.page.bringToFront();
  await game.waitForFrames(2, 'the first ticks');
  assert.equal(await game.stateText(), '');
}

// Plays a game to its end and starts the next with "Play again".
async function playsAgain(game) {
  await game.page.bringToFront();
  const Count = game.dialogs.length;
  await game.choosePictures(wonAtFirstTick().files);
  await game.waitForDialog(Count + 1);
  assert.equal(await game.waitForEndReason(), 'won');
  const Frames = (await game.frames()).length;
  await game.page.click('#again');
  await game.waitForFrames(Frames + 2, 'the next game\'s ticks');
}

describe('the page\'s worker with two builds', () => {
  const Suite = siteAndBrowser();

  it('keeps no half-finished upload, and heals once the host is whole', async () => {
    const Second = await secondBuild();
    const { build: SecondBuild } = await workerSettings(Second['sw.js']);
    // The new worker and page, the old fimbo.js: the upload stopped half way.
    const Served = { replace: { 'sw.js': Second['sw.js'], 'index.html': Second['index.html'] } };
    const Site = await serveSite(Served);
    const Game = await GamePage.open(Suite.browser, Site.url);
    try {
      // Played all the same (straight from the host), and nothing kept.
      await plays(Game);
      assert.deepEqual(await cachedBuilds(Game), []);
      assert.equal(await Game.page.evaluate(() => navigator.serviceWorker.controller), null);

      Served.replace = Second;
      await Game.page.reload();
      await plays(Game);
      await controlled(Game);
      assert.equal(await running(Game), '2');
      assert.deepEqual(await cachedBuilds(Game), [SecondBuild]);
      await Game.page.reload();
      await plays(Game);
      assert.equal(await running(Game), '2');
      assert.deepEqual(Game.errors, []);
    } finally {
      await Game.close();
      await Site.close();
    }
  });

  it('keeps each tab on its build; "Play it" in either brings it to the new one', async () => {
    const Second = await secondBuild();
    const Served = {};
    const Site = await serveSite(Served);
    const A = await GamePage.open(Suite.browser, Site.url);
    let b = null;
    try {
      await plays(A);
      await controlled(A);
      b = await GamePage.open(Suite.browser, Site.url);
      await plays(b);
      assert.equal(await running(b), '1');

      Served.replace = Second;
      await b.page.reload();
      await waitFor(() => b.page.evaluate(() => document.documentElement.dataset.update ===
        'ready'), 'B to offer the new version');
      const Navigated = b.page.waitForNavigation();
      await b.page.click('#reload');
      await Navigated;
      await waitFor(async () => await running(b) === '2', 'B on the second build');
      await plays(b);

      // A still runs the first build whole, plays its next game, and is offered the new one.
      assert.equal(await running(A), '1');
      await playsAgain(A);
      assert.equal(await running(A), '1');
      await waitFor(() => A.page.evaluate(() => document.documentElement.dataset.update ===
        'ready'), 'A to offer the new version');
      await A.page.bringToFront();
      const ANavigated = A.page.waitForNavigation();
      await A.page.click('#reload');
      await ANavigated;
      await waitFor(async () => await running(A) === '2', 'A on the second build');
      await plays(A);
      assert.deepEqual(A.errors, []);
      assert.deepEqual(b.errors, []);
    } finally {
      await b?.close();
      await A.close();
      await Site.close();
    }
  });

  it('plays on when Cache Storage is cleared mid-game, and loads one build whole', async () => {
    const Served = {};
    const Site = await serveSite(Served);
    const Game = await GamePage.open(Suite.browser, Site.url);
    try {
      await plays(Game);
      await controlled(Game);
      await Game.page.evaluate(async () => {
        for (const Name of await caches.keys()) {
          await caches.delete(Name);
        }
      });
      Served.replace = await secondBuild();
      await playsAgain(Game);
      assert.equal(await running(Game), '1');
      await Game.page.reload();
      await plays(Game);
      assert.ok(['1', '2'].includes(await running(Game)), await running(Game));
      assert.deepEqual(Game.errors, []);
    } finally {
      await Game.close();
      await Site.close();
    }
  });

  const Unloadable = [
    { name: 'fimbo.js missing', site: { without: ['fimbo.js'] }, says: /fimbo\.js/ },
    { name: 'fimbo.wasm missing', site: { without: ['fimbo.wasm'] }, says: /fimbo\.wasm\.gz: 404/ },
    { name: 'fimbo.wasm not a program', site: { replace: { 'fimbo.wasm': Buffer.from('no') } },
      says: /fimbo\.wasm is not the game's program/ },
  ];
  for (const Case of Unloadable) {
    it(`says over the playfield that the game could not be loaded: ${Case.name}`, async () => {
      const Site = await serveSite(Case.site);
      const Game = await GamePage.open(Suite.browser, Site.url);
      try {
        assert.equal(await Game.waitForEndReason(), 'unloaded');
        const Text = await Game.stateText();
        assert.match(Text, /^The game could not be loaded: /);
        assert.match(Text, Case.says);
        assert.match(Text, /reload the page/);
        assert.deepEqual(Game.dialogs, []);
      } finally {
        await Game.close();
        await Site.close();
      }
    });
  }
});
