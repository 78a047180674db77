// The page with the site's own pictures, as a player first meets it.
import assert from 'node:assert/strict';
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { compare, decode24, startFrame, WindowGrey } from './lib/bmp.js';
import { launchBrowser, waitFor } from './lib/browser.js';
import { assertDefaultStart, GamePage, KeysLowestTop } from './lib/game-page.js';
import { readSiteFile, serveSite, SiteDirectory } from './lib/server.js';

const Caption = 'Fimbo a k\u013E\u00FA\u010De - Orlenda';

async function defaultPicture(name) {
  return decode24(await readSiteFile(name));
}

describe('the page with the default pictures', () => {
  let chromium;
  let site;
  let game;

  before(async () => {
    site = await serveSite();
    chromium = await launchBrowser();
    game = await GamePage.open(chromium.browser, site.url);
    await game.waitForFrames(4, 'the first ticks');
  });

  after(async () => {
    await chromium?.close();
    await site?.close();
  });

  it('is titled with the caption and shows the 801 x 601 canvas, focused, without scroll bars',
    async () => {
      assert.equal(await game.page.title(), Caption);
      const Layout = await game.page.evaluate(() => {
        const Canvas = document.getElementById('canvas');
        return {
          width: Canvas.width, height: Canvas.height, focused: document.activeElement === Canvas,
          scrollsX: document.documentElement.scrollWidth > window.innerWidth,
          scrollsY: document.documentElement.scrollHeight > window.innerHeight,
          overflow: getComputedStyle(document.body).overflow,
        };
      });
      assert.deepEqual(Layout, { width: 801, height: 601, focused: true, scrollsX: false,
        scrollsY: false, overflow: 'hidden' });
      // Shown whole within the window (layout.test.js: its size and place).
      const Shown = await game.shownPicture();
      assert.ok(Shown.left >= 0 && Shown.top >= 0 && Shown.left + Shown.width <= Shown.windowWidth
        && Shown.top + Shown.height <= Shown.windowHeight, JSON.stringify(Shown));
    });

  it('is white until the first tick, then shows the game', async () => {
    const Puts = (await game.frames()).flatMap((frame) =>
      frame.rects.map((rect, i) => ({ rect: String(rect), white: frame.whites[i] })));
    // The window's first showing (and its being exposed right after) puts the whole client
    // area, white; the first tick's frame is the first that is not.
    assert.deepEqual(Puts[0], { rect: '0,0,801,601', white: true });
    const FirstTick = Puts.findIndex((put) => !put.white);
    assert.ok(FirstTick > 0, 'no tick drew anything');
    assert.ok(Puts.slice(0, FirstTick).every((put) => put.rect === '0,0,801,601'), 'a part');
  });

  it('shows the background and the figure exactly below the keys\' reach, and the grey strip',
    async () => {
      const Kluc = await defaultPicture('kluc1.bmp');
      const Expected = startFrame(await defaultPicture('pozadie.bmp'),
        await defaultPicture('fimbo.bmp'));
      const Shown = await game.canvas();
      const KeysReach = KeysLowestTop + Kluc.height + 1;
      for (const [what, area] of [
        ['below the keys', { left: 0, top: KeysReach, width: 800, height: 600 - KeysReach }],
        ['the strip on the right', { left: 800, top: 0, width: 1, height: 601 }],
        ['the strip at the bottom', { left: 0, top: 600, width: 801, height: 1 }],
      ]) {
        const Differences = compare(Shown, Expected, area);
        assert.equal(Differences.count, 0, `${what}: ${Differences.firstFew}`);
      }
      assert.deepEqual(WindowGrey, [240, 240, 240]);
      const Above = compare(Shown, Expected, { left: 0, top: 0, width: 800, height: KeysReach });
      assert.ok(Above.count > 0, 'no key was drawn');
      assert.ok(Above.count <= 10 * Kluc.width * Kluc.height, Above.firstFew);
    });

  it('shows the whole frame again after the browser window is resized', async () => {
    // Resizing the page makes SDL set the canvas's size again, which clears it.
    const Before = (await game.frames()).length;
    await game.page.setViewport({ width: 900, height: 700 });
    await game.waitForFrames(Before + 3, 'ticks after the resize');
    await assertDefaultStart(game);
  });

  it('loads only its own files and allows only its own script, WebAssembly, icons, manifest and ' +
    'service worker', async () => {
    // Its service worker fetches the whole site for offline play, and nothing else.
    const SiteFiles = await readdir(SiteDirectory);
    assert.deepEqual([...new Set(site.requests)].filter((name) => !SiteFiles.includes(name)), []);
    // Its icon: the heading's picture, a PNG of the site, handed to the tab as it is (so no
    // browser asks for /favicon.ico, nor for the picture a second time).
    const Heading = await game.page.$eval('#title img', (image) => image.getAttribute('src'));
    assert.equal(Heading, 'icon.png');
    const Png = await readFile(path.join(SiteDirectory, Heading));
    assert.deepEqual([...Png.subarray(0, 8)], [0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A]);
    const Icon = await waitFor(() => game.page.evaluate(() => {
      const Href = document.querySelector('link[rel="icon"]')?.getAttribute('href');
      return Href?.startsWith('data:image/png') ? Href : null;
    }), 'the tab\'s icon');
    assert.match(Icon, /^data:image\/png;base64,/);
    const Fetched = await game.page.evaluate(async (href) => {
      const Image = new window.Image();
      Image.src = href;
      await Image.decode();
      return [Image.naturalWidth, Image.naturalHeight];
    }, Icon);
    assert.deepEqual(Fetched, [64, 64], 'the page cannot show its icon');
    const Html = await readFile(path.join(SiteDirectory, 'index.html'), 'utf8');
    const Policy = Html.match(/<meta http-equiv="Content-Security-Policy" content="([^"]*)">/)?.[1];
    assert.ok(Policy, 'no Content-Security-Policy');
    const Directives = Object.fromEntries(Policy.split(';').map((part) => part.trim().split(/\s+/))
      .map(([name, ...values]) => [name, values]));
    assert.deepEqual(Directives['default-src'], ["'none'"]);
    assert.deepEqual(Directives['script-src'], ["'self'", "'wasm-unsafe-eval'"]);
    assert.deepEqual(Directives['connect-src'], ["'self'"]);
    assert.deepEqual(Directives['style-src'], ["'self'"]);
    assert.deepEqual(Directives['img-src'], ["'self'", 'data:']);
    assert.deepEqual(Directives['worker-src'], ["'self'"]);
    assert.deepEqual(Directives['manifest-src'], ["'self'"]);
    assert.deepEqual(Object.keys(Directives).sort(), ['base-uri', 'connect-src', 'default-src',
      'form-action', 'img-src', 'manifest-src', 'script-src', 'style-src', 'worker-src']);
    assert.deepEqual(await game.page.evaluate(() => window.fimboRefused), [],
      'the policy refused something the page asked for');
    assert.doesNotMatch(Html, /<script(?![^>]*\bsrc=)[^>]*>/, 'an inline script');
    assert.doesNotMatch(Html, /<style|\sstyle=|\son[a-z]+=/, 'inline style or handler');
    assert.deepEqual(game.errors, []);
  });
});
