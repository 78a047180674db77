// Debian's Chromium (or Firefox ESR), headless, with a fresh profile, driven by puppeteer-core;
// ended by its process id however the test ends.
import { mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

export const ChromiumPath = process.env.FIMBO_CHROMIUM ?? '/usr/bin/chromium';
export const FirefoxPath = process.env.FIMBO_FIREFOX ?? '/usr/bin/firefox-esr';
// The browser the page's tests run in: FIMBO_BROWSER=firefox for Firefox ESR (through WebDriver
// BiDi), Chromium otherwise.
export const BrowserName = process.env.FIMBO_BROWSER === 'firefox' ? 'firefox' : 'chromium';

export async function launchBrowser() {
  return BrowserName === 'firefox' ? launchFirefox() : launchChromium();
}

export async function launchFirefox() {
  const Profile = await mkdtemp(path.join(os.tmpdir(), 'fimbo-firefox-'));
  const Browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: FirefoxPath,
    headless: true,
    userDataDir: Profile,
    defaultViewport: { width: 1024, height: 768 },
    // No updates, telemetry or first-run pages: the browser talks only to the test's server.
    extraPrefsFirefox: {
      'app.update.enabled': false,
      'browser.shell.checkDefaultBrowser': false,
      'datareporting.policy.dataSubmissionEnabled': false,
      'toolkit.telemetry.enabled': false,
    },
    handleSIGINT: false,
    handleSIGTERM: false,
    handleSIGHUP: false,
  });
  return closable(Browser, Profile);
}

export async function launchChromium() {
  const Profile = await mkdtemp(path.join(os.tmpdir(), 'fimbo-chromium-'));
  const Args = ['--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${Profile}`];
  // Chromium's sandbox refuses to run as root; nowhere else is it switched off.
  if (process.getuid?.() === 0) {
    Args.push('--no-sandbox');
  }
  const Browser = await puppeteer.launch({
    executablePath: ChromiumPath,
    headless: true,
    args: Args,
    defaultViewport: { width: 1024, height: 768 },
    handleSIGINT: false,
    handleSIGTERM: false,
    handleSIGHUP: false,
  });
  return closable(Browser, Profile);
}

// The browser, with close(): ends it (by its process id when it does not end by itself) and
// removes its profile.
function closable(Browser, Profile) {
  const Pid = Browser.process().pid;
  return {
    browser: Browser,
    pid: Pid,
    async close() {
      try {
        await Promise.race([Browser.close(), new Promise((resolve) => setTimeout(resolve, 5000))]);
      } finally {
        try {
          process.kill(Pid, 'SIGKILL');  // Still there when closing did not end it.
        } catch {
          // Already gone.
        }
        await rm(Profile, { recursive: true, force: true });
      }
    },
  };
}

// Asks condition again every few milliseconds until it returns a truthy value or limit ms have
// passed; resolves to that value, or throws naming what was awaited.
export async function waitFor(condition, what, limit = 10000) {
  const Deadline = Date.now() + limit;
  for (;;) {
    const Value = await condition();
    if (Value) {
      return Value;
    }
    if (Date.now() >= Deadline) {
      throw new Error(`gave up waiting for ${what} after ${limit} ms`);
    }
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
}
