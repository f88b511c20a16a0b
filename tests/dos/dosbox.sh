# shellcheck shell=bash
# Sourced by the DOSBox tests: run_dosbox DIR TIMEOUT AUTOEXEC_LINE... runs
# DOSBox headless, without sound, at full speed, with the given autoexec
# lines, keeping its configuration, home and log in DIR. Fails when DOSBox
# does not end cleanly in time. QUIBRAX_DOSBOX=dosbox-x runs DOSBox-X
# instead (tests/dos/dosboxx, under Node), on the processor
# QUIBRAX_DOSBOX_CPU (its cputype: 8086, 286, 386, the default, or
# later); its screen at the end is then DIR/screen.png.
run_dosbox() {
    local dir=$1 seconds=$2 cpu=(); shift 2
    [[ ${QUIBRAX_DOSBOX:-dosbox} == dosbox-x ]] && cpu=("cputype=${QUIBRAX_DOSBOX_CPU:-386}" "core=normal")
    {
        printf '%s\n' "[sdl]" "output=surface" "[dosbox]" "machine=svga_s3" "[cpu]" "${cpu[@]}" "cycles=max" \
            "[mixer]" "nosound=true" "[speaker]" "pcspeaker=false" "[sblaster]" "sbtype=none" \
            "[gus]" "gus=false" "[midi]" "mpu401=none" "[autoexec]"
        printf '%s\n' "$@" exit
    } > "$dir/dosbox.conf"
    if [[ ${QUIBRAX_DOSBOX:-dosbox} == dosbox-x ]]; then
        # DOSBox-X itself crashes now and then as a program with its output
        # redirected ends (in DOS_Terminate): tried anew from the same files.
        local try
        for ((try = 1; try <= 3; try++)); do
            timeout "$((seconds + 10))" node "$(dirname "${BASH_SOURCE[0]}")/dosboxx/dosboxx.cjs" "$dir" "$seconds" \
                > "$dir/dosboxx.out" 2>&1 && return 0
            grep -q '^dosboxx: DOSBox-X crashed' "$dir/dosboxx.out" || break
            echo "DOSBox-X crashed (try $try of 3): $(sed -n 's/^dosboxx: DOSBox-X crashed: //p' "$dir/dosboxx.out")"
        done
        cat "$dir/dosboxx.out"
        return 1
    fi
    HOME=$dir SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout "$seconds" \
        dosbox -conf "$dir/dosbox.conf" -exit > "$dir/dosbox.log" 2>&1 || { cat "$dir/dosbox.log"; return 1; }
}

# record_status FILE LABEL: the batch lines that write the exit status of
# the command before them, 255, 78, 1, 0 or "other", to FILE; LABEL is their
# own, unique in the batch file. A redirection on an IF line happens whether
# or not the IF holds, hence the jumps.
record_status() {
    local file=$1 label=$2
    printf '%s\n' "if errorlevel 255 goto ${label}A" "if errorlevel 79 goto ${label}C" \
        "if errorlevel 78 goto ${label}B" "if errorlevel 2 goto ${label}C" "if errorlevel 1 goto ${label}E" \
        "echo 0> $file" "goto ${label}D" \
        ":${label}A" "echo 255> $file" "goto ${label}D" \
        ":${label}B" "echo 78> $file" "goto ${label}D" \
        ":${label}E" "echo 1> $file" "goto ${label}D" \
        ":${label}C" "echo other> $file" ":${label}D"
}

# write_bat FILE LINE...: a batch file of the given lines, in CR LF.
write_bat() {
    local file=$1; shift
    printf '%s\n' '@echo off' "$@" | sed 's/$/\r/' > "$file"
}

# write_run_bat FILE LINE...: a batch file of the given lines, the last of
# which runs the program; D:\RC.TXT then holds its exit status.
write_run_bat() {
    local file=$1 status; shift
    mapfile -t status < <(record_status 'd:\RC.TXT' S)
    write_bat "$file" "$@" "${status[@]}"
}

# Ends the test with 77 where DOSBox-X cannot run here.
need_dosboxx() {
    command -v node > /dev/null || { echo "cannot run here: node missing (Debian: nodejs)"; exit 77; }
    [[ -d $(dirname "${BASH_SOURCE[0]}")/dosboxx/node_modules/emulators ]] ||
        { echo "cannot run here: DOSBox-X missing (npm ci in tests/dos/dosboxx)"; exit 77; }
}
