// The page's chooser takes the pictures as the desktop finds them: their names in any case,
// the exact name winning; a folder or unreadable entry among them named, never an unhandled
// error; a file over the game's limit refused by its size, said exactly in the limit's units;
// and files left out or missing named after the game's error.
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, rm, truncate, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { after, describe, it } from 'node:test';
import { encode24 } from './lib/bmp.js';
import { BrowserName, waitFor } from './lib/browser.js';
import { GamePage, MessageBoxTitle, wonAtFirstTick } from './lib/game-page.js';
import { siteAndBrowser } from './lib/suite.js';

// The game's limit (limits.js): 65 MiB.
const Limit = 65 * 1024 * 1024;

function renamed(files, rename) {
  return Object.fromEntries(Object.entries(files).map(([name, bytes]) => [rename(name), bytes]));
}

describe('the page\'s chooser', () => {
  const Suite = siteAndBrowser();
  const Folders = [];
  after(async () => {
    for (const Folder of Folders) {
      await rm(Folder, { recursive: true, force: true });
    }
  });

  // Writes the files ({ name: picture or bytes, or null for a folder, or a number for a file of
  // that many zero bytes }) into a folder of their own; resolves to their paths.
  async function written(files) {
    const Folder = await mkdtemp(path.join(os.tmpdir(), 'fimbo-chooser-'));
    Folders.push(Folder);
    const Paths = [];
    for (const [Name, Content] of Object.entries(files)) {
      const File = path.join(Folder, Name);
      if (Content === null) {
        await mkdir(File);
      } else if (typeof Content === 'number') {
        await writeFile(File, '');
        await truncate(File, Content);
      } else {
        await writeFile(File, Buffer.isBuffer(Content) ? Content : encode24(Content));
      }
      Paths.push(File);
    }
    return Paths;
  }

  const Won = wonAtFirstTick().files;
  const Cases = [
    { name: 'all six named in capitals', files: renamed(Won, (name) => name.toUpperCase()),
      box: 'GRATULUJEM', reason: 'won' },
    { name: 'names in mixed case', files: renamed(Won, (name) => name[0].toUpperCase() +
      name.slice(1)), box: 'GRATULUJEM', reason: 'won' },
    { name: 'the exact name beside another case of it',
      files: { ...Won, 'Pozadie.bmp': Buffer.from('not a picture') }, box: 'GRATULUJEM',
      reason: 'won' },
    { name: 'a folder among them', files: { ...Won, 'pozadie.bmp': null },
      skip: BrowserName === 'firefox' ? 'Firefox\'s driver chooses no folder' : false,
      says: 'Unable to open file "pozadie.bmp": a folder, or a file that cannot be read.',
      reason: 'refused' },
    { name: 'a file of exactly the limit', files: { ...Won, 'kluc0.bmp': Limit },
      box: 'Wrong image format: "kluc0.bmp"', reason: 'failed' },
    { name: 'a file one byte over the limit', files: { ...Won, 'kluc0.bmp': Limit + 1 },
      says: 'Wrong image format: "kluc0.bmp" (68,157,441 bytes): larger than any picture the ' +
        'game reads (68,157,440 bytes, 65 MiB at most).', reason: 'refused' },
    { name: 'another file and one missing', files: { ...Object.fromEntries(Object.entries(Won)
      .filter(([name]) => name !== 'kluc3.bmp')), 'photo.png': Buffer.from('png') },
    box: 'Unable to open file "kluc3.bmp"', reason: 'failed',
    advice: 'Not one of the six, left out: "photo.png". Missing: "kluc3.bmp".' },
  ];
  for (const Case of Cases) {
    it(`takes ${Case.name}`, { skip: Case.skip ?? false }, async () => {
      const Game = await GamePage.open(Suite.browser, Suite.url);
      try {
        await Game.waitForFrames(2, 'the default game');
        await Game.chooseFiles(await written(Case.files));
        assert.equal(await Game.waitForEndReason(), Case.reason);
        assert.deepEqual(Game.dialogs, Case.box ? [`${MessageBoxTitle}\n\n${Case.box}`] : []);
        if (Case.says) {
          assert.match(await Game.stateText(), new RegExp(`^${Case.says.replace(/[.()"]/g,
            '\\$&')}`));
        }
        if (Case.advice) {
          await waitFor(async () => (await Game.stateText()).includes(Case.advice),
            'the page to name the files');
        }
        assert.deepEqual(Game.errors, []);
      } finally {
        await Game.close();
      }
    });
  }
});
