// The page around the game: gives each game its six pictures (the site's own, or the player's
// from the chooser), starts it as a fresh instance of the program on the canvas, and says over
// the playfield how it ended and what the player can do next. It also keeps the site for
// offline play (sw.js), says when a new version is ready, and offers the full screen.
'use strict';

(() => {
  const PictureNames = ['pozadie.bmp', 'fimbo.bmp', 'kluc0.bmp', 'kluc1.bmp', 'kluc2.bmp',
    'kluc3.bmp'];
  // What a player can do after an error.
  const WhatToDo = 'Choose all six pictures (pozadie.bmp, fimbo.bmp, kluc0.bmp \u2026 ' +
    'kluc3.bmp) to play with your own, or play with the game\'s own.';

  // What a player can do when the game's program cannot be loaded.
  const LoadAdvice = 'Check the connection and try again; while the site is being updated, ' +
    'wait a minute and reload the page.';

  const Canvas = document.getElementById('canvas');
  const Message = document.getElementById('message');
  const State = document.getElementById('state');
  const Again = document.getElementById('again');
  const Own = document.getElementById('own');
  const ChooseAgain = document.getElementById('choose-again');
  const Chooser = document.getElementById('pictures');

  // The running game: { module (once loaded), errors (its standard error), boxes (how many
  // message boxes it showed), ended, replaced (what to start once it has ended) }.
  let game = null;
  // The pictures of the latest game that started with readable files, for "Play again".
  let lastPictures = null;

  // The canvas as the window is before its first frame, and after the program has closed it:
  // plain white, at the window's size.
  function clearCanvas() {
    Canvas.width = 801;
    Canvas.height = 601;
    const Context = Canvas.getContext('2d');
    Context.fillStyle = '#fff';
    Context.fillRect(0, 0, Canvas.width, Canvas.height);
  }

  // The game's message boxes are the page's own (#box), modal: OK, Enter, Space and Escape
  // close it, and the focus goes back to the canvas. The program shows one only right before
  // it ends (after "GRATULUJEM", after an error), and the page takes that end (its message,
  // the exit code) once the box is closed, as the desktop's program ends once its box is.
  // A program that ends closes its canvas (SDL sizes it to nothing), so the frame under the
  // latest box is kept, to be shown again beneath the page's message.
  const Box = document.getElementById('box');
  let frameUnderBox = null;
  let boxClosed = Promise.resolve();
  function showMessageBox(run, title, text) {
    frameUnderBox = null;
    run.boxes += 1;
    if (Canvas.width > 0 && Canvas.height > 0) {
      frameUnderBox = document.createElement('canvas');
      frameUnderBox.width = Canvas.width;
      frameUnderBox.height = Canvas.height;
      frameUnderBox.getContext('2d').drawImage(Canvas, 0, 0);
    }
    document.getElementById('box-title').textContent = title;
    document.getElementById('box-text').textContent = text;
    if (!Box.open) {
      boxClosed = new Promise((resolve) => Box.addEventListener('close', resolve, { once: true }));
      Box.showModal();
    }
    document.getElementById('box-ok').focus();
  }
  Box.addEventListener('close', () => Canvas.focus());

  // Kept until the next game or box: shown while the box is up, and again beneath the message.
  function showLastFrame() {
    clearCanvas();
    if (frameUnderBox !== null) {
      Canvas.getContext('2d').drawImage(frameUnderBox, 0, 0);
    }
  }

  // Shows text over the playfield, and after it advice (what to do) in plainer type, with the
  // buttons named in actions ('again', 'own', 'choose'); an empty text takes the message away.
  function say(text, actions = [], advice = '') {
    delete State.dataset.exitCode;
    delete State.dataset.endReason;
    const What = document.createElement('strong');
    What.textContent = text;
    const Advice = document.createElement('span');
    Advice.className = 'advice';
    Advice.textContent = advice;
    State.replaceChildren(What, advice === '' ? '' : ' ', Advice);
    Message.hidden = text === '';
    Again.hidden = !actions.includes('again');
    Own.hidden = !actions.includes('own');
    ChooseAgain.hidden = !actions.includes('choose');
  }

  // Whether the page's files come through its worker (sw.js), which keeps them: resolved once
  // the worker controls the page, or it is known that none will (no worker where the browser
  // offers none, or one that could not keep this site: the host is being updated, say).
  let throughWorker = Promise.resolve(false);

  // A file of the site as the program reads it: through the worker, which unpacks it, or
  // straight from the host, where the larger files are there only gzipped (NAME.gz, unpacked
  // here; a host that sent one with Content-Encoding: gzip had the browser unpack it already).
  async function siteFile(name, packed) {
    const Source = packed && !(await throughWorker) ? `${name}.gz` : name;
    const Answer = await fetch(Source);
    if (!Answer.ok) {
      throw new Error(`${Source}: ${Answer.status} ${Answer.statusText}`.trim());
    }
    const Bytes = new Uint8Array(await Answer.arrayBuffer());
    if (Source === name || Bytes[0] !== 0x1f || Bytes[1] !== 0x8b) {
      return Bytes;
    }
    const Stream = new Blob([Bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
    return new Uint8Array(await new Response(Stream).arrayBuffer());
  }

  // The program, loaded once for the page's life: fimbo.js (its createFimbo) and fimbo.wasm
  // compiled. Every game is a fresh instance of that one module, so a game costs no new
  // compiling and leaves nothing behind, and the page plays the build it started with until it
  // reloads. Retried after a failure.
  let program = null;
  function loadProgram() {
    program ??= (async () => {
      await throughWorker;
      if (typeof createFimbo !== 'function') {
        await new Promise((resolve, reject) => {
          const Script = document.createElement('script');
          Script.src = 'fimbo.js';
          Script.onload = resolve;
          Script.onerror = () => reject(new Error('fimbo.js could not be loaded'));
          document.head.append(Script);
        });
        if (typeof createFimbo !== 'function') {
          throw new Error('fimbo.js is not the game\'s program');
        }
      }
      const Bytes = await siteFile('fimbo.wasm', true);
      try {
        return await WebAssembly.compile(Bytes);
      } catch (error) {
        throw new Error(`fimbo.wasm is not the game's program (${error.message})`);
      }
    })();
    program.catch(() => {
      program = null;
    });
    return program;
  }

  // The site's own pictures, fetched once; one that cannot be fetched is left out (and fetched
  // again for the next game), and the game then says which file it could not open, as it does
  // for a missing file on the desktop.
  let ownPictures = null;
  async function defaultPictures() {
    if (ownPictures !== null) {
      return ownPictures;
    }
    const Found = new Map();
    await Promise.all(PictureNames.map(async (name) => {
      try {
        Found.set(name, await siteFile(name, true));
      } catch (error) {
        console.warn(`${name}: ${error}`);
      }
    }));
    if (Found.size === PictureNames.length) {
      ownPictures = Found;
    }
    return Found;
  }

  // A size in bytes, exactly, and in MiB where that is whole: the limit's own units.
  function size(bytes) {
    const Bytes = `${bytes.toLocaleString('en-US')} bytes`;
    const Mebibytes = bytes / (1024 * 1024);
    return Number.isInteger(Mebibytes) ? `${Bytes}, ${Mebibytes} MiB` : Bytes;
  }

  function quoted(names) {
    return names.map((name) => `"${name}"`).join(', ');
  }

  // The chosen files that carry the pictures' names, read; any other file is neither read nor
  // kept. Names are matched in any case, as on the desktop: a file of the exact name wins,
  // and among others the first in the names' order. A file larger than the game reads is
  // refused by its size alone, unread, as the game refuses it, and one that cannot be read (a
  // folder, say) is refused by name: resolves to { pictures, note (the files left out and the
  // pictures missing, said after an error) } or { refused: the text that names them }.
  async function chosenPictures(files) {
    const Named = new Map();
    const Ignored = [];
    const Sorted = [...files].sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
    for (const File of Sorted) {
      const Picture = PictureNames.find((name) => name === File.name.toLowerCase());
      if (Picture === undefined) {
        Ignored.push(File.name);
      } else if (!Named.has(Picture) || File.name === Picture) {
        if (Named.has(Picture)) {
          Ignored.push(Named.get(Picture).name);
        }
        Named.set(Picture, File);
      } else {
        Ignored.push(File.name);
      }
    }
    // In the pictures' order, as the game takes them.
    const Taken = PictureNames.filter((name) => Named.has(name)).map((name) => [name,
      Named.get(name)]);
    const TooLarge = Taken.map(([, file]) => file).filter((file) => file.size > MaxPictureFileSize);
    if (TooLarge.length > 0) {
      const Names = TooLarge.map((file) => `"${file.name}" (${size(file.size)})`);
      return { refused: `Wrong image format: ${Names.join(', ')}: larger than any picture ` +
        `the game reads (${size(MaxPictureFileSize)} at most).` };
    }
    const Found = new Map();
    const Unreadable = [];
    for (const [Picture, Chosen] of Taken) {
      try {
        Found.set(Picture, new Uint8Array(await Chosen.arrayBuffer()));
      } catch (error) {
        console.warn(`${Chosen.name}: ${error}`);
        Unreadable.push(Chosen.name);
      }
    }
    if (Unreadable.length > 0) {
      return { refused: `Unable to open file ${quoted(Unreadable)}: a folder, or a file that ` +
        'cannot be read.' };
    }
    const Missing = PictureNames.filter((name) => !Named.has(name));
    const Notes = [];
    if (Ignored.length > 0) {
      Notes.push(`Not one of the six, left out: ${quoted(Ignored)}.`);
    }
    if (Missing.length > 0) {
      Notes.push(`Missing: ${quoted(Missing)}.`);
    }
    return { pictures: Found, note: Notes.join(' ') };
  }

  function sentence(text) {
    return /[.!?]$/.test(text) ? text : `${text}.`;
  }

  function ended(run, code, reason) {
    if (run.ended) {
      return;
    }
    run.ended = true;
    // Nothing of the program is kept once it has ended.
    run.module = null;
    if (game === run) {
      game = null;
    }
    if (run.replaced) {
      // The next game starts in a task of its own, not from within the ended program's exit:
      // errors made while it starts keep the stack they were made on, which would then hold
      // the ended program (and so every earlier one) for as long as the page lives.
      const Next = run.replaced;
      run.replaced = null;
      setTimeout(Next, 0);
      return;
    }
    // A box still up stays over the game's last frame, as the desktop's stays over its window.
    if (Box.open) {
      showLastFrame();
    }
    // Taken once the player has closed the game's last box.
    boxClosed.then(() => showEnd(run, code, reason));
  }

  // How a game ended, over the playfield.
  function showEnd(run, code, reason) {
    // The last frame stays on the canvas beneath the message.
    showLastFrame();
    // Why it ended: the game ends with exit code 0 only after its box ("GRATULUJEM") or when
    // its window is closed, which shows none.
    let Reason;
    if (code === 0 && run.boxes > 0) {
      Reason = 'won';
      say('You caught every key!', ['again', 'choose']);
    } else if (code === 0) {
      Reason = 'closed';
      say('The game was closed.', ['again', 'choose']);
    } else if (run.unloaded) {
      // The program itself is missing or not whole: nothing of the game ran.
      Reason = 'unloaded';
      say(`The game could not be loaded: ${sentence(reason)}`, ['own'], LoadAdvice);
    } else {
      Reason = 'failed';
      // The same pictures would fail the same way: the way on is other pictures.
      lastPictures = null;
      const Text = run.errors.join('\n') || reason || 'The game stopped';
      say(sentence(Text), ['own', 'choose'], run.note === '' ? WhatToDo :
        `${run.note} ${WhatToDo}`);
    }
    // For the page's tests: how the program ended (empty when it did not end by itself).
    State.dataset.exitCode = String(code ?? '');
    State.dataset.endReason = Reason;
    (Again.hidden ? Own : Again).focus();
  }

  // Starts a game with these pictures; note: what to say of the chosen files after an error.
  function start(pictures, note = '') {
    lastPictures = pictures;
    frameUnderBox = null;
    say('');
    clearCanvas();
    Canvas.focus();
    const Run = { module: null, errors: [], boxes: 0, ended: false, replaced: null,
      unloaded: false, note };
    game = Run;
    loadProgram().then((Program) => createFimbo({
      canvas: Canvas,
      showMessageBox: (title, text) => showMessageBox(Run, title, text),
      // A fresh instance of the page's one compiled module.
      instantiateWasm: (imports, receive) => {
        WebAssembly.instantiate(Program, imports).then((instance) => receive(instance, Program),
          (error) => {
            Run.unloaded = true;
            ended(Run, null, String(error));
          });
        return {};
      },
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
    }), (error) => {
      Run.unloaded = true;
      throw error;
    }).then((module) => {
      if (Run.ended) {
        return;
      }
      Run.module = module;
      if (Run.replaced) {
        closeWindow(Run);
      }
    }, (error) => ended(Run, null, error.message ?? String(error)));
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

  function playOwnPictures() {
    replaceGame(() => defaultPictures().then(start));
  }

  // The player's pictures: a refused set ends the running game too, and says why.
  async function playChosen(files) {
    const Chosen = await chosenPictures(files);
    if (Chosen.refused) {
      lastPictures = null;
      replaceGame(() => {
        showLastFrame();
        say(Chosen.refused, ['own', 'choose'], WhatToDo);
        State.dataset.exitCode = '';
        State.dataset.endReason = 'refused';
        Own.focus();
      });
      return;
    }
    replaceGame(() => start(Chosen.pictures, Chosen.note));
  }

  // The site kept for offline play, where the browser offers it (not on file://, not over
  // plain http:// from another host, nor in some private windows: the page plays as well
  // without). Resolves to whether the worker controls the page. A new version's worker waits
  // until the player chooses to play it ("Play it", in any tab); a tab whose worker another
  // tab replaced keeps the program and pictures it loaded, and offers the reload too.
  async function keepForOffline() {
    const Workers = navigator.serviceWorker;
    if (!Workers) {
      return false;
    }
    const Update = document.getElementById('update');
    let registration = null;
    let asked = false;
    const offer = () => {
      Update.hidden = false;
      document.documentElement.dataset.update = 'ready';
    };
    document.getElementById('reload').addEventListener('click', () => {
      asked = true;
      if (registration?.waiting) {
        registration.waiting.postMessage('activate');
      } else {
        window.location.reload();
      }
    });
    const HadController = Workers.controller !== null;
    Workers.addEventListener('controllerchange', () => {
      if (asked) {
        window.location.reload();
      } else if (HadController) {
        offer();
      }
    });
    // A new worker is found on the page's own load or later, by the browser's update checks:
    // it is offered once installed, while an older one controls.
    const watch = (worker) => {
      if (worker === null || !Workers.controller) {
        return;
      }
      if (worker.state === 'installed') {
        offer();
      } else {
        worker.addEventListener('statechange', () => {
          if (worker.state === 'installed') {
            offer();
          }
        });
      }
    };
    // Registered once the page's own files are in (its load): the worker takes them from the
    // browser's HTTP cache then, not from the network a second time.
    await pageLoaded;

    try {
      registration = await Workers.register('sw.js');
    } catch (error) {
      console.warn(`The page is not kept for offline play: ${error}`);
      return false;
    }
    watch(registration.waiting ?? registration.installing);
    registration.addEventListener('updatefound', () => watch(registration.installing));
    if (Workers.controller) {
      return true;
    }
    // The first visit: the worker installs (fetching the site once) and takes the page; one
    // that cannot keep this site (an error, another build's file) ends redundant. An active
    // worker that did not take this page (a reload that bypassed it) is asked to.
    registration.active?.postMessage('claim');
    return new Promise((resolve) => {
      Workers.addEventListener('controllerchange', () => resolve(true), { once: true });
      const Pending = registration.installing ?? registration.waiting;
      if (Pending) {
        Pending.addEventListener('statechange', () => {
          if (Pending.state === 'redundant' && !Workers.controller) {
            console.warn('The page is not kept for offline play: its worker could not keep ' +
              'this site');
            resolve(false);
          }
        });
      } else if (!registration.active) {
        resolve(false);
      }
    });
  }

  // The full screen, where the browser has it for the page (not on an iPhone).
  function offerFullScreen() {
    const Button = document.getElementById('fullscreen');
    const Page = document.documentElement;
    const Enter = Page.requestFullscreen ?? Page.webkitRequestFullscreen;
    const Exit = document.exitFullscreen ?? document.webkitExitFullscreen;
    const current = () => document.fullscreenElement ?? document.webkitFullscreenElement ?? null;
    if (!Enter || !(document.fullscreenEnabled ?? document.webkitFullscreenEnabled)) {
      return;
    }
    Button.hidden = false;
    const label = () => {
      Button.textContent = current() ? 'Leave full screen' : 'Full screen';
    };
    Button.addEventListener('click', async () => {
      try {
        if (current()) {
          await Exit.call(document);
        } else {
          await Enter.call(Page, { navigationUI: 'hide' });
        }
      } catch (error) {
        console.warn(`Full screen: ${error}`);
      }
      Canvas.focus();
    });
    document.addEventListener('fullscreenchange', label);
    document.addEventListener('webkitfullscreenchange', label);
  }

  Canvas.addEventListener('mousedown', () => Canvas.focus());
  Again.addEventListener('click', () => {
    const Pictures = lastPictures;
    if (Pictures !== null) {
      replaceGame(() => start(Pictures));
    }
  });
  Own.addEventListener('click', playOwnPictures);
  // The message's own chooser button opens the page's one chooser.
  ChooseAgain.addEventListener('click', () => Chooser.click());
  Chooser.addEventListener('change', () => {
    const Files = [...Chooser.files];
    // Let go of the chooser's list, so that nothing keeps the files chosen.
    Chooser.value = '';
    playChosen(Files);
  });

  // The tab's icon is the heading's picture, given to the browser as it is once that is in,
  // so that the browser does not fetch the same file a second time on its own; until then the
  // page names an empty one, so that no browser asks for /favicon.ico.
  const pageLoaded = new Promise((resolve) => {
    if (document.readyState === 'complete') {
      resolve();
    } else {
      window.addEventListener('load', resolve, { once: true });
    }
  }).then(() => {
    const Picture = document.querySelector('#title img');
    const Copy = document.createElement('canvas');
    Copy.width = Picture.naturalWidth;
    Copy.height = Picture.naturalHeight;
    if (Copy.width > 0 && Copy.height > 0) {
      Copy.getContext('2d').drawImage(Picture, 0, 0);
      const Icon = document.getElementById('tab-icon');
      Icon.type = 'image/png';
      Icon.href = Copy.toDataURL('image/png');
    }
  });

  attachArrowPad(document.getElementById('pad'), sendArrow);
  new ResizeObserver(markWholeScale).observe(Canvas);
  offerFullScreen();

  clearCanvas();
  // Opened from the disk, the browser fetches nothing: the page has to come from a server.
  if (window.location.protocol === 'file:') {
    say('This page must be served by a web server: browsers load no game from a file opened ' +
      'from the disk.', [], 'In this folder, run  python3 -m http.server  and open ' +
      'http://localhost:8000/ in the browser.');
    return;
  }
  throughWorker = keepForOffline();
  Canvas.focus();
  defaultPictures().then(start);
})();
