// Where Chromium's time goes while the page plays (scripts/trace-web): a trace of every
// process (CDP Tracing) over SECONDS of play, nothing pressed, summed per process and per task
// (the task's name, and where it was posted from); for the game, and for the floor program in
// the same page (FIMBO_WEB_FLOOR, as measure.js). The traces stay in the temporary directory,
// for chrome://tracing or Perfetto. The site is the tests' (FIMBO_WEB_SITE).
// Usage: node trace.js [SECONDS [TOP]]    (default: 10 s, the 25 busiest tasks)
import { readFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { launchChromium } from './lib/browser.js';
import { serveSite } from './lib/server.js';

const [Seconds = '10', Top = '25'] = process.argv.slice(2);
const Categories = ['toplevel', 'toplevel.flow', 'ipc', 'mojom', 'blink', 'cc', 'gpu', 'viz',
  'input', 'renderer_host', 'browser', 'content', 'navigation', 'devtools.timeline',
  'disabled-by-default-devtools.timeline', 'v8', 'loading', 'accessibility'];

async function traceOf(chromium, url, label) {
  const Page = await chromium.browser.newPage();
  await Page.goto(url);
  // Loaded, compiled and playing: measure.js sees the first frame well within this.
  await new Promise((resolve) => setTimeout(resolve, 3000));
  const File = path.join(os.tmpdir(), `fimbo-trace-${label}.json`);
  await Page.tracing.start({ path: File, categories: Categories });
  await new Promise((resolve) => setTimeout(resolve, Number(Seconds) * 1000));
  await Page.tracing.stop();
  await Page.close();
  return { file: File, events: JSON.parse(await readFile(File, 'utf8')).traceEvents };
}

// Per process type: the summed time of the top-level tasks (toplevel category, depth 0 of each
// thread), and per task name and posting place.
function summary(events) {
  const ProcessName = new Map();
  const ThreadName = new Map();
  for (const Event of events) {
    if (Event.ph === 'M' && Event.name === 'process_name') {
      ProcessName.set(Event.pid, Event.args.name);
    } else if (Event.ph === 'M' && Event.name === 'thread_name') {
      ThreadName.set(`${Event.pid}:${Event.tid}`, Event.args.name);
    }
  }
  const Timed = events.filter((e) => e.ph === 'X' && e.dur !== undefined);
  const Start = Math.min(...Timed.map((e) => e.ts));
  const End = Math.max(...Timed.map((e) => e.ts + e.dur));
  const Wall = (End - Start) / 1e6;
  const Rows = new Map();
  const PerProcess = new Map();
  // Only events not nested in another of the same thread: the thread's top-level work.
  const ByThread = new Map();
  for (const Event of Timed) {
    const Key = `${Event.pid}:${Event.tid}`;
    if (!ByThread.has(Key)) {
      ByThread.set(Key, []);
    }
    ByThread.get(Key).push(Event);
  }
  for (const [Key, List] of ByThread) {
    List.sort((a, b) => a.ts - b.ts || b.dur - a.dur);
    let OpenUntil = -1;
    const Pid = Number(Key.split(':')[0]);
    const Process = ProcessName.get(Pid) ?? String(Pid);
    const Thread = ThreadName.get(Key) ?? Key;
    for (const Event of List) {
      if (Event.ts < OpenUntil) {
        continue;
      }
      OpenUntil = Event.ts + Event.dur;
      const Cpu = Event.tdur ?? Event.dur;
      const Where = Event.args?.src_func ? `${Event.args.src_file}:${Event.args.src_func}` :
        (Event.args?.src ?? '');
      const Name = `${Process} | ${Thread} | ${Event.name} ${Where}`;
      const Row = Rows.get(Name) ?? { count: 0, cpu: 0 };
      Row.count += 1;
      Row.cpu += Cpu;
      Rows.set(Name, Row);
      PerProcess.set(Process, (PerProcess.get(Process) ?? 0) + Cpu);
    }
  }
  return { wall: Wall, rows: Rows, perProcess: PerProcess };
}

function print(label, result) {
  const { wall, rows, perProcess } = summary(result.events);
  console.log(`== ${label}: ${wall.toFixed(2)} s traced (${result.file})`);
  for (const [Process, Cpu] of perProcess) {
    console.log(`  ${Process}: ${(Cpu / 1000 / wall).toFixed(2)} ms/s (thread time of top-level tasks)`);
  }
  const Sorted = [...rows].sort((a, b) => b[1].cpu - a[1].cpu).slice(0, Number(Top));
  for (const [Name, Row] of Sorted) {
    console.log(`  ${(Row.cpu / 1000 / wall).toFixed(3).padStart(8)} ms/s ` +
      `${(Row.count / wall).toFixed(1).padStart(7)}/s  ${Name}`);
  }
  return rows;
}

const Floor = process.env.FIMBO_WEB_FLOOR;
const Server = await serveSite();
const Chromium = await launchChromium();
try {
  const Game = await traceOf(Chromium, Server.url, 'game');
  print('the game', Game);
  if (Floor) {
    const FloorServer = await serveSite({ replace: {
      'fimbo.js': await readFile(path.join(Floor, 'web_floor.js')),
      // The page fetches the program's WebAssembly itself, by the game's name.
      'fimbo.wasm': await readFile(path.join(Floor, 'web_floor.wasm')),
    } });
    try {
      const FloorTrace = await traceOf(Chromium, FloorServer.url, 'floor');
      print('the floor program', FloorTrace);
    } finally {
      await FloorServer.close();
    }
  }
} finally {
  await Chromium.close();
  await Server.close();
}
