// What the page costs the network, counted at the test's own server: the first visit at most
// FirstVisitLimit bytes with no file asked twice, from a host that compresses nothing (answering
// as python3 -m http.server does) and from one that gzips; a reload asks for nothing but the
// worker's check; and the frames are the default pictures' exactly, online and offline.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { launchBrowser, waitFor } from './lib/browser.js';
import { assertDefaultStart, GamePage } from './lib/game-page.js';
import { serveSite, workerSettings } from './lib/server.js';

const FirstVisitLimit = 600 * 1000;
// Whether the worker controls the page and keeps every file of its build.
async function keptWhole(game) {
  const { files: Files } = await workerSettings();
  return game.page.evaluate(async (count) => {
    if (!navigator.serviceWorker?.controller) {
      return false;
    }
    const Names = await caches.keys();
    return Names.length === 1 && (await (await caches.open(Names[0])).keys()).length === count;
  }, Object.keys(Files).length);
}

const Hosts = [
  { name: 'a host that compresses nothing', host: 'static' },
  { name: 'a host that gzips', host: 'gzip' },
];

for (const Host of Hosts) {
  describe(`the page's transfer from ${Host.name}`, () => {
    let browser;
    let site;
    const Network = { host: Host.host };

    before(async () => {
      site = await serveSite(Network);
      browser = await launchBrowser();
    });
    after(async () => {
      await browser?.close();
      await site?.close();
    });

    it(`costs at most ${FirstVisitLimit} bytes on the first visit, each file once, and ` +
      'nothing but the worker\'s check on a reload; plays offline, its frames exact', async () => {
      const Game = await GamePage.open(browser.browser, site.url);
      try {
        await assertDefaultStart(Game);
        await waitFor(() => keptWhole(Game), 'the site kept whole');
        const Sent = site.sent.reduce((sum, answer) => sum + answer.bytes, 0);
        console.log(`first visit: ${Sent} bytes in ${site.sent.length} answers: ` +
          site.sent.map((answer) => `${answer.name} ${answer.bytes}`).join(', '));
        assert.ok(Sent <= FirstVisitLimit, `${Sent} bytes`);
        const Twice = site.requests.filter((name, i) => site.requests.indexOf(name) !== i);
        assert.deepEqual(Twice, [], 'files asked for twice');

        const Before = site.requests.length;
        await Game.page.reload();
        await assertDefaultStart(Game);
        const Again = site.requests.slice(Before);
        assert.ok(Again.every((name) => name === 'sw.js'), Again.join(', '));

        Network.down = true;
        await Game.page.reload();
        await assertDefaultStart(Game);
        assert.deepEqual(Game.errors, []);
      } finally {
        Network.down = false;
        await Game.close();
      }
    });
  });
}
