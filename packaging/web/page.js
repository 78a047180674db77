// The page around the game: gives each game its six pictures (the site's own, or the player's
// from the chooser), starts it as a fresh instance of the program on the canvas, and says on
// the page how it ended.
'use strict';

(() => {
  const PictureNames = ['pozadie.bmp', 'fimbo.bmp', 'kluc0.bmp', 'kluc1.bmp', 'kluc2.bmp',
    'kluc3.bmp'];

  const Canvas = document.getElementById('canvas');
  const State = document.getElementById('state');
  const Again = document.getElementById('again');
  const Chooser = document.getElementById('pictures');

  // The running program: its module once loaded, its standard error, whether it has ended,
  // and what to start once it has (when it is being replaced).
  let game = null;
  let lastPictures = null;  // the pictures of the latest game, for "Play again"

  // The canvas as the window is before its first frame, and after the program has closed it:
  // plain white, at the window's size.
  function clearCanvas() {
    Canvas.width = 801;
    Canvas.height = 601;
    const Context = Canvas.getContext('2d');
    Context.fillStyle = '#fff';
    Context.fillRect(0, 0, Canvas.width, Canvas.height);
  }

  // The game's message boxes are the browser's alert. A program that ends closes its canvas
  // (SDL sizes it to nothing), so the frame under the latest box is kept, to be shown again
  // beneath the page's message.
  let frameUnderBox = null;
  const Alert = window.alert.bind(window);
  window.alert = (text) => {
    frameUnderBox = null;
    if (Canvas.width > 0 && Canvas.height > 0) {
      frameUnderBox = document.createElement('canvas');
      frameUnderBox.width = Canvas.width;
      frameUnderBox.height = Canvas.height;
      frameUnderBox.getContext('2d').drawImage(Canvas, 0, 0);
    }
    Alert(text);
  };

  function showLastFrame() {
    clearCanvas();
    if (frameUnderBox !== null) {
      Canvas.getContext('2d').drawImage(frameUnderBox, 0, 0);
    }
  }

  function say(text) {
    delete State.dataset.exitCode;
    State.textContent = text;
    State.hidden = text === '';
  }

  // The site's own pictures; one that cannot be fetched is left out, and the game then says
  // which file it could not open, as it does for a missing file on the desktop.
  async function defaultPictures() {
    const Found = new Map();
    await Promise.all(PictureNames.map(async (name) => {
      try {
        const Response = await fetch(name);
        if (Response.ok) {
          Found.set(name, new Uint8Array(await Response.arrayBuffer()));
        }
      } catch (error) {
        console.warn(`${name}: ${error}`);
      }
    }));
    return Found;
  }

  // The chosen files that carry the pictures' names; any other file is ignored.
  async function chosenPictures(files) {
    const Found = new Map();
    for (const Chosen of files) {
      if (PictureNames.includes(Chosen.name)) {
        Found.set(Chosen.name, new Uint8Array(await Chosen.arrayBuffer()));
      }
    }
    return Found;
  }

  function ended(run, code, reason) {
    if (run.ended) {
      return;
    }
    run.ended = true;
    if (game === run) {
      game = null;
    }
    if (run.replaced) {
      run.replaced();
      return;
    }
    // The last frame stays on the canvas beneath the message.
    showLastFrame();
    if (code === 0) {
      say('You caught every key! Play again, or choose pictures of your own below.');
    } else {
      const Text = run.errors.join('\n') || reason || 'The game stopped';
      const Sentence = /[.!?]$/.test(Text) ? Text : `${Text}.`;
      say(`${Sentence} Choose all six pictures (pozadie.bmp, fimbo.bmp, kluc0.bmp … kluc3.bmp) ` +
        'below to play with your own, or reload the page to play with the game\'s own.');
    }
    // For the page's tests: how the program ended (empty when it did not end by itself).
    State.dataset.exitCode = String(code ?? '');
    Again.hidden = false;
    Again.focus();
  }

  function start(pictures) {
    lastPictures = pictures;
    frameUnderBox = null;
    say('');
    Again.hidden = true;
    clearCanvas();
    Canvas.focus();
    const Run = { module: null, errors: [], ended: false, replaced: null };
    game = Run;
    createFimbo({
      canvas: Canvas,
      preRun: [(module) => {
        for (const [name, bytes] of pictures) {
          module.FS.writeFile(name, bytes);
        }
        // Keys come from the canvas while it has the focus, so the page's own controls keep
        // theirs.
        module.ENV.SDL_EMSCRIPTEN_KEYBOARD_ELEMENT = '#canvas';
      }],
      print: (text) => console.log(text),
      printErr: (text) => {
        Run.errors.push(text);
        console.error(text);
      },
      onExit: (code) => ended(Run, code),
      onAbort: (reason) => ended(Run, null, String(reason)),
    }).then((module) => {
      Run.module = module;
      if (Run.replaced && !Run.ended) {
        closeWindow(Run);
      }
    }, (error) => ended(Run, null, String(error)));
  }

  // What closing the game's window does: the program gets SDL_QUIT and ends.
  function closeWindow(run) {
    run.module._CloseWindowFromPage();
  }

  // The touch pad's arrows go to the running game as its arrow keys' events.
  function sendArrow(key, pressed) {
    if (game !== null && game.module !== null && !game.ended) {
      game.module._PressArrowFromPage(key, pressed ? 1 : 0);
    }
  }

  // The canvas is sharp (pixelated) when each of its pixels covers a whole number of the
  // screen's, and smooth otherwise.
  function markWholeScale() {
    const Place = Canvas.getBoundingClientRect();
    const Scale = Math.min(Place.width / Canvas.width, Place.height / Canvas.height) *
      window.devicePixelRatio;
    const Whole = Scale >= 1 && Math.abs(Scale - Math.round(Scale)) < 0.001;
    Canvas.classList.toggle('whole', Whole);
  }

  // Ends the running game as closing its window does, then calls next.
  function replaceGame(next) {
    const Run = game;
    if (Run === null) {
      next();
      return;
    }
    Run.replaced = next;
    if (Run.module !== null) {
      closeWindow(Run);
    }  // else still loading: closed as soon as it is there.
  }

  Canvas.addEventListener('mousedown', () => Canvas.focus());
  Again.addEventListener('click', () => replaceGame(() => start(lastPictures)));
  Chooser.addEventListener('change', async () => {
    const Pictures = await chosenPictures(Chooser.files);
    Chooser.value = '';
    replaceGame(() => start(Pictures));
  });

  attachArrowPad(document.getElementById('pad'), sendArrow);
  new ResizeObserver(markWholeScale).observe(Canvas);

  clearCanvas();
  // Opened from the disk, the browser fetches nothing: the page has to come from a server.
  if (window.location.protocol === 'file:') {
    say('This page must be served by a web server: browsers load no game from a file opened ' +
      'from the disk. In this folder, run  python3 -m http.server  and open ' +
      'http://localhost:8000/ in the browser.');
    return;
  }
  Canvas.focus();
  defaultPictures().then(start);
})();
