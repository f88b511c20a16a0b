# shellcheck shell=bash
# Sourced by the DOSBox tests: run_dosbox DIR TIMEOUT AUTOEXEC_LINE... runs
# DOSBox headless, without sound, at full speed, with the given autoexec
# lines, keeping its configuration, home and log in DIR. Fails when DOSBox
# does not end cleanly in time.
run_dosbox() {
    local dir=$1 seconds=$2; shift 2
    {
        printf '%s\n' "[sdl]" "output=surface" "[dosbox]" "machine=svga_s3" "[cpu]" "cycles=max" \
            "[mixer]" "nosound=true" "[speaker]" "pcspeaker=false" "[sblaster]" "sbtype=none" \
            "[gus]" "gus=false" "[midi]" "mpu401=none" "[autoexec]"
        printf '%s\n' "$@" exit
    } > "$dir/dosbox.conf"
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
