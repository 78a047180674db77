// Serves a directory on 127.0.0.1 at a port the system picks, and prints the address; for
// scripts/play-web. Usage: node scripts/lib/serve-site.js DIRECTORY
'use strict';
const http = require('node:http');
const fs = require('node:fs');
const path = require('node:path');

const Root = path.resolve(process.argv[2]);
const Types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm', '.bmp': 'image/bmp' };

const Server = http.createServer((request, response) => {
  const Name = decodeURIComponent(new URL(request.url, 'http://x').pathname).slice(1) ||
    'index.html';
  const File = path.join(Root, Name);
  if (Name.includes('/') || Name.includes('..') || !fs.existsSync(File)) {
    response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
    return;
  }
  response.writeHead(200, { 'Content-Type': Types[path.extname(Name)] ?? 'application/octet-stream' });
  fs.createReadStream(File).pipe(response);
});
Server.listen(0, '127.0.0.1', () => {
  console.log(`Fimbo is served at http://127.0.0.1:${Server.address().port}/ (Ctrl+C ends it)`);
});
