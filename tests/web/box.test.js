// The page's own message box: "GRATULUJEM" and the errors in a modal <dialog>, never the
// browser's alert; nothing of the game moves while it is up, and the game's end (its exit code,
// the message over the playfield) comes once OK is pressed, by a click or by Enter, Space or
// Escape; the focus goes to the box and back to the canvas. While it is up, the playfield keeps
// the frame under it, as the desktop's window stays under its box.
import assert from 'node:assert/strict';
import { setTimeout as sleep } from 'node:timers/promises';
import { describe, it } from 'node:test';
import { compare } from './lib/bmp.js';
import { waitFor } from './lib/browser.js';
import { GamePage, MessageBoxTitle, wonAtFirstTick } from './lib/game-page.js';
import { siteAndBrowser } from './lib/suite.js';

// The box's state in the page: open, the focused element's id, its texts, the exit code so far.
async function boxState(game) {
  return game.page.evaluate(() => ({
    open: document.getElementById('box').open,
    focused: document.activeElement?.id ?? '',
    title: document.getElementById('box-title').textContent,
    text: document.getElementById('box-text').textContent,
    exitCode: document.getElementById('state').dataset.exitCode ?? null,
    messageShown: !document.getElementById('message').hidden,
  }));
}

const Presses = [
  { name: 'a click on OK', press: (game) => game.page.click('#box-ok') },
  { name: 'Enter', press: (game) => game.page.keyboard.press('Enter') },
  { name: 'Space', press: (game) => game.page.keyboard.press(' ') },
  { name: 'Escape', press: (game) => game.page.keyboard.press('Escape') },
];

describe('the page\'s message box', () => {
  const Suite = siteAndBrowser();

  for (const Press of Presses) {
    it(`shows "GRATULUJEM" modal until ${Press.name} presses OK, then ends with exit code 0`,
      async () => {
        const Game = await GamePage.open(Suite.browser, Suite.url);
        Game.pressOk = false;
        try {
          // Where the focus is when the box closes.
          await Game.page.evaluate(() => {
            document.getElementById('box').addEventListener('close', () => {
              window.fimboFocusAfterBox = document.activeElement?.id ?? '';
            });
          });
          await Game.waitForFrames(2, 'the first ticks');
          await Game.choosePictures(wonAtFirstTick().files);
          await Game.waitForDialog(1);
          assert.deepEqual(Game.dialogs, [`${MessageBoxTitle}\n\nGRATULUJEM`]);
          const Shown = await boxState(Game);
          assert.deepEqual(Shown, { open: true, focused: 'box-ok', title: MessageBoxTitle,
            text: 'GRATULUJEM', exitCode: null, messageShown: false });
          // Modal: nothing ticks, and the game's end waits.
          const Frames = (await Game.frames()).length;
          await sleep(1000);
          assert.equal((await Game.frames()).length, Frames, 'frames put while the box was up');
          assert.deepEqual(await boxState(Game), Shown);
          const [Box] = await Game.boxes();
          const Under = compare(await Game.canvas(), GamePage.boxFrame(Box),
            { left: 0, top: 0, width: Box.width, height: Box.height });
          assert.equal(Under.count, 0, `the playfield under the box: ${Under.firstFew}`);

          await Press.press(Game);
          const Focused = await waitFor(() => Game.page.evaluate(() => window.fimboFocusAfterBox),
            'the box to close');
          assert.equal(Focused, 'canvas');
          assert.equal(await Game.waitForExitCode(), 0);
          assert.equal(await Game.waitForEndReason(), 'won');
          assert.equal(Game.dialogs.length, 1);
          assert.deepEqual(Game.errors, []);
        } finally {
          await Game.close();
        }
      });
  }

  it('shows an error in the same box, and ends with exit code 1 once it is closed', async () => {
    const Game = await GamePage.open(Suite.browser, Suite.url);
    Game.pressOk = false;
    try {
      await Game.waitForFrames(2, 'the first ticks');
      const Files = wonAtFirstTick().files;
      delete Files['kluc2.bmp'];
      await Game.choosePictures(Files);
      await Game.waitForDialog(1);
      assert.deepEqual(Game.dialogs, [`${MessageBoxTitle}\n\nUnable to open file "kluc2.bmp"`]);
      await sleep(500);
      assert.equal((await boxState(Game)).exitCode, null);
      await Game.page.keyboard.press('Enter');
      assert.equal(await Game.waitForExitCode(), 1);
      assert.equal(await Game.waitForEndReason(), 'failed');
      assert.deepEqual(Game.errors, []);
    } finally {
      await Game.close();
    }
  });
});
