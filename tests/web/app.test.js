// The page as an app: its manifest and icons, installable (Chromium's own check); kept by its
// service worker on the first visit, it loads and plays to "GRATULUJEM" with the network off;
// a new build served over it replaces it whole once the player chooses it, never mixed with
// the old one; and where service workers are unavailable the page plays all the same.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdir, mkdtemp, readFile, rm, symlink } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { BrowserName, launchBrowser, waitFor } from './lib/browser.js';
import { assertDefaultStart, GamePage, MessageBoxTitle, wonAtFirstTick } from './lib/game-page.js';
import { otherBuild, readSiteFile, serveSite, SiteDirectory,
  workerSettings as builtWorker } from './lib/server.js';

const Chromium = BrowserName === 'chromium';
function sha256(bytes) {
  return createHash('sha256').update(bytes).digest('hex');
}

// The files the service worker keeps, as this build's sw.js names them, and its build; its
// cache's name, for the site at the address scope.
async function workerSettings(source, scope) {
  const { build: Build, files: Files } = await builtWorker(source);
  return { build: Build, name: `fimbo ${scope} ${Build}`, files: Object.keys(Files) };
}

// The page's caches: { cache name: { file: sha256 of what it holds } }.
async function cachedFiles(page) {
  const Listed = await page.evaluate(async () => {
    const All = {};
    for (const Name of await caches.keys()) {
      const Cache = await caches.open(Name);
      All[Name] = {};
      for (const Request of await Cache.keys()) {
        const Bytes = new Uint8Array(await (await Cache.match(Request)).arrayBuffer());
        const Digest = new Uint8Array(await crypto.subtle.digest('SHA-256', Bytes));
        All[Name][new URL(Request.url).pathname.replace(/^\//, '')] =
          [...Digest].map((byte) => byte.toString(16).padStart(2, '0')).join('');
      }
    }
    return All;
  });
  return Listed;
}

async function waitForControl(game) {
  await waitFor(() => game.page.evaluate(() => navigator.serviceWorker?.controller !== null &&
    navigator.serviceWorker?.controller !== undefined), 'the service worker to control the page');
}

// A game to its end: pictures won at the first tick, chosen; "GRATULUJEM", exit code 0.
async function assertWins(game) {
  const Count = game.dialogs.length;
  await game.choosePictures(wonAtFirstTick().files);
  await game.waitForDialog(Count + 1);
  assert.equal(game.dialogs.at(-1), `${MessageBoxTitle}\n\nGRATULUJEM`);
  assert.equal(await game.waitForExitCode(), 0);
  assert.equal(await game.waitForEndReason(), 'won');
}

describe('the page as an app', () => {
  let browser;

  before(async () => {
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
  });

  it('has a manifest of relative addresses with the game\'s own icons', async () => {
    const Manifest = JSON.parse(await readSiteFile('manifest.json'));
    assert.equal(Manifest.name, 'Fimbo a k\u013E\u00FA\u010De');
    assert.equal(Manifest.short_name, 'Fimbo');
    assert.equal(Manifest.start_url, './');
    assert.equal(Manifest.scope, './');
    assert.ok(['fullscreen', 'standalone'].includes(Manifest.display), Manifest.display);
    assert.equal(Manifest.orientation, 'any');
    assert.match(Manifest.theme_color, /^#[0-9a-f]{6}$/);
    assert.match(Manifest.background_color, /^#[0-9a-f]{6}$/);
    const Icons = [];
    for (const Icon of Manifest.icons) {
      const Png = await readSiteFile(Icon.src);
      // A PNG's width and height are in its header's first chunk.
      const Size = `${Png.readUInt32BE(16)}x${Png.readUInt32BE(20)}`;
      assert.equal(Size, Icon.sizes, Icon.src);
      assert.equal(Icon.type, 'image/png');
      Icons.push(`${Icon.sizes} ${Icon.purpose}`);
    }
    assert.deepEqual(Icons.sort(), ['192x192 any', '512x512 any', '512x512 maskable']);
    // The richer install prompt's screenshots, wide and narrow, of their stated sizes.
    const Shots = [];
    for (const Shot of Manifest.screenshots) {
      const Png = await readSiteFile(Shot.src);
      assert.equal(`${Png.readUInt32BE(16)}x${Png.readUInt32BE(20)}`, Shot.sizes, Shot.src);
      Shots.push(Shot.form_factor);
    }
    assert.deepEqual(Shots.sort(), ['narrow', 'wide']);
    assert.ok(Manifest.description.length > 0 && Manifest.id === './');
    // The maskable icon fills its whole square: a launcher cuts it to any shape.
    const Maskable = Manifest.icons.find((icon) => icon.purpose === 'maskable');
    const Site = await serveSite();
    const Game = await GamePage.open(browser.browser, Site.url);
    try {
      const Corners = await Game.page.evaluate(async (src) => {
        const Image = new window.Image();
        Image.src = src;
        await Image.decode();
        const Canvas = document.createElement('canvas');
        Canvas.width = Image.naturalWidth;
        Canvas.height = Image.naturalHeight;
        const Context = Canvas.getContext('2d');
        Context.drawImage(Image, 0, 0);
        const Last = Canvas.width - 1;
        return [[0, 0], [Last, 0], [0, Last], [Last, Last]]
          .map(([x, y]) => Context.getImageData(x, y, 1, 1).data[3]);
      }, Maskable.src);
      assert.deepEqual(Corners, [255, 255, 255, 255]);
      const Apple = await Game.page.$eval('link[rel="apple-touch-icon"]',
        (link) => link.getAttribute('href'));
      const Png = await readSiteFile(Apple);
      assert.deepEqual([Png.readUInt32BE(16), Png.readUInt32BE(20)], [180, 180]);
    } finally {
      await Game.close();
      await Site.close();
    }
  });

  it('is installable, by Chromium\'s own check', { skip: Chromium ? false :
    'installability is Chromium\'s alone' }, async () => {
    const Site = await serveSite();
    const Game = await GamePage.open(browser.browser, Site.url);
    try {
      await waitForControl(Game);
      const Session = await Game.page.createCDPSession();
      const Manifest = await Session.send('Page.getAppManifest');
      assert.deepEqual(Manifest.errors, []);
      assert.equal(Manifest.url, `${Site.url}manifest.json`);
      const { installabilityErrors: Errors } = await Session.send('Page.getInstallabilityErrors');
      assert.deepEqual(Errors, []);
      assert.deepEqual(await Game.page.evaluate(() => window.fimboRefused), []);
      assert.deepEqual(Game.errors, []);
    } finally {
      await Game.close();
      await Site.close();
    }
  });

  it('is kept on the first visit, and with the network off loads and plays to the end',
    async () => {
      const Network = {};
      const Site = await serveSite(Network);
      const Game = await GamePage.open(browser.browser, Site.url);
      try {
        await waitForControl(Game);
        const { name: Name, files: Files } = await workerSettings(null, Site.url);
        const Cached = await cachedFiles(Game.page);
        assert.deepEqual(Object.keys(Cached), [Name]);
        for (const File of Files) {
          assert.equal(Cached[Name][File], sha256(await readSiteFile(File)), File);
        }
        assert.deepEqual(Object.keys(Cached[Name]).sort(), [...Files].sort());

        Network.down = true;
        const Asked = Site.requests.length;
        await Game.page.reload();
        await assertDefaultStart(Game);
        await assertWins(Game);
        assert.equal(Site.requests.length, Asked, 'the server answered with the network off');
        assert.deepEqual(Game.errors, []);
      } finally {
        await Game.close();
        await Site.close();
      }
    });

  it('takes a new build whole, once the player chooses it, and never mixes the two', async () => {
    // The second build: another version's cache, another fimbo.js and index.html, served at
    // the same address over the first.
    const First = await readSiteFile('sw.js');
    const Second = await otherBuild({
      'fimbo.js': Buffer.concat([await readSiteFile('fimbo.js'),
        Buffer.from('\nwindow.fimboBuild = 2;\n')]),
      'index.html': Buffer.from(String(await readSiteFile('index.html'))
        .replace('<head>', '<head>\n<meta name="fimbo-build" content="2">')),
    });
    const Served = {};
    const Site = await serveSite(Served);
    const OldName = (await workerSettings(First, Site.url)).name;
    const NewName = (await workerSettings(Second['sw.js'], Site.url)).name;
    const Game = await GamePage.open(browser.browser, Site.url);
    // The build of the files the page runs: index.html's mark and fimbo.js's last line; one
    // build, or 'mixed'.
    const running = () => Game.page.evaluate(() => {
      const Page = document.querySelector('meta[name="fimbo-build"]')?.content ?? '1';
      const Script = String(window.fimboBuild ?? 1);
      return Page === Script ? Page : 'mixed';
    });
    const scriptOfCache = async (name) => (await cachedFiles(Game.page))[name]?.['fimbo.js'];
    try {
      await waitForControl(Game);
      assert.equal(await running(), '1');

      Served.replace = Second;
      await Game.page.reload();
      await waitFor(() => Game.page.evaluate(() => document.documentElement.dataset.update ===
        'ready'), 'the page to say that a new version is ready');
      assert.equal(await Game.page.$eval('#update', (update) => update.hidden), false);
      // Until the player chooses it, the page and every reload run the first build whole.
      assert.equal(await running(), '1');
      assert.equal(await scriptOfCache(OldName), sha256(await readSiteFile('fimbo.js')));
      await Game.page.reload();
      await assertDefaultStart(Game);
      assert.equal(await running(), '1');

      // Chosen: the second build's worker takes over and the page reloads with its files only.
      await waitFor(() => Game.page.evaluate(() => document.documentElement.dataset.update ===
        'ready'), 'the new version offered again');
      const Navigated = Game.page.waitForNavigation();
      await Game.page.click('#reload');
      await Navigated;
      await waitFor(async () => await running() === '2', 'the second build');
      const Cached = await cachedFiles(Game.page);
      assert.deepEqual(Object.keys(Cached), [NewName], 'the first build\'s cache is still there');
      const { files: Files } = await workerSettings(Second['sw.js'], Site.url);
      for (const File of Files) {
        const Expected = Second[File] ?? await readSiteFile(File);
        assert.equal(Cached[NewName][File], sha256(Expected), File);
      }
      await assertDefaultStart(Game);
      assert.deepEqual(Game.errors, []);
    } finally {
      await Game.close();
      await Site.close();
    }
  });

  it('goes full screen and back with its button, the canvas keeping the keys', async () => {
    const Site = await serveSite();
    const Game = await GamePage.open(browser.browser, Site.url);
    try {
      await Game.waitForFrames(2, 'the first ticks');
      const state = () => Game.page.evaluate(() => ({
        full: document.fullscreenElement === document.documentElement,
        label: document.getElementById('fullscreen').textContent,
        shown: !document.getElementById('fullscreen').hidden,
        focused: document.activeElement === document.getElementById('canvas') }));
      assert.deepEqual(await state(), { full: false, label: 'Full screen', shown: true,
        focused: true });
      await Game.page.click('#fullscreen');
      await waitFor(async () => (await state()).label === 'Leave full screen', 'the full screen');
      assert.deepEqual(await state(), { full: true, label: 'Leave full screen', shown: true,
        focused: true });
      await Game.page.click('#fullscreen');
      await waitFor(async () => (await state()).label === 'Full screen',
        'the page back in its window');
      assert.deepEqual(await state(), { full: false, label: 'Full screen', shown: true,
        focused: true });
      assert.deepEqual(Game.errors, []);
    } finally {
      await Game.close();
      await Site.close();
    }
  });

  // As the README says to try it: python3 -m http.server, here in a folder that holds the site
  // under /games/fimbo/, so every address of the page and its worker is relative.
  it('is kept and plays from python3 -m http.server, under a path of its own', async () => {
    const Root = await mkdtemp(path.join(os.tmpdir(), 'fimbo-http-'));
    await mkdir(path.join(Root, 'games'));
    await symlink(SiteDirectory, path.join(Root, 'games', 'fimbo'));
    await symlink(SiteDirectory, path.join(Root, 'games', 'copy'));
    const Server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1'],
      { cwd: Root, stdio: ['ignore', 'pipe', 'ignore'] });
    let game = null;
    try {
      let Said = '';
      Server.stdout.on('data', (data) => {
        Said += data;
      });
      const Port = await waitFor(() => Said.match(/port (\d+)/)?.[1], 'python3\'s server');
      game = await GamePage.open(browser.browser, `http://127.0.0.1:${Port}/games/fimbo/`);
      await assertDefaultStart(game);
      await waitForControl(game);
      const Scope = await game.page.evaluate(async () =>
        (await navigator.serviceWorker.getRegistration()).scope);
      assert.equal(Scope, `http://127.0.0.1:${Port}/games/fimbo/`);
      const { name: Name, files: Files } = await workerSettings(null, Scope);
      const Cached = await cachedFiles(game.page);
      assert.deepEqual(Object.keys(Cached[Name]).sort(),
        Files.map((file) => `games/fimbo/${file}`).sort());
      await assertWins(game);

      // Another copy on the same host keeps its own cache, and leaves this one's.
      const Copy = `http://127.0.0.1:${Port}/games/copy/`;
      await game.page.goto(Copy);
      await assertDefaultStart(game);
      await waitFor(async () => Object.keys(await cachedFiles(game.page)).length === 2 &&
        game.page.evaluate(() => navigator.serviceWorker.controller !== null), 'the copy kept');
      assert.deepEqual(Object.keys(await cachedFiles(game.page)).sort(),
        [Name, (await workerSettings(null, Copy)).name].sort());
      assert.deepEqual(game.errors, []);
    } finally {
      await game?.close();
      Server.kill();
      await rm(Root, { recursive: true, force: true });
    }
  });

  const Unavailable = [
    { name: 'where the browser has no service workers', site: {},
      prepare: () => {
        delete Navigator.prototype.serviceWorker;
      } },
    { name: 'where its worker cannot be fetched', site: { without: ['sw.js'] }, prepare: null },
  ];
  for (const Case of Unavailable) {
    it(`plays ${Case.name}`, async () => {
      const Site = await serveSite(Case.site);
      const Game = await GamePage.open(browser.browser, Site.url, { prepare: Case.prepare });
      try {
        await assertDefaultStart(Game);
        await assertWins(Game);
        assert.equal(await Game.page.evaluate(() => navigator.serviceWorker?.controller ?? null),
          null);
        assert.deepEqual(Game.errors, []);
      } finally {
        await Game.close();
        await Site.close();
      }
    });
  }
});
