// The bytes of one of the site's files, by name: fetched from beside the
// page, or, in the single file, which has nothing beside it, read from the
// base64 copy it carries (a data block whose id is "asset:" and the name).
export async function assetBytes(name) {
  const carried = document.getElementById(`asset:${name}`);
  if (carried) return Uint8Array.from(atob(carried.textContent), (c) => c.charCodeAt(0));
  const response = await fetch(new URL(name, import.meta.url));
  if (!response.ok) throw new Error(`${name}: ${response.status}`);
  return response.arrayBuffer();
}
