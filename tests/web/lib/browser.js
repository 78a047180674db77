// Debian's Chromium, headless, with a fresh profile, driven by puppeteer-core; ended by its
// process id however the test ends.
import { mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

export const ChromiumPath = process.env.FIMBO_CHROMIUM ?? '/usr/bin/chromium';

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
