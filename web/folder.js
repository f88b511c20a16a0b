// The folder the run works on, two kinds with the same calls:
// - picked with the File System Access API: listed afresh each pass, the
//   note written into it, its copies saved at each sleep and at the end;
// - the files of a folder input (webkitdirectory): names and sizes only;
//   the note is held here and offered as a download.
// Names starting with "." and the browser's own swap files are left out.
const NOTE_NAME = "LIESMICH.QBX";

function ordinary(name) {
  return !name.startsWith(".") && !name.endsWith(".crswap");
}

function totalLength(chunks) {
  return chunks.reduce((n, b) => n + b.length, 0);
}

// How long a step of the old note's reading may take before it counts as
// one that hangs (a stalled network or FUSE file).
const PATIENCE_MS = 3000;

function inTime(promise) {
  const late = AbortSignal.timeout(PATIENCE_MS);
  return new Promise((resolve, reject) => {
    late.addEventListener("abort", () => reject(late.reason), { once: true });
    promise.then(resolve, reject);
  });
}

// Whether an old note may be cut: the browser lists FIFOs, sockets and
// devices as files of size 0 and writes the note by renaming a copy over
// the name, which would put a file in their place. So only a note whose
// contents read whole, as long as listed, counts as an ordinary file; an
// empty one cannot be told from them and stays as it is.
async function readsAsListed(handle) {
  try {
    const file = await inTime(handle.getFile());
    if (file.size === 0) return false;
    const reader = file.stream().getReader();
    let read = 0;
    for (;;) {
      const { done, value } = await inTime(reader.read()).catch((e) => {
        reader.cancel().catch(() => {});
        throw e;
      });
      if (done) return read === file.size;
      read += value.length;
      if (read > file.size) return false;
    }
  } catch {
    return false;
  }
}

// The folder's entry of the name: null where there is none (the browser
// leaves symbolic links out too); a directory throws.
async function entryOf(directory, name) {
  try {
    return await directory.getFileHandle(name);
  } catch (e) {
    if (e?.name === "NotFoundError") return null;
    throw e;
  }
}

export function pickedFolder(directory) {
  let handles = [];
  let next = 0;
  let ahead = [];  // files from handles[next] on, asked for together
  let note = null;
  let unsaved = [];  // the note's copies since the last save
  return {
    async listFirst() {
      handles = [];
      next = 0;
      ahead = [];
      try {
        for await (const [name, handle] of directory.entries())
          if (handle.kind === "file" && ordinary(name)) handles.push(handle);
      } catch {
        // A failure ends the listing, as on every platform.
      }
      return this.listNext();
    },
    // The size as it is when the run comes to the file: 16 asked for at
    // once (0.8 ms each alone), none across a sleep.
    async listNext() {
      while (next < handles.length) {
        if (ahead.length === 0)
          ahead = handles.slice(next, next + 16).map((h) => h.getFile().catch(() => null));
        const handle = handles[next++];
        const file = await ahead.shift();
        if (!file) continue;  // gone since the pass began
        // The note counts every copy written, saved or not.
        const held = note && handle.name === note.name ? totalLength(unsaved) : 0;
        return { name: handle.name, size: file.size + held };
      }
      return null;
    },
    // Before each sleep.
    async sleeping() {
      ahead = [];
      await this.noteSave();
    },
    // A directory of the name, a file the browser may not write, or one
    // that does not read as an ordinary file stays as it was: nothing is
    // cut before the stream is open. The run then goes on without a note.
    async noteMake(name) {
      try {
        let handle = await entryOf(directory, name);
        if (handle && !(await readsAsListed(handle))) return -1;
        handle ??= await directory.getFileHandle(name, { create: true });
        const stream = await handle.createWritable({ keepExistingData: false });
        await stream.close();
        note = handle;
        return 0;
      } catch {
        return -1;
      }
    },
    // One save per sleep, not per copy, lets empty files pass at once.
    noteWrite(_, bytes) {
      unsaved.push(bytes);
    },
    // The copies held so far, at the file's current end.
    async noteSave() {
      if (unsaved.length === 0) return;
      const data = new Blob(unsaved);
      unsaved = [];
      try {
        const size = (await note.getFile()).size;
        const stream = await note.createWritable({ keepExistingData: true });
        await stream.write({ type: "write", position: size, data });
        await stream.close();
      } catch {
        // The file changes only at close: a save that fails (a full disk)
        // leaves the note as it was, whole copies only, and the next save
        // tries with the copies after it.
      }
    },
    download: null,
  };
}

// A folder input's files, each with its path below the folder.
export function inputFolder(files) {
  const top = [...files].filter((f) => (f.webkitRelativePath || f.name).split("/").length <= 2 && ordinary(f.name));
  let pass = [];
  let next = 0;
  let note = null;  // the note's copies, once made
  const noteSize = () => totalLength(note);
  return {
    async listFirst() {
      pass = top.map((f) => ({ name: f.name, size: () => f.size }));
      // Once made, the note is a file of the folder: an old one listed with
      // the note's size, a new one at the end.
      if (note) {
        const old = pass.find((e) => e.name === NOTE_NAME);
        if (old) old.size = noteSize;
        else pass.push({ name: NOTE_NAME, size: noteSize });
      }
      next = 0;
      return this.listNext();
    },
    async listNext() {
      if (next >= pass.length) return null;
      const entry = pass[next++];
      return { name: entry.name, size: entry.size() };
    },
    async noteMake() {
      note = [];
      return 0;
    },
    noteWrite(_, bytes) {
      note.push(bytes);
    },
    noteSave() {},
    sleeping() {},
    // The note, offered as a download named like the note file.
    download() {
      if (!note) return null;
      const link = document.createElement("a");
      link.id = "note-download";
      link.download = NOTE_NAME;
      link.href = URL.createObjectURL(new Blob(note, { type: "application/octet-stream" }));
      link.hidden = true;
      document.body.append(link);
      link.click();
      return link;
    },
  };
}
