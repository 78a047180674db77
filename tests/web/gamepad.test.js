// A gamepad on the page, through the browser's Gamepad API, stubbed before the page loads
// (navigator.getGamepads answers with a pad the test presses): the d-pad and the left stick
// steer as the arrow keys do, its other buttons do nothing, and a pad plugged in or pulled out
// while the game runs is taken or let go.
import assert from 'node:assert/strict';
import { afterEach, describe, it } from 'node:test';
import { waitFor } from './lib/browser.js';
import { GamePage } from './lib/game-page.js';
import { siteAndBrowser } from './lib/suite.js';
import { FloorY, heldThenLetGo, movingSteps, openSteeringGame, positions,
  waitForStandstill } from './lib/steering.js';

// Runs in the page before its scripts: a pad in the standard layout (17 buttons, 4 axes),
// plugged in from the start when connected. As in a browser, a pad plugged in before the page
// loaded is shown to it (navigator.getGamepads, a gamepadconnected event) only once one of its
// buttons is pressed while the page listens for gamepadconnected. window.fimboPad.set(changes)
// changes it as the browser would (a new timestamp); plug() and unplug() send the browser's
// events. window.fimboPad.asked counts the page's calls of navigator.getGamepads, listeners its
// gamepadconnected listeners now. listenFor: how long the page listens after each start, key
// or touch (its own default when null).
function stubGamepads({ connected, listenFor = null }) {
  if (listenFor !== null) {
    window.fimboGamepadWindow = listenFor;
  }
  const Add = window.addEventListener;
  const Remove = window.removeEventListener;
  const Listening = new Set();
  window.addEventListener = function (type, listener, ...rest) {
    if (type === 'gamepadconnected') {
      Listening.add(listener);
    }
    return Add.call(this, type, listener, ...rest);
  };
  window.removeEventListener = function (type, listener, ...rest) {
    if (type === 'gamepadconnected') {
      Listening.delete(listener);
    }
    return Remove.call(this, type, listener, ...rest);
  };
  const Pad = { id: 'Test pad (STANDARD GAMEPAD)', index: 0, connected: true,
    mapping: 'standard', timestamp: 1, axes: [0, 0, 0, 0],
    buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
  let plugged = connected;
  let shown = false;
  navigator.getGamepads = () => {
    window.fimboPad.asked += 1;
    return plugged && shown ? [Pad] : [];
  };
  const announce = (type) => {
    const Event_ = new Event(type);
    Object.defineProperty(Event_, 'gamepad', { value: Pad });
    window.dispatchEvent(Event_);
  };
  window.fimboPad = {
    asked: 0,
    get listeners() {
      return Listening.size;
    },
    set({ buttons = {}, axes = {} }) {
      for (const [Index, Pressed] of Object.entries(buttons)) {
        Pad.buttons[Index] = { pressed: Pressed, touched: Pressed, value: Pressed ? 1 : 0 };
      }
      for (const [Index, Value] of Object.entries(axes)) {
        Pad.axes[Index] = Value;
      }
      Pad.timestamp += 1;
      if (plugged && !shown && Listening.size > 0 &&
        Pad.buttons.some((Button) => Button.pressed)) {
        shown = true;
        announce('gamepadconnected');
      }
    },
    plug() {
      plugged = true;
      shown = true;
      Pad.connected = true;
      announce('gamepadconnected');
    },
    unplug() {
      plugged = false;
      Pad.connected = false;
      announce('gamepaddisconnected');
    },
  };
}

// Runs in the page before its scripts: the browser's own Gamepad API, with no pad plugged in,
// counted and left as it is. window.fimboGamepadApi.asked counts the calls of
// navigator.getGamepads, listening() the gamepad listeners and handlers on the window now: while
// either is there, Chromium's browser process polls the gamepads.
function countGamepadApi(listenFor) {
  window.fimboGamepadWindow = listenFor;
  const Types = ['gamepadconnected', 'gamepaddisconnected'];
  const Listening = new Set();
  const Add = window.addEventListener;
  const Remove = window.removeEventListener;
  window.addEventListener = function (type, listener, ...rest) {
    if (Types.includes(type)) {
      Listening.add(`${type} ${String(listener)}`);
    }
    return Add.call(this, type, listener, ...rest);
  };
  window.removeEventListener = function (type, listener, ...rest) {
    if (Types.includes(type)) {
      Listening.delete(`${type} ${String(listener)}`);
    }
    return Remove.call(this, type, listener, ...rest);
  };
  const Ask = navigator.getGamepads.bind(navigator);
  window.fimboGamepadApi = { asked: 0,
    listening: () => Listening.size + Types.filter((type) => window[`on${type}`]).length };
  navigator.getGamepads = () => {
    window.fimboGamepadApi.asked += 1;
    return Ask();
  };
}

// The standard layout's buttons and axes.
const A = 0;
const Start = 9;
const DpadUp = 12;
const DpadRight = 15;
const LeftStickX = 0;
const RightStickX = 2;

describe('a gamepad', () => {
  const Suite = siteAndBrowser();
  let game;
  afterEach(async () => {
    await game?.close();
  });

  const set = (changes) => game.page.evaluate((c) => window.fimboPad.set(c), changes);

  // A player wakes a pad plugged in before the page loaded with a press that only shows it
  // to the page (the browser reports it already held, so it steers nothing): A, then let go.
  async function showThePad() {
    await set({ buttons: { [A]: true } });
    await game.waitForFrames((await game.frames()).length + 3, 'three ticks');
    await set({ buttons: { [A]: false } });
    await game.waitForFrames((await game.frames()).length + 3, 'three ticks');
  }

  async function holdRightAndLetGo(press, letGo) {
    await set(press);
    await waitFor(async () => (await positions(game)).at(-1)[0] >= 66, 'x 66 (11 ticks)');
    await set(letGo);
    await waitForStandstill(game);
    const Seen = await positions(game);
    assert.ok(Seen.every(([, top]) => top === FloorY), `left the floor: ${Seen}`);
    const { steps: Steps, moving: Moving } = movingSteps(Seen);
    assert.deepEqual(Moving, heldThenLetGo(Math.max(...Moving)), `steps per tick: ${Steps}`);
  }

  it('steers with its d-pad exactly as the right arrow does, the browser not asked for its pads '
    + 'before one is shown', async () => {
    game = await openSteeringGame(Suite.browser, Suite.url, { prepare: stubGamepads,
      prepareArgument: { connected: true } });
    // Asking the browser for its gamepads has it poll them for the page's life.
    const Before = (await game.frames()).length;
    await game.waitForFrames(Before + 3, 'three ticks');
    assert.equal(await game.page.evaluate(() => window.fimboPad.asked), 0);
    await showThePad();
    await holdRightAndLetGo({ buttons: { [DpadRight]: true } },
      { buttons: { [DpadRight]: false } });
  });

  it('steers with its left stick beyond the dead zone, and not with its other controls',
    async () => {
      game = await openSteeringGame(Suite.browser, Suite.url, { prepare: stubGamepads,
        prepareArgument: { connected: true } });
      for (const Changes of [{ buttons: { [A]: true, [Start]: true } },
        { axes: { [RightStickX]: 1 } }, { axes: { [LeftStickX]: 0.2 } }]) {
        const Before = (await game.frames()).length;
        await set(Changes);
        await game.waitForFrames(Before + 3, 'three ticks');
      }
      assert.deepEqual([...new Set((await positions(game)).map(String))], [`0,${FloorY}`]);
      await set({ buttons: { [A]: false, [Start]: false }, axes: { [RightStickX]: 0 } });
      await holdRightAndLetGo({ axes: { [LeftStickX]: 0.9 } }, { axes: { [LeftStickX]: 0.1 } });
    });

  it('is listened for only a while after a start, a key or a touch, and for good once seen',
    async () => {
      game = await openSteeringGame(Suite.browser, Suite.url, { prepare: stubGamepads,
        prepareArgument: { connected: true, listenFor: 1500 } });
      const listeners = () => game.page.evaluate(() => window.fimboPad.listeners);
      await waitFor(async () => await listeners() === 0, 'the page to stop listening');
      // Pressed now, the pad is not shown to the page, and steers nothing.
      await set({ buttons: { [DpadRight]: true } });
      await game.waitForFrames((await game.frames()).length + 5, 'five ticks');
      await set({ buttons: { [DpadRight]: false } });
      assert.deepEqual([...new Set((await positions(game)).map(String))], [`0,${FloorY}`]);
      assert.equal(await game.page.evaluate(() => window.fimboPad.asked), 0);
      // A key: the page listens again, hears the pad, and keeps listening for good.
      await game.page.keyboard.press('Shift');
      assert.ok(await listeners() > 0);
      await showThePad();
      await holdRightAndLetGo({ buttons: { [DpadRight]: true } },
        { buttons: { [DpadRight]: false } });
      await new Promise((resolve) => {
        setTimeout(resolve, 2000);
      });
      assert.ok(await listeners() > 0, 'the page stopped listening with a pad seen');
      assert.deepEqual(game.errors, []);
    });

  it('leaves the browser nothing to poll with no pad, once each while of listening is over',
    async () => {
      game = await GamePage.open(Suite.browser, Suite.url, { prepare: countGamepadApi,
        prepareArgument: 1000 });
      const listening = () => game.page.evaluate(() => window.fimboGamepadApi.listening());
      const quiet = () => waitFor(async () => await listening() === 0,
        'the page to stop listening');
      await game.waitForFrames(2, 'the first ticks');
      await quiet();
      // A key, then a click or touch: the page listens again for a while, then stops again.
      for (const Wake of [() => game.page.keyboard.press('Shift'),
        () => game.page.mouse.click(400, 300)]) {
        await Wake();
        assert.ok(await listening() > 0, 'the page did not listen again');
        await quiet();
      }
      // A while later, still nothing to poll, and the game goes on.
      const Frames = (await game.frames()).length;
      await game.waitForFrames(Frames + 10, 'ten more ticks');
      assert.equal(await listening(), 0);
      assert.equal(await game.page.evaluate(() => window.fimboGamepadApi.asked), 0);
      assert.deepEqual(game.errors, []);
    });

  it('is taken when plugged in while playing, and lets go when pulled out', async () => {
    game = await openSteeringGame(Suite.browser, Suite.url, { prepare: stubGamepads,
      prepareArgument: { connected: false } });
    await game.page.evaluate(() => window.fimboPad.plug());
    await game.waitForFrames((await game.frames()).length + 3, 'three ticks');
    await set({ buttons: { [DpadUp]: true } });
    await waitFor(async () => (await positions(game)).at(-1)[1] < FloorY - 10, 'a rise');
    await set({ buttons: { [DpadUp]: false } });
    // Down again: on the floor, or below it where the fall's last step took it (only outward
    // motion stops at an edge, so how far depends on how long up was held).
    await waitFor(async () => (await positions(game)).at(-1)[1] >= FloorY, 'down again');
    // Pulled out while right is held: right is let go, and the figure slows down to a stop.
    await set({ buttons: { [DpadRight]: true } });
    await waitFor(async () => (await positions(game)).at(-1)[0] >= 15, 'x 15 (5 ticks)');
    await game.page.evaluate(() => window.fimboPad.unplug());
    await waitForStandstill(game);
    const { steps: Steps, moving: Moving } = movingSteps(await positions(game));
    assert.deepEqual(Moving, heldThenLetGo(Math.max(...Moving)), `steps per tick: ${Steps}`);
    assert.deepEqual(game.errors, []);
  });
});
