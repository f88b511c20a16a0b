// The PC's text screen, 80 by 25, as the text of a <pre>. A line break on
// the last line scrolls; a cursor placed outside stays. Other than
// printable ASCII stands in a box of one or two cells, so that a fallback
// font keeps the columns. Width 0 (a mark, a joiner, a variation selector)
// joins the cell before, as on a terminal; at a line's start it shows as
// "?", as the run's unsafe characters do.
const COLUMNS = 80;
const LINES = 25;

function blankRow() {
  return { cells: new Array(COLUMNS).fill(" "), wide: new Array(COLUMNS).fill(1) };
}

// The screen over `element`, blank, the cursor at the top left.
export function textScreen(element) {
  const rows = [];  // cells (their text, "" for a wide one's right half) and widths
  for (let i = 0; i < LINES; ++i) rows.push(blankRow());
  let column = 0;
  let line = 0;
  let dirty = false;
  // The run's own width table, which fitted the name into 18 columns.
  let widthOf = () => 1;

  function lineFeed() {
    column = 0;
    if (++line === LINES) {
      rows.shift();
      rows.push(blankRow());
      line = LINES - 1;
    }
  }

  function put(character, width) {
    if (column + width > COLUMNS) lineFeed();
    const row = rows[line];
    // A wide character cut in half by this one leaves a blank.
    if (row.cells[column] === "" && column > 0) { row.cells[column - 1] = " "; row.wide[column - 1] = 1; }
    row.cells[column] = character;
    row.wide[column] = width;
    if (width === 2) { row.cells[column + 1] = ""; row.wide[column + 1] = 1; }
    column += width;
    if (column === COLUMNS) lineFeed();
  }

  // Into the cell before the cursor (a wide one's left half).
  function join(character) {
    if (column === 0) {
      put("?", 1);
      return;
    }
    const row = rows[line];
    const before = row.cells[column - 1] === "" ? column - 2 : column - 1;
    row.cells[before] += character;
  }

  // Draws the screen now.
  function render() {
    dirty = false;
    const parts = [];
    rows.forEach((row, y) => {
      let plain = "";
      const flush = () => { if (plain) parts.push(document.createTextNode(plain)); plain = ""; };
      for (let x = 0; x < COLUMNS; ++x) {
        const c = row.cells[x];
        if (c === "") continue;
        const cursor = x === column && y === line;
        if (!cursor && c.length === 1 && c >= " " && c <= "~") {
          plain += c;
          continue;
        }
        flush();
        const box = document.createElement("span");
        box.className = cursor ? "cell cursor" : row.wide[x] === 2 ? "cell wide" : "cell";
        // Text only; composed, U and U+0308 are the PC font's Ü.
        box.textContent = c.normalize("NFC");
        parts.push(box);
      }
      flush();
      if (y < LINES - 1) parts.push(document.createTextNode("\n"));
    });
    element.replaceChildren(...parts);
  }

  function changed() {
    if (dirty) return;
    dirty = true;
    requestAnimationFrame(render);
  }

  render();
  return {
    useWidths(width) {
      widthOf = width;
    },
    // Writes text at the cursor; "\n" is a line break.
    print(text) {
      for (const character of text) {
        const code = character.codePointAt(0);
        if (character === "\n") lineFeed();
        else if (code < 0x80) put(character, 1);
        else {
          const width = widthOf(code);
          if (width === 0) join(character);
          else put(character, Math.max(1, width));
        }
      }
      changed();
    },
    // Column and line count from 1.
    placeCursor(newColumn, newLine) {
      if (newColumn < 1 || newColumn > COLUMNS || newLine < 1 || newLine > LINES) return;
      column = newColumn - 1;
      line = newLine - 1;
      changed();
    },
    // The lines as the cells hold them, without trailing blanks.
    lines() {
      return rows.map((row) => row.cells.join("").replace(/ +$/, ""));
    },
    // Draws at once, not at the next frame.
    render,
  };
}
