// Takes a screenshot of the real page in headless Chromium, a second into a game with the
// site's pictures (scripts/screenshot-web), in a laptop's window of 1280 x 720.
// Usage: node screenshot.js OUTPUT.png [phone | box]
// phone: on a phone's screen (390 x 844, touch), the right arrow of the pad held.
// box: the page's own "GRATULUJEM" box over the playfield, in the laptop's window, as a won
// game ends: the site's background and figure, no key left.
import { at, decode24, drawSprite, sprite } from './lib/bmp.js';
import { launchChromium, waitFor } from './lib/browser.js';
import { GamePage, pictureFiles, wonAtFirstTick } from './lib/game-page.js';
import { readSiteFile, serveSite } from './lib/server.js';

const [Output, Kind] = process.argv.slice(2);
const Phone = Kind === 'phone';
const Server = await serveSite();
const Chromium = await launchChromium();

// The won game's box, shown until the screenshot is taken.
async function boxScreenshot() {
  const Game = await GamePage.open(Chromium.browser, Server.url,
    { viewport: { width: 1280, height: 720 } });
  Game.pressOk = false;
  try {
    await Game.waitForFrames(2, 'the first ticks');
    // The game won at its first tick (wonAtFirstTick's figure and keys), its figure a clear
    // picture of that size with the site's figure standing at its bottom right: the frame
    // under the box is the site's background with the site's figure on the floor.
    const Won = wonAtFirstTick();
    const Own = decode24(await readSiteFile('fimbo.bmp'));
    const Figure = sprite(Won.fimbo.width, Won.fimbo.height, at(Own, 0, 0), at(Own, 0, 0));
    drawSprite(Figure, Own, Figure.width - Own.width, Figure.height - Own.height);
    await Game.choosePictures({ ...Won.files, ...pictureFiles({
      pozadie: await readSiteFile('pozadie.bmp'), fimbo: Figure, kluc: Won.files['kluc0.bmp'] }) });
    await Game.waitForDialog(1);
    // The box's opening drawn, and the focus ring on its OK button settled.
    await new Promise((resolve) => setTimeout(resolve, 500));
    await Game.page.screenshot({ path: Output, captureBeyondViewport: false });
    if (Game.errors.length > 0) {
      throw new Error(`the page: ${Game.errors.join('; ')}`);
    }
  } finally {
    await Game.close();
  }
}

async function gameScreenshot() {
  const Page = await Chromium.browser.newPage();
  // On the desktop a laptop's window, the texts beside the playfield.
  await Page.setViewport(Phone
    ? { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true }
    : { width: 1280, height: 720 });
  await Page.goto(Server.url);
  // The default game's tenth tick or so: the keys have spread from where they started.
  await waitFor(() => Page.evaluate(() => document.title.startsWith('Fimbo')), 'the title');
  let finger = null;
  if (Phone) {
    const Right = await waitFor(() => Page.evaluate(() => {
      const Box = document.querySelector('#pad .right')?.getBoundingClientRect();
      return Box && Box.width > 0 ? { x: Box.left + Box.width / 2, y: Box.top + Box.height / 2 }
        : null;
    }), 'the pad');
    await new Promise((resolve) => setTimeout(resolve, 300));
    finger = await Page.touchscreen.touchStart(Right.x, Right.y);
  }
  const Start = Date.now();
  await waitFor(() => Date.now() - Start >= 1000, 'a second of play');
  // Within the viewport: capturing beyond it resizes the page, and SDL clears the canvas then.
  await Page.screenshot({ path: Output, captureBeyondViewport: false });
  await finger?.end();
}

try {
  await (Kind === 'box' ? boxScreenshot() : gameScreenshot());
} finally {
  await Chromium.close();
  await Server.close();
}
