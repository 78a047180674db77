// The game's page in a browser tab, with what a test needs to watch it: every frame put on the
// canvas (recorded by a wrapper of putImageData installed before the page's own scripts run),
// the message boxes with the frame under each, and the canvas's pixels.
import assert from 'node:assert/strict';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { compare, decode24, encode24, picture, placePattern, set, sprite, startFrame }
  from './bmp.js';
import { waitFor } from './browser.js';
import { readSiteFile } from './server.js';

export const PictureNames = ['pozadie.bmp', 'fimbo.bmp', 'kluc0.bmp', 'kluc1.bmp', 'kluc2.bmp',
  'kluc3.bmp'];
export const MessageBoxTitle = 'Fimbo';
// Keys keep their top edge within 0 ... 400 at the end of every tick.
export const KeysLowestTop = 400;

// Runs in the page before its scripts. A frame is everything put on the canvas in one task of
// the page; it is recorded once that task is done, with the time, whether the playfield was
// white in each rectangle put (whites), and where the colour window.fimboTrack is (when set).
function recorder() {
  const Record = { frames: [], boxes: [], pending: null };
  window.fimboRecord = Record;
  // What the page's Content-Security-Policy refused (Firefox's own /favicon.ico aside).
  window.fimboRefused = [];
  document.addEventListener('securitypolicyviolation', (event) => {
    if (!/\/favicon\.ico$/.test(event.blockedURI)) {
      window.fimboRefused.push(`${event.violatedDirective} ${event.blockedURI}`);
    }
  });
  const Put = CanvasRenderingContext2D.prototype.putImageData;
  const isWhite = (image, left, top) => {
    const Data = image.data;
    for (let y = 0; y < image.height; ++y) {
      for (let x = 0; x < image.width; ++x) {
        if (left + x < 800 && top + y < 600) {
          const I = (y * image.width + x) * 4;
          if (Data[I] !== 255 || Data[I + 1] !== 255 || Data[I + 2] !== 255) {
            return false;
          }
        }
      }
    }
    return true;
  };
  const track = (context) => {
    const Colour = window.fimboTrack;
    if (!Colour) {
      return null;
    }
    const Data = context.getImageData(0, 0, 800, 600).data;
    let Left = 800;
    let Top = 600;
    let Right = -1;
    let Bottom = -1;
    for (let I = 0; I < Data.length; I += 4) {
      if (Data[I] === Colour[0] && Data[I + 1] === Colour[1] && Data[I + 2] === Colour[2]) {
        const X = (I >> 2) % 800;
        const Y = Math.floor((I >> 2) / 800);
        Left = Math.min(Left, X);
        Right = Math.max(Right, X);
        Top = Math.min(Top, Y);
        Bottom = Math.max(Bottom, Y);
      }
    }
    return Right < 0 ? null : { left: Left, top: Top, right: Right + 1, bottom: Bottom + 1 };
  };
  CanvasRenderingContext2D.prototype.putImageData = function (image, left, top, ...rest) {
    Put.call(this, image, left, top, ...rest);
    if (Record.pending === null) {
      Record.pending = { time: performance.now(), rects: [], whites: [] };
      queueMicrotask(() => {
        const Frame = Record.pending;
        Record.pending = null;
        Frame.figure = track(this);
        Record.frames.push(Frame);
      });
    }
    Record.pending.rects.push([left, top, image.width, image.height]);
    Record.pending.whites.push(isWhite(image, left, top));
  };
  // The page's own message box, as it opens: its text ("title\n\ntext") and the frame under it.
  const ShowModal = HTMLDialogElement.prototype.showModal;
  HTMLDialogElement.prototype.showModal = function () {
    const Canvas = document.getElementById('canvas');
    let Binary = '';
    if (Canvas.width > 0 && Canvas.height > 0) {
      const Data = Canvas.getContext('2d').getImageData(0, 0, Canvas.width, Canvas.height).data;
      for (let I = 0; I < Data.length; I += 0x8000) {
        Binary += String.fromCharCode.apply(null, Data.subarray(I, I + 0x8000));
      }
    }
    const Text = `${this.querySelector('h2')?.textContent ?? ''}\n\n` +
      `${this.querySelector('#box-text')?.textContent ?? ''}`;
    // frames: how many frames were put so far, the one in progress (under the box) included.
    Record.boxes.push({ text: Text,
      frames: Record.frames.length + (Record.pending === null ? 0 : 1),
      width: Canvas.width, height: Canvas.height, frame: btoa(Binary) });
    ShowModal.call(this);
    window.fimboBoxShown?.(Text);
  };
  // The page has boxes of its own: the browser's are never used.
  window.alert = (text) => {
    throw new Error(`window.alert called: ${text}`);
  };
}

// RGBA bytes (base64) of a width x height canvas as a picture.
function toPicture(base64, width, height) {
  const Bytes = Buffer.from(base64, 'base64');
  const Image = picture(width, height, [0, 0, 0]);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const I = (y * width + x) * 4;
      set(Image, x, y, [Bytes[I], Bytes[I + 1], Bytes[I + 2]]);
    }
  }
  return Image;
}

export class GamePage {
  constructor(page) {
    this.page = page;
    this.dialogs = [];       // the texts of the page's message boxes, in order
    this.errors = [];        // errors of the page's scripts
    this.directories = [];   // the chosen pictures' files, kept until the page is closed
    // OK pressed on every page's box as it opens, unless a test presses it itself.
    this.pressOk = true;
    // The browser's own boxes are never the page's: each is an error, and dismissed.
    page.on('dialog', async (dialog) => {
      this.errors.push(`the browser's ${dialog.type()} box: ${dialog.message()}`);
      await dialog.dismiss();
    });
    // Firefox asks for /favicon.ico on its own and reports the page's policy refusing it as an
    // error of the page; the page names no icon, so that is no error of its scripts. A reload
    // while the page still fetches its pictures through the worker aborts those fetches, and
    // Firefox reports each as a load of no address (an empty URL) that the worker failed: the
    // page that made them is being left, and the page names the file of any fetch that fails.
    page.on('pageerror', (error) => {
      if (!/Content-Security-Policy.*\/favicon\.ico/.test(error.message) &&
          !/^Failed to load ‘’\. A ServiceWorker intercepted the request/.test(error.message)) {
        this.errors.push(error.message);
      }
    });
  }

  // Opens the page in a new tab. track: the colour whose place each frame records; viewport:
  // puppeteer's viewport (a phone's, with touch, say), set before the page loads; prepare: a
  // function run in the page before its scripts, with prepareArgument.
  static async open(browser, url, { track = null, viewport = null, prepare = null,
    prepareArgument = null } = {}) {
    const Page = await browser.newPage();
    const Game = new GamePage(Page);
    await Page.exposeFunction('fimboBoxShown', async (text) => {
      Game.dialogs.push(text);
      // Pressed until the box is closed: a click the page was too busy to take is tried again.
      for (let Tries = 0; Game.pressOk && Tries < 50; ++Tries) {
        await Page.click('#box-ok').catch(() => {});
        const Open = await Page.evaluate(() => document.getElementById('box')?.open ?? false)
          .catch(() => false);
        if (!Open) {
          break;
        }
        await new Promise((resolve) => {
          setTimeout(resolve, 100);
        });
      }
    });
    if (viewport) {
      await Page.setViewport(viewport);
    }
    if (prepare) {
      await Page.evaluateOnNewDocument(prepare, prepareArgument);
    }
    await Page.evaluateOnNewDocument(recorder);
    if (track) {
      await Page.evaluateOnNewDocument((colour) => {
        window.fimboTrack = colour;
      }, track);
    }
    await Page.goto(url);
    return Game;
  }

  async frames() {
    // white: the playfield was white in every rectangle.
    return this.page.evaluate(() => window.fimboRecord.frames.map(
      ({ time, whites, figure, rects }) => ({ time, whites, white: whites.every(Boolean), figure,
        rects })));
  }

  async boxes() {
    return this.page.evaluate(() => window.fimboRecord.boxes);
  }

  // Waits until at least count frames were put on the canvas; resolves to all of them.
  async waitForFrames(count, what = `${count} frames`) {
    return waitFor(async () => {
      const Frames = await this.frames();
      return Frames.length >= count ? Frames : null;
    }, what);
  }

  // Where the canvas's picture is shown in the page, in CSS pixels ({ left, top, width,
  // height }), with the window's size and the page's scroll offsets and zoom.
  async shownPicture() {
    return this.page.evaluate(() => {
      const Canvas = document.getElementById('canvas');
      const Box = Canvas.getBoundingClientRect();
      const Scale = Math.min(Box.width / Canvas.width, Box.height / Canvas.height);
      const Style = getComputedStyle(Canvas);
      const [X, Y] = Style.objectPosition.split(' ').map((value) => parseFloat(value) / 100);
      const Width = Canvas.width * Scale;
      const Height = Canvas.height * Scale;
      return { left: Box.left + (Box.width - Width) * X, top: Box.top + (Box.height - Height) * Y,
        width: Width, height: Height, fit: Style.objectFit, windowWidth: window.innerWidth,
        windowHeight: window.innerHeight, scrollX: window.scrollX, scrollY: window.scrollY,
        scrollsX: document.documentElement.scrollWidth > window.innerWidth,
        scrollsY: document.documentElement.scrollHeight > window.innerHeight,
        zoom: window.visualViewport?.scale ?? 1 };
    });
  }

  // The page's parts as shown: the boxes ({ left, top, right, bottom, width, height }) of the
  // title, the framed playfield (stage), the room it may take, the texts (info) and the pad
  // (null where not shown); the frame's width; the least font size of any text shown; the
  // window's size and whether the page scrolls.
  async layout() {
    return this.page.evaluate(() => {
      const box = (element) => {
        if (getComputedStyle(element).display === 'none') {
          return null;
        }
        const { left, top, right, bottom, width, height } = element.getBoundingClientRect();
        return { left, top, right, bottom, width, height };
      };
      const byId = (id) => box(document.getElementById(id));
      let Smallest = Infinity;
      const Texts = document.querySelectorAll('h1, #info p, #info .button, #title button');
      for (const Text of Texts) {
        if (box(Text) !== null && Text.getBoundingClientRect().width > 0 &&
          Text.textContent.trim() !== '') {
          Smallest = Math.min(Smallest, parseFloat(getComputedStyle(Text).fontSize));
        }
      }
      // The title's box, its contents included (a heading or button that overflows it).
      const Title = byId('title');
      for (const Part of document.querySelectorAll('#title > *')) {
        const Found = box(Part);
        if (Found !== null && Found.width > 0) {
          Title.left = Math.min(Title.left, Found.left);
          Title.top = Math.min(Title.top, Found.top);
          Title.right = Math.max(Title.right, Found.right);
          Title.bottom = Math.max(Title.bottom, Found.bottom);
        }
      }
      Title.width = Title.right - Title.left;
      Title.height = Title.bottom - Title.top;
      return { title: Title, stage: byId('stage'), room: byId('room'),
        info: byId('info'), pad: byId('pad'),
        frame: parseFloat(getComputedStyle(document.getElementById('stage')).borderTopWidth),
        smallestText: Smallest, windowWidth: window.innerWidth, windowHeight: window.innerHeight,
        scrollsX: document.documentElement.scrollWidth > window.innerWidth,
        scrollsY: document.documentElement.scrollHeight > window.innerHeight };
    });
  }

  // The touch pad's keys as shown ({ Left: { x, y, width, height }, ... } by their labels,
  // x and y the middle), or null when the pad is not shown.
  async padKeys() {
    return this.page.evaluate(() => {
      const Pad = document.getElementById('pad');
      if (getComputedStyle(Pad).display === 'none') {
        return null;
      }
      const Keys = {};
      for (const Key of Pad.querySelectorAll('button')) {
        const Box = Key.getBoundingClientRect();
        Keys[Key.getAttribute('aria-label')] = { x: Box.left + Box.width / 2,
          y: Box.top + Box.height / 2, left: Box.left, top: Box.top, width: Box.width,
          height: Box.height };
      }
      return Keys;
    });
  }

  async canvas() {
    const { base64, width, height } = await this.page.evaluate(() => {
      const Canvas = document.getElementById('canvas');
      const Data = Canvas.getContext('2d').getImageData(0, 0, Canvas.width, Canvas.height).data;
      let Binary = '';
      for (let I = 0; I < Data.length; I += 0x8000) {
        Binary += String.fromCharCode.apply(null, Data.subarray(I, I + 0x8000));
      }
      return { base64: btoa(Binary), width: Canvas.width, height: Canvas.height };
    });
    return toPicture(base64, width, height);
  }

  static boxFrame(box) {
    return toPicture(box.frame, box.width, box.height);
  }

  // The exit code the page reports once the game has ended.
  async waitForExitCode() {
    const Code = await waitFor(() => this.page.$eval('#state', (state) =>
      state.dataset.exitCode ?? null), 'the end of the game');
    return Code === '' ? null : Number(Code);
  }

  // Why the game ended, as the page says it: 'won', 'closed', 'failed' or 'refused' (chosen
  // files refused unread).
  async waitForEndReason() {
    return waitFor(() => this.page.$eval('#state', (state) => state.dataset.endReason ?? null),
      'the end of the game');
  }

  // The page's message as a player sees it: its text, whether it lies over the playfield (it
  // covers the canvas's middle and its corners), its text's size in CSS pixels, and the
  // labels of the buttons shown with it.
  async shownMessage() {
    return this.page.evaluate(() => {
      const Message = document.getElementById('message');
      const Canvas = document.getElementById('canvas').getBoundingClientRect();
      const Box = Message.getBoundingClientRect();
      const Points = [[0.5, 0.5], [0.02, 0.02], [0.98, 0.02], [0.02, 0.98], [0.98, 0.98]];
      const Over = !Message.hidden && Points.every(([X, Y]) => Message.contains(
        document.elementFromPoint(Canvas.left + Canvas.width * X, Canvas.top + Canvas.height * Y)));
      const Inside = Box.left >= 0 && Box.top >= 0 && Box.right <= window.innerWidth + 0.5 &&
        Box.bottom <= window.innerHeight + 0.5;
      const Buttons = [...Message.querySelectorAll('button, .button')]
        .filter((button) => !button.hidden && button.getBoundingClientRect().width > 0)
        .map((button) => button.textContent);
      return { text: Message.hidden ? '' : document.getElementById('state').textContent,
        over: Over, inside: Inside,
        fontSize: parseFloat(getComputedStyle(document.getElementById('state')).fontSize),
        buttons: Buttons };
    });
  }

  async stateText() {
    return this.page.$eval('#state', (state) => (state.hidden ? '' : state.textContent));
  }

  async waitForDialog(count = 1) {
    return waitFor(() => (this.dialogs.length >= count ? this.dialogs : null),
      `message box ${count}`);
  }

  // Chooses these pictures ({ name: picture or bytes }) in the page's file chooser.
  async choosePictures(pictures) {
    const Directory = await mkdtemp(path.join(os.tmpdir(), 'fimbo-pictures-'));
    this.directories.push(Directory);
    const Paths = [];
    for (const [name, image] of Object.entries(pictures)) {
      const File = path.join(Directory, name);
      await writeFile(File, Buffer.isBuffer(image) ? image : encode24(image));
      Paths.push(File);
    }
    const Chooser = await this.page.$('#pictures');
    await Chooser.uploadFile(...Paths);
  }

  // Chooses these files (paths) in the page's file chooser.
  async chooseFiles(paths) {
    const Chooser = await this.page.$('#pictures');
    await Chooser.uploadFile(...paths);
  }

  async close() {
    await this.page.close();
    for (const Directory of this.directories) {
      await rm(Directory, { recursive: true, force: true });
    }
  }
}

// The six files of one set of pictures: the background, the figure and one key frame for all
// four.
export function pictureFiles({ pozadie, fimbo, kluc }) {
  return { 'pozadie.bmp': pozadie, 'fimbo.bmp': fimbo, 'kluc0.bmp': kluc, 'kluc1.bmp': kluc,
    'kluc2.bmp': kluc, 'kluc3.bmp': kluc };
}

// Pictures whose game is won at its first tick: a figure this big with key frames this big,
// so that every key covers the figure's catch point (600, 320) from the start.
export function wonAtFirstTick() {
  const Pozadie = placePattern(800, 600);
  const Fimbo = sprite(600, 560, [200, 60, 30]);
  return { pozadie: Pozadie, fimbo: Fimbo, files: pictureFiles({ pozadie: Pozadie, fimbo: Fimbo,
    kluc: sprite(399, 199, [250, 210, 0]) }) };
}

// Asserts that the game's first ticks show the default game's start wherever no key reaches:
// the site's background with its figure on the floor, and the grey strips.
export async function assertDefaultStart(game) {
  await game.waitForFrames(4, 'the first ticks');
  const Expected = startFrame(decode24(await readSiteFile('pozadie.bmp')),
    decode24(await readSiteFile('fimbo.bmp')));
  const Reach = KeysLowestTop + decode24(await readSiteFile('kluc1.bmp')).height + 1;
  const Differences = compare(await game.canvas(), Expected,
    { left: 0, top: Reach, width: 801, height: 601 - Reach });
  assert.equal(Differences.count, 0, Differences.firstFew);
}
