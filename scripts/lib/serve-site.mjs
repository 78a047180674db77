// Serves a directory of the web page on 127.0.0.1, on a port the system picks. Used by
// scripts/play-web (node scripts/lib/serve-site.mjs DIRECTORY: serves it and prints the
// address) and by the page's tests (tests/web/lib/server.js).
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const Types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.bmp': 'image/bmp',
  '.png': 'image/png',
  '.txt': 'text/plain; charset=utf-8',
  '.json': 'application/json',
};

// Starts serving the files of Directory (no subdirectories). Variant: { without: [names
// answered 404], replace: { name: bytes }, down: true while every connection is to be dropped
// unanswered, as with no network }; replace and down are read at each request, so a test may
// change them as it goes. Resolves to { url, requests (every path asked for), close() }.
export async function serveDirectory(directory, variant = {}) {
  const Root = path.resolve(directory);
  const Without = new Set(variant.without ?? []);
  const Requests = [];
  const Server = createServer(async (request, response) => {
    if (variant.down) {
      request.socket.destroy();
      return;
    }
    const Name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '') ||
      'index.html';
    Requests.push(Name);
    const Type = Types[path.extname(Name)] ?? 'application/octet-stream';
    try {
      if (Without.has(Name) || Name.includes('..') || Name.includes('/')) {
        throw new Error('not served');
      }
      const Body = variant.replace?.[Name] ?? await readFile(path.join(Root, Name));
      response.writeHead(200, { 'Content-Type': Type, 'Cache-Control': 'no-store' });
      response.end(Body);
    } catch {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('not found');
    }
  });
  await new Promise((resolve, reject) => {
    Server.once('error', reject);
    Server.listen(0, '127.0.0.1', resolve);
  });
  const { port } = Server.address();
  return {
    url: `http://127.0.0.1:${port}/`,
    requests: Requests,
    close: () => new Promise((resolve) => {
      Server.closeAllConnections();
      Server.close(() => resolve());
    }),
  };
}

if (process.argv[1] && import.meta.url === pathToFileURL(path.resolve(process.argv[1])).href) {
  const Site = await serveDirectory(process.argv[2]);
  console.log(`Fimbo is served at ${Site.url} (Ctrl+C ends it)`);
}
