// What most suites of the page's tests share: the site served and one browser, started before
// the suite's tests and ended after them.
import { after, before } from 'node:test';
import { launchBrowser } from './browser.js';
import { serveSite } from './server.js';

// Called inside a describe: registers its before and after hooks; returns { browser (the
// puppeteer browser), url (the site's) }, there once the suite has started.
export function siteAndBrowser() {
  let site = null;
  let launched = null;
  before(async () => {
    site = await serveSite();
    launched = await launchBrowser();
  });
  after(async () => {
    await launched?.close();
    await site?.close();
  });
  return {
    get browser() {
      return launched.browser;
    },
    get url() {
      return site.url;
    },
  };
}
