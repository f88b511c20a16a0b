// The PC's text screen, 80 columns by 25 lines, as text in the DOM: one
// <pre id="screen"> whose text is its 25 lines. Text goes where the
// cursor is; a line break on the last line scrolls the screen up; a
// cursor placed outside the screen stays where it was. Characters other
// than printable ASCII stand in a box of one or two cells, so that one the
// PC font lacks, drawn by a fallback font, keeps the columns straight.
export const COLUMNS = 80;
export const LINES = 25;

let element = null;
let cells = [];  // LINES rows: cells (a character, "" for the right half of a wide one, or " ") and widths
let column = 0;
let line = 0;
let dirty = false;
let widthOf = () => 1;

function blankRow() {
  return { cells: new Array(COLUMNS).fill(" "), wide: new Array(COLUMNS).fill(1) };
}

// The cells a character of a name takes: the run's own table, which
// fitted the name into its 19 columns.
export function screenCharacterWidth(width) {
  widthOf = width;
}

export function screenStart(pre) {
  element = pre;
  cells = [];
  for (let i = 0; i < LINES; ++i) cells.push(blankRow());
  column = 0;
  line = 0;
  render();
}

function lineFeed() {
  column = 0;
  if (++line === LINES) {
    cells.shift();
    cells.push(blankRow());
    line = LINES - 1;
  }
}

function put(character, width) {
  if (column + width > COLUMNS) lineFeed();
  const row = cells[line];
  // A wide character cut in half by this one leaves a blank.
  if (row.cells[column] === "" && column > 0) { row.cells[column - 1] = " "; row.wide[column - 1] = 1; }
  row.cells[column] = character;
  row.wide[column] = width;
  if (width === 2) { row.cells[column + 1] = ""; row.wide[column + 1] = 1; }
  column += width;
  if (column === COLUMNS) lineFeed();
}

// Writes text at the cursor; "\n" is a line break.
export function screenPrint(text) {
  for (const character of text) {
    if (character === "\n") lineFeed();
    else put(character, character.codePointAt(0) < 0x80 ? 1 : Math.max(1, widthOf(character.codePointAt(0))));
  }
  changed();
}

// Column and line count from 1 at the top-left corner.
export function screenPlaceCursor(newColumn, newLine) {
  if (newColumn < 1 || newColumn > COLUMNS || newLine < 1 || newLine > LINES) return;
  column = newColumn - 1;
  line = newLine - 1;
  changed();
}

// The screen's lines, without trailing blanks.
export function screenLines() {
  return cells.map((row) => row.cells.join("").replace(/ +$/, ""));
}

function changed() {
  if (dirty) return;
  dirty = true;
  requestAnimationFrame(render);
}

// Draws the screen now (also the way to see it at once, as the tests do).
export function render() {
  dirty = false;
  if (!element) return;
  const parts = [];
  cells.forEach((row, y) => {
    let plain = "";
    const flush = () => { if (plain) parts.push(document.createTextNode(plain)); plain = ""; };
    for (let x = 0; x < COLUMNS; ++x) {
      const c = row.cells[x];
      if (c === "") continue;
      const code = c.codePointAt(0);
      if (x === column && y === line) {
        flush();
        const cursor = document.createElement("span");
        cursor.className = "cell cursor";
        cursor.textContent = c;
        parts.push(cursor);
      } else if (code >= 0x20 && code < 0x7f) {
        plain += c;
      } else {
        flush();
        const box = document.createElement("span");
        box.className = row.wide[x] === 2 ? "cell wide" : "cell";
        box.textContent = c;  // a name is only ever text
        parts.push(box);
      }
    }
    flush();
    if (y < LINES - 1) parts.push(document.createTextNode("\n"));
  });
  element.replaceChildren(...parts);
}
