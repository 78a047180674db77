// The arrow pad of touch screens: its four keys act as the keyboard's arrows. A finger put on
// a key presses it; lifting the finger or sliding it off lets go; sliding onto another key
// lets go of the first and presses the other; several fingers are several keys held.
'use strict';

// Called once by page.js: makes the keys of pad (buttons whose data-key is a virtual-key
// code) call send(code, pressed) as they are pressed (true) and let go (false), and shows the
// pad from the first touch on, also where the browser does not say its pointer is coarse.
function attachArrowPad(pad, send) {
  const Fingers = new Map();   // pointer id -> the key it is on (null: off the keys)
  const Holding = new Map();   // key -> how many fingers are on it

  function press(key) {
    const Count = (Holding.get(key) ?? 0) + 1;
    Holding.set(key, Count);
    if (Count === 1) {
      key.classList.add('pressed');
      send(Number(key.dataset.key), true);
    }
  }

  function letGo(key) {
    const Count = (Holding.get(key) ?? 0) - 1;
    Holding.set(key, Math.max(Count, 0));
    if (Count === 0) {
      key.classList.remove('pressed');
      send(Number(key.dataset.key), false);
    }
  }

  // The key under a point; a touch stays with the element it began on, so its target does not
  // say where it is now.
  function keyAt(x, y) {
    const Found = document.elementFromPoint(x, y)?.closest('button[data-key]');
    return Found && pad.contains(Found) ? Found : null;
  }

  function moveFinger(id, key) {
    const Before = Fingers.get(id) ?? null;
    if (Before === key) {
      return;
    }
    Fingers.set(id, key);
    if (Before !== null) {
      letGo(Before);
    }
    if (key !== null) {
      press(key);
    }
  }

  function lift(event) {
    if (Fingers.has(event.pointerId)) {
      moveFinger(event.pointerId, null);
      Fingers.delete(event.pointerId);
    }
  }

  pad.addEventListener('pointerdown', (event) => {
    // No focus for the key (the canvas keeps the keyboard's), no emulated mouse, no text
    // selection.
    event.preventDefault();
    moveFinger(event.pointerId, keyAt(event.clientX, event.clientY));
  });
  document.addEventListener('pointermove', (event) => {
    if (Fingers.has(event.pointerId)) {
      moveFinger(event.pointerId, keyAt(event.clientX, event.clientY));
    }
  });
  document.addEventListener('pointerup', lift);
  document.addEventListener('pointercancel', lift);
  pad.addEventListener('contextmenu', (event) => event.preventDefault());

  document.addEventListener('pointerdown', (event) => {
    if (event.pointerType === 'touch') {
      document.documentElement.classList.add('touch');
    }
  }, { capture: true });
}
