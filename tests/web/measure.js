// Measures the web page in headless Chromium (scripts/measure-web): the download's sizes, the
// time from navigation to the first frame that is not white, and the CPU of the page's
// renderer (and of Chromium's other processes) per second of play, with the site's pictures;
// and the same CPU figures of the floor program in the same page (FIMBO_WEB_FLOOR: the
// directory of web_floor.js and web_floor.wasm). Usage: node measure.js SITE_DIR SECONDS RUNS
import { readFile, readdir } from 'node:fs/promises';
import path from 'node:path';
import { gzipSync } from 'node:zlib';
import { launchChromium, waitFor } from './lib/browser.js';
import { serveSite } from './lib/server.js';

const [Site, Seconds = '10', Runs = '3'] = process.argv.slice(2);
// FIMBO_MEASURE_VIEWPORT=phone: a phone's screen with touch (the pad shown, the canvas scaled
// down); otherwise the tests' desktop window, 1024 x 768.
const Viewport = process.env.FIMBO_MEASURE_VIEWPORT === 'phone'
  ? { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true } : null;

function median(values) {
  const Sorted = [...values].sort((a, b) => a - b);
  const Middle = Sorted.length >> 1;
  return Sorted.length % 2 ? Sorted[Middle] : (Sorted[Middle - 1] + Sorted[Middle]) / 2;
}

async function sizes() {
  const Rows = [];
  for (const Name of (await readdir(Site)).sort()) {
    const Bytes = await readFile(path.join(Site, Name));
    Rows.push({ name: Name, raw: Bytes.length, gzip: gzipSync(Bytes, { level: 9 }).length });
  }
  Rows.push({ name: 'all', raw: Rows.reduce((sum, row) => sum + row.raw, 0),
    gzip: Rows.reduce((sum, row) => sum + row.gzip, 0) });
  return Rows;
}

// CPU seconds so far of each of Chromium's processes, by process id: { id: { type, cpu } }.
async function processCpu(browser) {
  const Session = await browser.target().createCDPSession();
  const { processInfo } = await Session.send('SystemInfo.getProcessInfo');
  await Session.detach();
  return Object.fromEntries(processInfo.map(({ id, type, cpuTime }) =>
    [id, { type, cpu: cpuTime }]));
}

// The CPU seconds each kind of process (browser, renderer, GPU, utility) spent between two
// looks: a process that ended meanwhile counts nothing (its time is not known), one that
// started counts all of its own. Every page has a renderer of its own: the busiest is the
// page's ("renderer"); the others (earlier pages' that Chromium keeps a while, the spare one
// it starts for the next page, a service worker's) are "other renderers".
function cpuSpent(before, after) {
  const ByType = {};
  const Renderers = [];
  for (const [Id, { type, cpu }] of Object.entries(after)) {
    const Spent = cpu - (before[Id]?.cpu ?? 0);
    if (type === 'renderer') {
      Renderers.push(Spent);
    } else {
      ByType[type] = (ByType[type] ?? 0) + Spent;
    }
  }
  Renderers.sort((a, b) => b - a);
  ByType.renderer = Renderers[0] ?? 0;
  ByType['other renderers'] = Renderers.slice(1).reduce((sum, spent) => sum + spent, 0);
  return ByType;
}

// The first frame whose playfield is not plain white, timed from the start of navigation: a
// wrapper of putImageData installed before the page's scripts looks at each rectangle put.
function firstFrameWatch() {
  window.fimboFirstFrames = {};
  const Put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (image, left, top, ...rest) {
    Put.call(this, image, left, top, ...rest);
    const Now = performance.now();
    const Seen = window.fimboFirstFrames;
    Seen.first ??= Now;
    if (Seen.notWhite === undefined) {
      const Data = image.data;
      for (let I = 0; I < Data.length; I += 4) {
        const X = left + ((I >> 2) % image.width);
        const Y = top + Math.floor((I >> 2) / image.width);
        if (X < 800 && Y < 600 && (Data[I] & Data[I + 1] & Data[I + 2]) !== 255) {
          Seen.notWhite = Now;
          break;
        }
      }
    }
    if (Seen.notWhite !== undefined) {
      CanvasRenderingContext2D.prototype.putImageData = Put;
    }
  };
}

async function oneRun(chromium, url, before) {
  const Page = await chromium.browser.newPage();
  if (Viewport) {
    await Page.setViewport(Viewport);
  }
  await Page.evaluateOnNewDocument(firstFrameWatch);
  if (before) {
    await Page.evaluateOnNewDocument(before);
  }
  await Page.goto(url);
  const Frames = await waitFor(() => Page.evaluate(() =>
    (window.fimboFirstFrames.notWhite === undefined ? null : window.fimboFirstFrames)),
    'the first frame that is not white');
  // The canvas's own size: the game's and the floor's must be the same for the figures to
  // compare the same page.
  const CanvasSize = await Page.evaluate(() => {
    const Canvas = document.getElementById('canvas');
    return `${Canvas.width}x${Canvas.height}`;
  });
  // Play: from one second in (loading and compiling done) for SECONDS, nothing pressed.
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const Session = await Page.createCDPSession();
  await Session.send('Performance.enable');
  const metrics = async () => Object.fromEntries((await Session.send('Performance.getMetrics'))
    .metrics.map(({ name, value }) => [name, value]));
  const CpuBefore = await processCpu(chromium.browser);
  const MetricsBefore = await metrics();
  const WallBefore = performance.now();
  await new Promise((resolve) => setTimeout(resolve, Number(Seconds) * 1000));
  const CpuAfter = await processCpu(chromium.browser);
  const MetricsAfter = await metrics();
  const Wall = (performance.now() - WallBefore) / 1000;
  await Session.detach();
  await Page.close();
  const PerSecond = {};
  for (const [Type, Cpu] of Object.entries(cpuSpent(CpuBefore, CpuAfter))) {
    PerSecond[Type] = Cpu / Wall * 1000;
  }
  return {
    canvas: CanvasSize,
    firstFrame: Frames.first,
    firstNotWhite: Frames.notWhite,
    cpuMsPerSecond: PerSecond,
    taskMsPerSecond: (MetricsAfter.TaskDuration - MetricsBefore.TaskDuration) / Wall * 1000,
    scriptMsPerSecond: (MetricsAfter.ScriptDuration - MetricsBefore.ScriptDuration) / Wall * 1000,
  };
}

// All of Chromium: every process's CPU per second.
function allOf(result) {
  return Object.values(result.cpuMsPerSecond).reduce((sum, spent) => sum + spent, 0);
}

// Prints a page's medians and returns its canvas's size.
function report({ label, withFirstFrames, results: Results }) {
  const Medians = {
    ...(withFirstFrames ? {
      'navigation to the first frame (white), ms': median(Results.map((r) => r.firstFrame)),
      'navigation to the first frame that is not white, ms':
        median(Results.map((r) => r.firstNotWhite)),
      'first frame to the first that is not white, ms':
        median(Results.map((r) => r.firstNotWhite - r.firstFrame)),
    } : {}),
    'renderer CPU per second of play, ms': median(Results.map((r) => r.cpuMsPerSecond.renderer)),
    'other renderers CPU per second, ms':
      median(Results.map((r) => r.cpuMsPerSecond['other renderers'])),
    'browser CPU per second, ms': median(Results.map((r) => r.cpuMsPerSecond.browser ?? 0)),
    'GPU process CPU per second, ms': median(Results.map((r) => r.cpuMsPerSecond.GPU ?? 0)),
    'all of Chromium CPU per second, ms': median(Results.map(allOf)),
    'renderer main thread busy (TaskDuration) per second, ms':
      median(Results.map((r) => r.taskMsPerSecond)),
    'of it in script (ScriptDuration), ms': median(Results.map((r) => r.scriptMsPerSecond)),
  };
  console.log(`== ${label}: medians of ${Runs} runs of ${Seconds} s`);
  for (const [name, value] of Object.entries(Medians)) {
    console.log(`${name}: ${value.toFixed(2)}`);
  }
  return [...new Set(Results.map((r) => r.canvas))].join(', ');
}

// Measures the pages ({ label, url, before, withFirstFrames }) run by run in turn, so that
// what else the machine does meanwhile falls on each alike; each page in a Chromium of its own,
// so that no other page's processes, kept a while by the browser, are counted with it.
async function measure(pages) {
  const Measured = [];
  try {
    for (const Page of pages) {
      Measured.push({ ...Page, results: [], chromium: await launchChromium() });
    }
    for (let Run = 0; Run < Number(Runs); ++Run) {
      for (const Page of Measured) {
        const Result = await oneRun(Page.chromium, Page.url, Page.before);
        Page.results.push(Result);
        console.log(`${Page.label} run ${Run + 1}: ${JSON.stringify(Result, (key, value) =>
          (typeof value === 'number' ? Math.round(value * 100) / 100 : value))}`);
      }
    }
  } finally {
    await Promise.all(Measured.map((page) => page.chromium.close()));
  }
  return Measured;
}

// The floor program (bench/web_floor.cpp) in the same page, in place of the game, when its
// directory is given; FIMBO_WEB_FLOOR_BEFORE: a script the floor's page runs before its own
// (what a page's use of the Gamepad API costs the browser, say: "addEventListener('load', () =>
// addEventListener('gamepadconnected', () => {}))"; one added before the page's own scripts
// was seen to start nothing). FIMBO_WEB_GAME_BEFORE: the same for the game's page, measured once
// more after the plain game (what the game would cost without its gamepad listener, say).
const Floor = process.env.FIMBO_WEB_FLOOR;
const FloorBefore = process.env.FIMBO_WEB_FLOOR_BEFORE;
const GameBefore = process.env.FIMBO_WEB_GAME_BEFORE;

const Server = await serveSite();
try {
  console.log('== sizes (bytes; gzip -9)');
  for (const Row of await sizes()) {
    console.log(`${Row.name.padEnd(12)} ${String(Row.raw).padStart(9)} ${String(Row.gzip).padStart(9)}`);
  }
  const Pages = [{ label: 'the game', url: Server.url, withFirstFrames: true }];
  if (GameBefore) {
    Pages.push({ label: `the game after ${GameBefore}`, url: Server.url, before: GameBefore });
  }
  let FloorServer = null;
  if (Floor) {
    FloorServer = await serveSite({ replace: {
      'fimbo.js': await readFile(path.join(Floor, 'web_floor.js')),
      // The page fetches the program's WebAssembly itself, by the game's name.
      'fimbo.wasm': await readFile(path.join(Floor, 'web_floor.wasm')),
    } });
    Pages.push({ label: 'the floor program', url: FloorServer.url, floor: true });
    if (FloorBefore) {
      Pages.push({ label: `the floor program after ${FloorBefore}`, url: FloorServer.url,
        before: FloorBefore, floor: true });
    }
  }
  try {
    const Measured = await measure(Pages);
    const Canvases = Measured.map(report);
    if (new Set(Canvases).size > 1) {
      throw new Error(`The pages' canvases differ (${Canvases.join('; ')}): the figures ` +
        'compare different pages');
    }
    // Each page's all of Chromium against the floor's, the medians', and run by run.
    const FloorPage = Measured.find((page) => page.floor);
    if (FloorPage) {
      console.log('== all of Chromium against the floor program\'s');
      for (const Page of Measured.filter((page) => !page.floor)) {
        const ByRun = Page.results.map((result, run) =>
          (allOf(result) / allOf(FloorPage.results[run])).toFixed(2));
        console.log(`${Page.label}: ${(median(Page.results.map(allOf)) /
          median(FloorPage.results.map(allOf))).toFixed(2)} (run by run ${ByRun.join(', ')})`);
      }
    }
  } finally {
    await FloorServer?.close();
  }
} finally {
  await Server.close();
}
