// Takes a screenshot of the real page in headless Chromium, a second into a game with the
// site's pictures (scripts/screenshot-web). Usage: node screenshot.js OUTPUT.png
import { launchChromium, waitFor } from './lib/browser.js';
import { serveSite } from './lib/server.js';

const [Output] = process.argv.slice(2);
const Server = await serveSite();
const Chromium = await launchChromium();
try {
  const Page = await Chromium.browser.newPage();
  await Page.setViewport({ width: 801, height: 680 });
  await Page.goto(Server.url);
  // The default game's tenth tick or so: the keys have spread from where they started.
  await waitFor(() => Page.evaluate(() => document.title.startsWith('Fimbo')), 'the title');
  const Start = Date.now();
  await waitFor(() => Date.now() - Start >= 1000, 'a second of play');
  const Height = await Page.evaluate(() => document.getElementById('controls')
    .getBoundingClientRect().bottom + 8);
  // Within the viewport: capturing beyond it resizes the page, and SDL clears the canvas then.
  await Page.screenshot({ path: Output, clip: { x: 0, y: 0, width: 801, height: Height },
    captureBeyondViewport: false });
} finally {
  await Chromium.close();
  await Server.close();
}
