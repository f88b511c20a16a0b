// The PC's text screen, 80 columns by 25 lines, as text in the DOM: one
// <pre> whose text is its 25 lines. Text goes where the cursor is; a line
// break on the last line scrolls the screen up; a cursor placed outside
// the screen stays where it was. Characters other than printable ASCII
// stand in a box of one or two cells, so that one the PC font lacks, drawn
// by a fallback font, keeps the columns straight. A character of width 0
// (a combining mark, a joiner, a variation selector) joins the cell before
// it, as a terminal puts it; at the start of a line it has none to join
// and shows as "?", as the run shows a character it may not print.
const COLUMNS = 80;
const LINES = 25;

function blankRow() {
  return { cells: new Array(COLUMNS).fill(" "), wide: new Array(COLUMNS).fill(1) };
}

// The screen over `element`, blank, the cursor at the top-left corner.
export function textScreen(element) {
  const rows = [];  // LINES rows: cells (the cell's text, "" for the right half of a wide one) and widths
  for (let i = 0; i < LINES; ++i) rows.push(blankRow());
  let column = 0;
  let line = 0;
  let dirty = false;
  // The cells a character of a name takes: the run's own table, which
  // fitted the name into its 19 columns.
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

  // A character of width 0 goes into the cell before the cursor (the left
  // half, after a wide character).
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
        const ascii = c.length === 1 && c >= " " && c <= "~";
        if (x === column && y === line) {
          flush();
          const cursor = document.createElement("span");
          cursor.className = "cell cursor";
          cursor.textContent = c.normalize("NFC");
          parts.push(cursor);
        } else if (ascii) {
          plain += c;
        } else {
          flush();
          const box = document.createElement("span");
          box.className = row.wide[x] === 2 ? "cell wide" : "cell";
          // A name is only ever text; composed, a letter and its mark are
          // one character the PC font may have (U and U+0308 are Ü).
          box.textContent = c.normalize("NFC");
          parts.push(box);
        }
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
    // The table of the run, once its module is there.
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
    // Column and line count from 1 at the top-left corner.
    placeCursor(newColumn, newLine) {
      if (newColumn < 1 || newColumn > COLUMNS || newLine < 1 || newLine > LINES) return;
      column = newColumn - 1;
      line = newLine - 1;
      changed();
    },
    // The screen's lines as its cells hold them, without trailing blanks.
    lines() {
      return rows.map((row) => row.cells.join("").replace(/ +$/, ""));
    },
    // Draws the screen at once, not at the next frame.
    render,
  };
}
