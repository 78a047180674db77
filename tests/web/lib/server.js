// Serves the built site (or a variant of it) on 127.0.0.1, on a port the system picks.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const Here = path.dirname(fileURLToPath(import.meta.url));
export const SiteDirectory = path.resolve(
  process.env.FIMBO_WEB_SITE ?? path.join(Here, '..', '..', '..', 'build', 'web', 'site'));

const Types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.bmp': 'image/bmp',
};

// Starts serving SiteDirectory. Variant: { without: [names answered 404], replace: { name:
// bytes } }. Resolves to { url, requests (every path asked for), close() }.
export async function serveSite(variant = {}) {
  const Without = new Set(variant.without ?? []);
  const Replace = variant.replace ?? {};
  const Requests = [];
  const Server = createServer(async (request, response) => {
    const Name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '') ||
      'index.html';
    Requests.push(Name);
    const Type = Types[path.extname(Name)] ?? 'application/octet-stream';
    try {
      if (Without.has(Name) || Name.includes('..') || Name.includes('/')) {
        throw new Error('not served');
      }
      const Body = Replace[Name] ?? await readFile(path.join(SiteDirectory, Name));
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
