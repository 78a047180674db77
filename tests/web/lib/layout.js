// What every window's layout of the page must be, on a desktop and on a phone: nothing outside
// the window and no scrolling; the framed playfield as large as its room allows, centred in it;
// in portrait the title above it and the texts (and the pad) under it, in landscape beside it;
// no text smaller than Readable; no large blank area.
import assert from 'node:assert/strict';

// CSS pixels.
export const Readable = 16;
// The share of the window's height (portrait) or width (landscape) left blank, at most.
const MostBlank = 0.3;

export function assertDesignedLayout(layout, shown) {
  const { windowWidth: Width, windowHeight: Height } = layout;
  const Text = JSON.stringify(layout);
  assert.deepEqual([layout.scrollsX, layout.scrollsY], [false, false], 'the page scrolls');
  const Parts = Object.entries({ title: layout.title, stage: layout.stage, info: layout.info,
    pad: layout.pad }).filter(([, part]) => part !== null);
  for (const [Name, Part] of Parts) {
    assert.ok(Part.left >= -0.5 && Part.top >= -0.5 && Part.right <= Width + 0.5 &&
      Part.bottom <= Height + 0.5, `${Name} outside the window: ${Text}`);
  }
  assert.ok(layout.smallestText >= Readable, `a text of ${layout.smallestText} px`);

  // The playfield fills its frame, and the frame fills its room along one axis, centred.
  const { stage: Stage, room: Room } = layout;
  assert.ok(layout.frame >= 2, 'no frame around the playfield');
  assert.ok(Math.abs(shown.width - (Stage.width - 2 * layout.frame)) < 1 &&
    Math.abs(shown.left - (Stage.left + layout.frame)) < 1, `the picture in its frame: ${Text}`);
  assert.ok(Math.min(Math.abs(Room.width - Stage.width), Math.abs(Room.height - Stage.height)) < 2,
    `the playfield smaller than its room: ${Text}`);
  assert.ok(Math.abs((Stage.left - Room.left) - (Room.right - Stage.right)) < 1 &&
    Math.abs((Stage.top - Room.top) - (Room.bottom - Stage.bottom)) < 1, `not centred: ${Text}`);

  const Others = Parts.filter(([Name]) => Name !== 'stage');
  if (Height >= Width) {
    for (const [Name, Part] of Others) {
      assert.ok(Name === 'title' ? Part.bottom <= Stage.top + 0.5 : Part.top >= Stage.bottom - 0.5,
        `${Name} not ${Name === 'title' ? 'above' : 'under'} the playfield: ${Text}`);
    }
    const Used = Parts.reduce((sum, [, part]) => sum + part.height, 0);
    assert.ok(Height - Used <= MostBlank * Height, `${Height - Used} px blank: ${Text}`);
  } else {
    for (const [Name, Part] of Others) {
      assert.ok(Part.left >= Stage.right - 0.5, `${Name} not beside the playfield: ${Text}`);
    }
    const Column = Math.max(layout.title.width, layout.info.width);
    const Used = Stage.width + Column + (layout.pad?.width ?? 0);
    assert.ok(Width - Used <= MostBlank * Width, `${Width - Used} px blank: ${Text}`);
  }
}
