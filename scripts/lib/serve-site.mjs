// Serves a directory of the web page on 127.0.0.1. Used by scripts/play-web (node
// scripts/lib/serve-site.mjs DIRECTORY [PORT]: serves it and prints the address) and by the
// page's tests (tests/web/lib/server.js), on a port the system picks.
import { createServer } from 'node:http';
import { stat } from 'node:fs/promises';
import { gzipSync } from 'node:zlib';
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
// unanswered, as with no network, host: how the answers are made: 'plain' (the default: no
// caching), 'static' (as python3 -m http.server: Last-Modified and no Cache-Control, so the
// browser may cache by its own rules) or 'gzip' (the same, and as a host that compresses:
// every answer gzipped on the way when the browser accepts it, NAME.gz files sent as they are
// with Content-Encoding: gzip), port: the port (0, the default, for one the system picks) };
// replace and down are read at each request, so a test may change them as it goes. Resolves
// to { url, requests (every path asked for), sent (the bytes of every answer's body, as sent,
// by path), close() }.
export async function serveDirectory(directory, variant = {}) {
  const Root = path.resolve(directory);
  const Without = new Set(variant.without ?? []);
  const Requests = [];
  const Sent = [];
  const Host = variant.host ?? 'plain';
  const Server = createServer(async (request, response) => {
    if (variant.down) {
      request.socket.destroy();
      return;
    }
    const Name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '') ||
      'index.html';
    Requests.push(Name);
    const Type = Types[path.extname(Host === 'gzip' ? Name.replace(/\.gz$/, '') : Name)] ??
      'application/octet-stream';
    try {
      if (Without.has(Name) || Name.includes('..') || Name.includes('/')) {
        throw new Error('not served');
      }
      const File = path.join(Root, Name);
      let Body = variant.replace?.[Name] ?? await readFile(File);
      const Headers = { 'Content-Type': Type };
      if (Host === 'plain') {
        Headers['Cache-Control'] = 'no-store';
      } else {
        Headers['Last-Modified'] = (await stat(File)).mtime.toUTCString();
      }
      if (Host === 'gzip' && /\bgzip\b/.test(request.headers['accept-encoding'] ?? '')) {
        Headers['Content-Encoding'] = 'gzip';
        if (!Name.endsWith('.gz')) {
          Body = gzipSync(Body);
        }
      }
      Sent.push({ name: Name, bytes: Body.length });
      response.writeHead(200, Headers);
      response.end(Body);
    } catch {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('not found');
    }
  });
  await new Promise((resolve, reject) => {
    Server.once('error', reject);
    Server.listen(variant.port ?? 0, '127.0.0.1', resolve);
  });
  const { port } = Server.address();
  return {
    url: `http://127.0.0.1:${port}/`,
    requests: Requests,
    sent: Sent,
    close: () => new Promise((resolve) => {
      Server.closeAllConnections();
      Server.close(() => resolve());
    }),
  };
}

if (process.argv[1] && import.meta.url === pathToFileURL(path.resolve(process.argv[1])).href) {
  const Site = await serveDirectory(process.argv[2], { port: Number(process.argv[3] ?? 0) });
  console.log(`Fimbo is served at ${Site.url} (Ctrl+C ends it)`);
}
