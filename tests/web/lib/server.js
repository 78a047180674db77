// Serves the built site (or a variant of it) on 127.0.0.1, on a port the system picks, with the
// server scripts/play-web uses.
import { createHash } from 'node:crypto';
import { existsSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { gunzipSync, gzipSync } from 'node:zlib';
import { serveDirectory } from '../../../scripts/lib/serve-site.mjs';

const Here = path.dirname(fileURLToPath(import.meta.url));
export const SiteDirectory = path.resolve(
  process.env.FIMBO_WEB_SITE ?? path.join(Here, '..', '..', '..', 'build', 'web', 'site'));

// The name of the file the site holds for name: name.gz for those it keeps only gzipped.
export function hostedName(name) {
  return !existsSync(path.join(SiteDirectory, name)) &&
    existsSync(path.join(SiteDirectory, `${name}.gz`)) ? `${name}.gz` : name;
}

// The files the site holds for name: itself, its NAME.gz, or both (fimbo.js).
function hostedNames(name) {
  const Names = [name, `${name}.gz`].filter((file) => existsSync(path.join(SiteDirectory, file)));
  return Names.length > 0 ? Names : [name];
}

// A file of the site as the page reads it (unpacked where the site keeps it gzipped).
export async function readSiteFile(name) {
  const Hosted = hostedName(name);
  const Bytes = await readFile(path.join(SiteDirectory, Hosted));
  return Hosted === name ? Bytes : gunzipSync(Bytes);
}

// Starts serving SiteDirectory. Variant: serveDirectory's ({ without: [names answered 404],
// replace: { name: bytes }, down: no answers while true, host: how it answers }), where a name
// stands for every file the site holds for it, its NAME.gz too (replaced by the bytes gzipped). Resolves to
// { url, requests (every path asked for), sent, close() }.
export function serveSite(variant = {}) {
  // Read at each request, as serveDirectory reads its variant, so a test may change it.
  const Hosted = {
    get without() {
      return variant.without?.flatMap(hostedNames);
    },
    get replace() {
      return variant.replace && Object.fromEntries(Object.entries(variant.replace).flatMap(
        ([name, bytes]) => hostedNames(name).map((file) =>
          [file, file === name ? bytes : gzipSync(bytes)])));
    },
    get down() {
      return variant.down;
    },
    host: variant.host,
    port: variant.port,
  };
  return serveDirectory(SiteDirectory, Hosted);
}

// The build this site's worker keeps, and its files: { build, files: { name: [the file fetched,
// the SHA-256 of the bytes the page reads] } }, from sw.js's text (this site's by default).
export async function workerSettings(source = null) {
  const Text = String(source ?? await readFile(path.join(SiteDirectory, 'sw.js')));
  const Build = Text.match(/const Build = '([^']+)';/)[1];
  const Files = Object.fromEntries([...Text.matchAll(/^ {2}'([^']+)': \['([^']+)', '([0-9a-f]{64})'\],$/gm)]
    .map((match) => [match[1], [match[2], match[3]]]));
  return { build: Build, files: Files };
}

// Another build of this site, as scripts/build-web would write it with the files changed
// ({ name: the bytes the page reads }): its sw.js names that build and every file's hash.
// Resolves to the replace variant of serveSite that serves it.
export async function otherBuild(changed, build = '9.9.9-0123456789abcdef') {
  const Worker = String(await readFile(path.join(SiteDirectory, 'sw.js')));
  const { build: Current } = await workerSettings(Worker);
  let Text = Worker.replace(`const Build = '${Current}';`, `const Build = '${build}';`);
  for (const [Name, Bytes] of Object.entries(changed)) {
    const Hash = createHash('sha256').update(Bytes).digest('hex');
    Text = Text.replace(new RegExp(`^( {2}'${Name.replace('.', '\\.')}': \\['[^']+', ')[0-9a-f]{64}`,
      'm'), `$1${Hash}`);
  }
  return { ...changed, 'sw.js': Buffer.from(Text) };
}
