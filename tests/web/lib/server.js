// Serves the built site (or a variant of it) on 127.0.0.1, on a port the system picks, with the
// server scripts/play-web uses.
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { serveDirectory } from '../../../scripts/lib/serve-site.mjs';

const Here = path.dirname(fileURLToPath(import.meta.url));
export const SiteDirectory = path.resolve(
  process.env.FIMBO_WEB_SITE ?? path.join(Here, '..', '..', '..', 'build', 'web', 'site'));

// Starts serving SiteDirectory. Variant: { without: [names answered 404], replace: { name:
// bytes }, down: no answers while true } (serveDirectory's). Resolves to { url, requests
// (every path asked for), close() }.
export function serveSite(variant = {}) {
  return serveDirectory(SiteDirectory, variant);
}
