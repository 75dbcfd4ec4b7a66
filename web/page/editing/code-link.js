// A changed program carried in the page's address: "#code=" and its source
// as UTF-8, compressed as raw DEFLATE, in base64url without padding, so that
// a link holds the program itself and no server keeps anything.

// The most a link's program may hold, in bytes of UTF-8.  Inflating stops
// just past it: a few kilobytes of a link may inflate to gigabytes.
export const MOST = 65_536;

// The input goes to the inflater in pieces this small, each only once the
// output before it has been read: a piece inflates to about a thousand
// times its size at most, so no more than that is ever held past MOST.
const PIECE = 64;

// The text after "code=" for source.  Lone surrogates (which UTF-8 cannot
// hold) become U+FFFD, as TextEncoder makes them.
export async function encodeCode(source) {
  const bytes = new TextEncoder().encode(source);
  const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream("deflate-raw"));
  return toBase64url(new Uint8Array(await new Response(stream).arrayBuffer()));
}

// The source that text (after "code=") carries, as { source }, or why it
// carries none, as { error }: "base64" (not base64url without padding),
// "inflate" (not raw DEFLATE, or cut short), "size" (more than MOST bytes)
// or "utf8" (not UTF-8).
export async function decodeCode(text) {
  const compressed = fromBase64url(text);
  if (!compressed) return { error: "base64" };
  const bytes = await inflate(compressed);
  if (bytes === "inflate" || bytes === "size") return { error: bytes };
  try {
    // ignoreBOM: a program that begins with U+FEFF keeps it
    return { source: new TextDecoder("utf-8", { fatal: true, ignoreBOM: true }).decode(bytes) };
  } catch {
    return { error: "utf8" };
  }
}

// The inflated bytes, "size" as soon as they pass MOST, or "inflate".
async function inflate(compressed) {
  let at = 0;
  const pieces = new ReadableStream({
    pull(controller) {
      if (at >= compressed.length) {
        controller.close();
        return;
      }
      controller.enqueue(compressed.slice(at, at + PIECE));
      at += PIECE;
    },
  }, { highWaterMark: 0 });
  const reader = pieces.pipeThrough(new DecompressionStream("deflate-raw")).getReader();
  const chunks = [];
  let length = 0;
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      length += value.length;
      if (length > MOST) {
        reader.cancel().catch(() => {});
        return "size";
      }
      chunks.push(value);
    }
  } catch {
    return "inflate";
  }
  const bytes = new Uint8Array(length);
  let offset = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, offset);
    offset += chunk.length;
  }
  return bytes;
}

function toBase64url(bytes) {
  let binary = "";
  for (let at = 0; at < bytes.length; at += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
  }
  return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

// The bytes of base64url text without padding, or null: other characters,
// padding, a length that no bytes have, or bits past the last byte that are
// not zero (so that each program has one text).
function fromBase64url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) return null;
  const last = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_".indexOf(text.at(-1));
  if (text.length % 4 === 2 && last % 16 !== 0) return null;
  if (text.length % 4 === 3 && last % 4 !== 0) return null;
  const binary = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
  const bytes = new Uint8Array(binary.length);
  for (let at = 0; at < binary.length; at++) bytes[at] = binary.charCodeAt(at);
  return bytes;
}
