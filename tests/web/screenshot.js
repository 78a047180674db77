// Takes a screenshot of the real page in headless Chromium, a second into a game with the
// site's pictures (scripts/screenshot-web), in a laptop's window of 1280 x 720.
// Usage: node screenshot.js OUTPUT.png [phone]
// phone: on a phone's screen (390 x 844, touch), the right arrow of the pad held.
import { launchChromium, waitFor } from './lib/browser.js';
import { serveSite } from './lib/server.js';

const [Output, Kind] = process.argv.slice(2);
const Phone = Kind === 'phone';
const Server = await serveSite();
const Chromium = await launchChromium();
try {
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
} finally {
  await Chromium.close();
  await Server.close();
}
