#!/usr/bin/env bash
# The static x86_64 program on the Linux text console: Debian's own kernel
# in QEMU (TCG), a tiny initramfs of busybox, the program and a directory,
# and the run on tty1 of the VGA text console (80x25, TERM=linux, UTF-8).
# The screen is read back by the kernel's own devices (/dev/vcsu1 the
# characters, /dev/vcsa1 the cursor) and sent out over the serial line,
# mid-run and at the end; the run is timed by the guest kernel's clock
# against the sum of the shares; the note file's bytes are checked; the
# kernel's console blanking (consoleblank, in seconds, 0 for never) must not
# fall within the hour, as the program does nothing against it. A
# large old note file makes the shares small: about 20 s of waits.
# Usage: linux_console_test.sh BINARY [SCREENSHOT.png]
set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=SCRIPTDIR/../lib.sh
source "$here/../lib.sh"
bin=$(realpath "$1")
shot=${2:-}
scratch_folder console
qemu=
# The machine is ended with the test, whichever way it ends.
at_exit '[[ -z $qemu ]] || kill "$qemu" 2> /dev/null'
# Names are counted in characters.
export LC_ALL=C.UTF-8

kernel=$(ls /boot/vmlinuz-* 2>/dev/null | sort -V | tail -n 1)
[[ -r $kernel ]] || { echo "no kernel in /boot (linux-image-amd64)"; exit 1; }
busybox=$(command -v busybox) || { echo "no busybox (busybox-static)"; exit 1; }
file -L "$busybox" | grep -q "statically linked" || { echo "$busybox is not static (busybox-static)"; exit 1; }

# The directory: sizes and names; the old note file is large, so the
# others' shares of the 30,000 ms are small.
total=1500000
declare -A size=(["ANGEBOT.XLS"]=3601 ["notizen.txt"]=1234 ["Bürozeiten.txt"]=2000
                 ["Urlaubsfotos_2024.zip"]=1500 ["leer.txt"]=0)
old_note=$total
for name in "${!size[@]}"; do old_note=$((old_note - size[$name])); done
size["LIESMICH.QBX"]=$old_note
# How the listing shows a name: long ones are cut to 18 columns.
declare -A shown=(["Urlaubsfotos_2024.zip"]="Urlaubsfotos_~.zip")

root=$work/root
mkdir -p "$root"/{bin,dev,proc,sys,tmp,victim}
cp "$busybox" "$root/bin/busybox"
for applet in sh mount cat head find sleep kill base64 env printf; do ln -s busybox "$root/bin/$applet"; done
cp "$bin" "$root/bin/quibrax"
for name in "${!size[@]}"; do head -c "${size[$name]}" /dev/zero > "$root/victim/$name"; done
cat > "$root/init" <<'INIT'
#!/bin/sh
# PID 1: the run on tty1, its results out over the serial line.
mount -t proc proc /proc
mount -t devtmpfs dev /dev
mount -t sysfs sys /sys
echo "BLANK $(cat /sys/module/kernel/parameters/consoleblank)"
cd /victim
echo "BEGIN order"; find . -type f; echo "END order"
tty=/dev/tty1
# UTF-8 mode, a clear screen, the cursor at the top.
printf '\033%%G\033[H\033[J' > $tty
# Once read, the kernel keeps each cell's character as written.
cat /dev/vcsu1 > /tmp/before
read -r start idle < /proc/uptime
env -i TERM=linux LANG=de_DE.UTF-8 /bin/quibrax < $tty > $tty 2>&1 &
pid=$!
# Mid-run, held still while the screen is read.
sleep 0.5
kill -STOP $pid; cat /dev/vcsu1 > /tmp/mid; kill -CONT $pid
wait $pid; rc=$?
read -r end idle < /proc/uptime
cat /dev/vcsu1 > /tmp/end
head -c 4 /dev/vcsa1 > /tmp/cursor
echo "STATUS $rc"
echo "UPTIME $start $end"
for f in /tmp/mid /tmp/end /tmp/cursor LIESMICH.QBX; do
    echo "BEGIN ${f##*/}"; base64 "$f"; echo "END ${f##*/}"
done
echo "DONE"
# PID 1 stays: the host takes the screenshot and ends the machine.
while :; do sleep 60; done
INIT
chmod +x "$root/init"
(cd "$root" && find . | LC_ALL=C sort | cpio -o -H newc --quiet | gzip -1) > "$work/initrd.gz" ||
    { echo "no initramfs"; exit 1; }

serial=$work/serial.log
monitor=$work/monitor.sock
start=$(date +%s)
qemu-system-x86_64 -machine pc -accel tcg -m 256 -nodefaults -vga std -display none \
    -kernel "$kernel" -initrd "$work/initrd.gz" -append "console=ttyS0 panic=-1 loglevel=1" \
    -serial "file:$serial" -monitor "unix:$monitor,server=on,wait=off" -no-reboot &
qemu=$!
until grep -q '^DONE' "$serial" 2>/dev/null; do
    if ! kill -0 "$qemu" 2>/dev/null || (($(date +%s) - start > 150)); then
        fail "the guest did not finish"; tail -n 30 "$serial"; finish
    fi
    sleep 0.5
done
echo "guest done in $(($(date +%s) - start)) s"

# The screenshot, by QEMU's monitor, then the machine is ended.
python3 - "$monitor" "$work/screen.ppm" <<'PY' || { fail "no screendump"; kill "$qemu"; }
import socket, sys
s = socket.socket(socket.AF_UNIX)
s.settimeout(60)
s.connect(sys.argv[1])
def prompt():
    seen = b""
    while not seen.endswith(b"(qemu) "):
        data = s.recv(4096)
        if not data:
            raise SystemExit("the monitor closed")
        seen += data
prompt()
s.sendall(b"screendump " + sys.argv[2].encode() + b"\n")
prompt()
s.sendall(b"quit\n")
# Held open until QEMU has gone: a quit sent on a closing line may be lost.
while s.recv(4096):
    pass
PY
wait "$qemu"; qemu=
# QEMU writes PPM; the README takes PNG. Debian's Python, which has Pillow.
/usr/bin/python3 - "$work/screen.ppm" "$work/screen.png" <<'PY' || fail "the screendump is no 720x400 picture"
import sys
from PIL import Image
image = Image.open(sys.argv[1])
assert image.format == "PPM" and image.mode == "RGB", "not a PPM of 8-bit colours"
assert image.size == (720, 400), f"{image.size}: not the 80x25 text screen"
assert image.getcolors(1) is None, "a blank screen"
image.save(sys.argv[2], "PNG", compress_level=9)
PY
[[ -n $shot && -f $work/screen.png ]] && cp "$work/screen.png" "$shot"

# What the guest sent: "BEGIN x", base64, "END x" blocks and plain lines.
tr -d '\r' < "$serial" > "$work/serial.txt"
block() { sed -n "/^BEGIN $1\$/,/^END $1\$/p" "$work/serial.txt" | sed '1d;$d'; }
decoded() { block "$1" | base64 -d; }
# The screen's 25 lines of characters, blanks at their ends left off.
screen() {
    decoded "$1" | python3 -c '
import sys
cells = sys.stdin.buffer.read().decode("utf-32-le")
print("\n".join(cells[i:i + 80].rstrip() for i in range(0, len(cells), 80)))'
}
read -r _ blank < <(grep -m1 '^BLANK' "$work/serial.txt")
echo "the console blanks after ${blank:-?} s (0: never)"
[[ ${blank:-} =~ ^[0-9]+$ ]] && ((blank == 0 || blank > 3600)) ||
    fail "the console blanks after ${blank:-?} s, within the hour"
mapfile -t order < <(block order | sed 's|^\./||')
n=${#order[@]}
[[ $(printf '%s\n' "${order[@]}" | sort | tr '\n' '/') == $(printf '%s\n' "${!size[@]}" | sort | tr '\n' '/') ]] ||
    fail "the guest's directory holds ${order[*]}"

# The names as the listing shows them, in its order.
names=()
for name in "${order[@]}"; do names+=("${shown[$name]:-$name}"); done

((n == ${#size[@]})) || finish
[[ $(grep -m1 '^STATUS' "$work/serial.txt") == "STATUS 78" ]] ||
    fail "exit status: $(grep -m1 '^STATUS' "$work/serial.txt")"

screen end > "$work/end.txt"
check_screen "at the end" "$work/end.txt" 25 ü "${names[@]}"
# Lines, columns, then the cursor's column and line, from 0.
[[ $(decoded cursor | od -An -tu1 | tr -s ' \n' ' ') == " 25 80 0 24 " ]] ||
    fail "vcsa1: lines, columns and cursor $(decoded cursor | od -An -tu1)"

# Mid-run the counter is anywhere from 0 to 119, or not there yet.
screen mid > "$work/mid.txt"
counter=$(tail -n 1 "$work/mid.txt")
if [[ $counter =~ ^(.{19})([0-9]+)\ %$ ]] && ((BASH_REMATCH[2] <= 119)); then
    counter=$(printf '%s' "${BASH_REMATCH[1]}" | sed 's/ *$//')
fi
{ head -n 24 "$work/mid.txt"; printf '%s\n' "$counter"; } > "$work/mid.plain"
running=0
for ((i = 1; i <= n; i++)); do
    running_screen 25 ü "${names[@]:0:i}" | cmp -s - "$work/mid.plain" && running=$i
done
# Half a second in, the banner is still whole on the screen.
if ((running == 0 || running > 4)); then
    fail "the screen mid-run is no state of the run's first four entries:"; cat "$work/mid.txt"
fi

# The note file: one note text per listed entry.
check_note "the console" "$n" <(decoded LIESMICH.QBX)

# The waits: each entry's share (size times 30,000 by the survey's total,
# rounded down), 120 times. The old note file is cut at the start, so its
# own share comes from its size when listed: a note text per entry before.
wait_ms=0
for ((i = 0; i < n; i++)); do
    listed=${size[${order[i]}]}
    [[ ${order[i]} == LIESMICH.QBX ]] && listed=$((15 * i))
    wait_ms=$((wait_ms + 120 * (listed * 30000 / total)))
done
read -r _ up_start up_end < <(grep -m1 '^UPTIME' "$work/serial.txt")
run_ms=$(awk -v a="$up_start" -v b="$up_end" 'BEGIN { printf "%d", (b - a) * 1000 + 0.5 }')
echo "the run took $run_ms ms by the guest's clock, for $wait_ms ms of waits"
((run_ms * 100 >= wait_ms * 99 && run_ms * 100 <= wait_ms * 101)) ||
    fail "the run took $run_ms ms, not within 1% of $wait_ms ms"

finish
