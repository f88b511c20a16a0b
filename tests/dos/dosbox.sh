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

# write_run_bat FILE LINE...: a batch file of the given lines, the last of
# which runs the program; D:\RC.TXT then says 78 for a full run, or other.
write_run_bat() {
    local file=$1; shift
    {
        echo '@echo off'
        printf '%s\n' "$@"
        printf '%s\n' 'if errorlevel 79 goto other' 'if errorlevel 78 goto done' ':other' \
            'echo other> d:\RC.TXT' 'goto end' ':done' 'echo 78> d:\RC.TXT' ':end'
    } | sed 's/$/\r/' > "$file"
}
