// The folder the run works on, as the run's listing and note file need it.
// Two kinds, with the same five calls:
// - a folder picked with the File System Access API: listed afresh each
//   pass, the note written into it; the copies written since the last
//   save are saved at each sleep of the run and at its end;
// - the files of a folder input (webkitdirectory), where the API is
//   missing: names and sizes only; the note is held here and offered as a
//   download at the end.
// Names starting with "." and the browser's own swap files are left out.
const NOTE_NAME = "LIESMICH.QBX";

function ordinary(name) {
  return !name.startsWith(".") && !name.endsWith(".crswap");
}

function totalLength(chunks) {
  return chunks.reduce((n, b) => n + b.length, 0);
}

export function pickedFolder(directory) {
  let handles = [];
  let next = 0;
  let note = null;  // the note's handle, once made
  let unsaved = [];  // its copies written since the last save
  return {
    async listFirst() {
      handles = [];
      next = 0;
      try {
        for await (const [name, handle] of directory.entries())
          if (handle.kind === "file" && ordinary(name)) handles.push(handle);
      } catch {
        // A failure of the listing ends it, as on every platform.
      }
      return this.listNext();
    },
    // The size as it is now, when the run comes to the file.
    async listNext() {
      while (next < handles.length) {
        const handle = handles[next++];
        try {
          const file = await handle.getFile();
          // The note counts every copy written, saved or not.
          const held = note && handle.name === note.name ? totalLength(unsaved) : 0;
          return { name: handle.name, size: file.size + held };
        } catch {
          // Gone since the pass began: simply not there.
        }
      }
      return null;
    },
    // A directory of the name, or a file the browser may not write, is left
    // as it was: nothing is cut before the writable stream is open.
    async noteMake(name) {
      try {
        const handle = await directory.getFileHandle(name, { create: true });
        const stream = await handle.createWritable({ keepExistingData: false });
        await stream.close();
        note = handle;
        return 0;
      } catch {
        return -1;
      }
    },
    // Held until the next save: one save per sleep, not one per copy, lets
    // a folder of empty files pass at once.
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
        // A full disk keeps what could be written.
      }
    },
    download: null,
  };
}

// `files` as a folder input gives them: each with its path below the folder.
export function inputFolder(files) {
  const top = [...files].filter((f) => (f.webkitRelativePath || f.name).split("/").length <= 2 && ordinary(f.name));
  let pass = [];
  let next = 0;
  let note = null;  // the note's copies, once made
  const noteSize = () => totalLength(note);
  return {
    async listFirst() {
      pass = top.map((f) => ({ name: f.name, size: () => f.size }));
      // The note is a file of the folder once it is made: an old one is
      // listed with the note's own size, a new one at the end.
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
