// What the steering tests share, whatever steers (keys, the touch pad, a gamepad): a game with
// a plain background, a small figure on the floor and small keys far above it, its figure's
// places frame by frame, and the steps a held arrow gives.
import { picture, sprite } from './bmp.js';
import { waitFor } from './browser.js';
import { GamePage, pictureFiles } from './game-page.js';

export const FigureColour = [200, 60, 30];
export const FigureSize = 40;
export const FloorY = 600 - FigureSize;
// Small keys fly no lower than row 400 + 8, far above the figure, which stays on the floor here.
export const Kluc = sprite(12, 8, [250, 210, 0]);
export const Figure = sprite(FigureSize, FigureSize, FigureColour);

// Opens the page (options as GamePage.open's) and starts a new game with the pictures above
// through the chooser while the default game runs; resolves to the page once the new game's
// figure is shown.
export async function openSteeringGame(browser, url, options = {}) {
  const Game = await GamePage.open(browser, url, { track: FigureColour, ...options });
  await Game.waitForFrames(2, 'the default game');
  await Game.choosePictures(pictureFiles({ pozadie: picture(800, 600, [40, 90, 160]),
    fimbo: Figure, kluc: Kluc }));
  await waitFor(async () => (await Game.frames()).some((frame) => frame.figure !== null),
    'a frame of the game with the chosen pictures');
  return Game;
}

// The figure's [left, top] in every frame since the chosen pictures' game began.
export async function positions(game) {
  return (await game.frames()).filter((frame) => frame.figure !== null)
    .map((frame) => [frame.figure.left, frame.figure.top]);
}

// The horizontal steps per tick from the first move to the last, and the steps an arrow held
// until the speed Top and then let go gives: 1, 2, ..., Top, Top - 1, ..., 1.
export function movingSteps(seen) {
  const Steps = seen.slice(1).map(([x], i) => x - seen[i][0]);
  return { steps: Steps, moving: Steps.slice(Steps.findIndex((step) => step !== 0),
    Steps.findLastIndex((step) => step !== 0) + 1) };
}

export function heldThenLetGo(top) {
  return [...Array(top).keys()].map((i) => i + 1)
    .concat([...Array(top - 1).keys()].map((i) => top - 1 - i));
}

// Waits until the figure has stood still for two ticks.
export async function waitForStandstill(game) {
  await waitFor(async () => {
    const Seen = await positions(game);
    return Seen.length > 3 && Seen.at(-1)[0] === Seen.at(-3)[0];
  }, 'the figure standing still');
}
