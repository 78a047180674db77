// Pictures in memory ({ width, height, pixels: Uint8Array of r, g, b, top row first}), the BMP
// files the tests write for the game, and the frames the game is expected to show.

export function picture(width, height, [r, g, b]) {
  const Pixels = new Uint8Array(width * height * 3);
  for (let i = 0; i < Pixels.length; i += 3) {
    Pixels[i] = r;
    Pixels[i + 1] = g;
    Pixels[i + 2] = b;
  }
  return { width, height, pixels: Pixels };
}

export function at(image, x, y) {
  const I = (y * image.width + x) * 3;
  return [image.pixels[I], image.pixels[I + 1], image.pixels[I + 2]];
}

export function set(image, x, y, [r, g, b]) {
  const I = (y * image.width + x) * 3;
  image.pixels[I] = r;
  image.pixels[I + 1] = g;
  image.pixels[I + 2] = b;
}

// A sprite of one colour whose top-left pixel has corner, the colour the game leaves out.
export function sprite(width, height, colour, corner = [255, 0, 255]) {
  const Image = picture(width, height, colour);
  set(Image, 0, 0, corner);
  return Image;
}

// Every pixel's colour tells its place, so a shifted copy differs almost everywhere.
export function placePattern(width, height) {
  const Image = picture(width, height, [0, 0, 0]);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      set(Image, x, y, [x & 0xFF, y & 0xFF, ((x >> 8) << 4) | (y >> 8)]);
    }
  }
  return Image;
}

// The bytes of a bottom-up 24-bit uncompressed BMP.
export function encode24(image) {
  const RowBytes = Math.ceil(image.width * 3 / 4) * 4;
  const Size = 54 + RowBytes * image.height;
  const Bytes = Buffer.alloc(Size);
  Bytes.write('BM', 0, 'latin1');
  Bytes.writeUInt32LE(Size, 2);
  Bytes.writeUInt32LE(54, 10);
  Bytes.writeUInt32LE(40, 14);
  Bytes.writeInt32LE(image.width, 18);
  Bytes.writeInt32LE(image.height, 22);
  Bytes.writeUInt16LE(1, 26);
  Bytes.writeUInt16LE(24, 28);
  Bytes.writeUInt32LE(RowBytes * image.height, 34);
  for (let y = 0; y < image.height; ++y) {
    const Row = 54 + (image.height - 1 - y) * RowBytes;
    for (let x = 0; x < image.width; ++x) {
      const [r, g, b] = at(image, x, y);
      Bytes[Row + x * 3] = b;
      Bytes[Row + x * 3 + 1] = g;
      Bytes[Row + x * 3 + 2] = r;
    }
  }
  return Bytes;
}

// Reads a bottom-up 24-bit uncompressed BMP, as encode24 and the default pictures' writer
// write it.
export function decode24(bytes) {
  if (bytes.toString('latin1', 0, 2) !== 'BM' || bytes.readUInt16LE(28) !== 24 ||
      bytes.readUInt32LE(30) !== 0) {
    throw new Error('not an uncompressed 24-bit BMP');
  }
  const Width = bytes.readInt32LE(18);
  const Height = bytes.readInt32LE(22);
  const Offset = bytes.readUInt32LE(10);
  const RowBytes = Math.ceil(Width * 3 / 4) * 4;
  const Image = picture(Width, Height, [0, 0, 0]);
  for (let y = 0; y < Height; ++y) {
    const Row = Offset + (Height - 1 - y) * RowBytes;
    for (let x = 0; x < Width; ++x) {
      set(Image, x, y, [bytes[Row + x * 3 + 2], bytes[Row + x * 3 + 1], bytes[Row + x * 3]]);
    }
  }
  return Image;
}

// Draws source onto target at (left, top) as the game draws a sprite: clipped, every pixel of
// the colour of the sprite's top-left pixel left out.
export function drawSprite(target, source, left, top) {
  const Clear = at(source, 0, 0);
  for (let y = 0; y < source.height; ++y) {
    for (let x = 0; x < source.width; ++x) {
      const X = left + x;
      const Y = top + y;
      const Colour = at(source, x, y);
      if (X >= 0 && Y >= 0 && X < target.width && Y < target.height &&
          (Colour[0] !== Clear[0] || Colour[1] !== Clear[1] || Colour[2] !== Clear[2])) {
        set(target, X, Y, Colour);
      }
    }
  }
}

export const WindowGrey = [240, 240, 240];
export const ClientWidth = 801;
export const ClientHeight = 601;

// The client area at the start: the background at (0, 0) with the figure standing on the
// bottom edge at the left, the rest of the 801 x 601 client area the window's grey.
export function startFrame(pozadie, fimbo) {
  const Frame = picture(ClientWidth, ClientHeight, WindowGrey);
  for (let y = 0; y < Math.min(600, pozadie.height); ++y) {
    for (let x = 0; x < Math.min(800, pozadie.width); ++x) {
      set(Frame, x, y, at(pozadie, x, y));
    }
  }
  const Field = picture(800, 600, [0, 0, 0]);
  for (let y = 0; y < 600; ++y) {
    for (let x = 0; x < 800; ++x) {
      set(Field, x, y, at(Frame, x, y));
    }
  }
  drawSprite(Field, fimbo, 0, 600 - fimbo.height);
  for (let y = 0; y < 600; ++y) {
    for (let x = 0; x < 800; ++x) {
      set(Frame, x, y, at(Field, x, y));
    }
  }
  return Frame;
}

// Where actual differs from expected (pictures of one size) within { left, top, width,
// height }: { count, firstFew }.
export function compare(actual, expected, area) {
  let Count = 0;
  const FirstFew = [];
  for (let y = area.top; y < area.top + area.height; ++y) {
    for (let x = area.left; x < area.left + area.width; ++x) {
      const A = at(actual, x, y);
      const E = at(expected, x, y);
      if (A[0] !== E[0] || A[1] !== E[1] || A[2] !== E[2]) {
        if (++Count <= 5) {
          FirstFew.push(`(${x}, ${y}) is ${A}, expected ${E}`);
        }
      }
    }
  }
  return { count: Count, firstFew: FirstFew.join('; ') };
}
