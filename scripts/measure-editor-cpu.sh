#!/usr/bin/env bash
# Reports what the standalone's open editor costs in CPU: at rest (nothing changing: no notes,
# no pointer) and while a chord is held, on the Sound tab and on the macro page, with OpenGL on
# (Mesa's software renderer) and with ORVELLE_DISABLE_OPENGL=1. A report, not a test: it prints
# the figures with the machine's load and the date.
#
# Each case starts the built program on an X server of its own (Xvfb) with a fresh data folder
# holding the factory content, past the first start, at zoom 1. The test hooks give it the
# "Test Sink" audio device (real-time pace, no sound card needed), whose output file lives in
# memory (/dev/shm) so that writing it costs little. After the editor settled, the process's
# CPU time over the measuring window is read from /proc, split into the editor's threads (the
# message thread, JUCE's timer thread, the OpenGL renderer's threads), the audio device's thread
# and the rest (background pools, the convolution loader). CPU time and frames are each divided
# by the time that really passed between their readings, not by the nominal window.
#
# Usage: scripts/measure-editor-cpu.sh [seconds per case, default 10]
# Needs Xvfb and xdotool; BUILD_DIR and BUILD_TYPE as for build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/xvfb-display.sh

seconds="${1:-10}"
build_dir="${BUILD_DIR:-build}"
app="$build_dir/src/plugin/Orvelle_artefacts/${BUILD_TYPE:-RelWithDebInfo}/Standalone/Orvelle"
ticks="$(getconf CLK_TCK)"

./scripts/build.sh Orvelle_Standalone orvelle_factory_content >/dev/null

work="$(mktemp -d)"
shm="$(mktemp -d -p /dev/shm)"
xvfb_pid=""
app_pid=""

cleanup()
{
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    stop_xvfb
    rm -rf "$work" "$shm"
}
trap cleanup EXIT

# The factory content once, copied into every case's data folder.
mkdir -p "$work/content/work"
ORVELLE_DATA_DIR="$work/content/work" on_own_display "$build_dir/src/orvelle_factory_content" "$work/content" >/dev/null

# CPU ticks of the process's threads, by group: editor, audio, other. Read with the shell's own
# builtins, without a process per thread: forking three for each of about a hundred threads
# took seconds on a loaded machine, so the measuring window was far longer than the time it
# was divided by.
thread_ticks()
{
    local pid="$1" editor=0 audio=0 other=0 t comm stat used
    local -a fields

    for t in /proc/"$pid"/task/*; do
        { read -r comm < "$t/comm" && read -r stat < "$t/stat"; } 2>/dev/null || continue
        # utime and stime, counted after the name: a name may hold spaces ("test sink audio").
        read -r -a fields <<< "${stat##*) }"
        used=$((fields[11] + fields[12]))

        if [ "${t##*/}" = "$pid" ] || [ "$comm" = "JUCE Timer" ] || [ "$comm" = "OpenGL Renderer" ] || [[ "$comm" == llvmpipe* ]]; then
            editor=$((editor + used))
        elif [ "$comm" = "test sink audio" ]; then
            audio=$((audio + used))
        else
            other=$((other + used))
        fi
    done

    echo "$editor $audio $other"
}

# The editor's GL frame counter, through the test hooks ("-" without OpenGL), and the time the
# answer came: "<frames> <seconds>".
gl_frames()
{
    local hooks="$1"
    rm -f "$hooks/counters.txt"
    touch "$hooks/counters.request"

    for _ in $(seq 200); do
        if grep -q '^repaints' "$hooks/counters.txt" 2>/dev/null; then
            local frames
            frames="$(tr -d '\r' < "$hooks/counters.txt" | awk '$1 == "glFrames" { print $2 }')"
            echo "${frames:--} $EPOCHREALTIME"
            return
        fi
        sleep 0.02
    done
}

# Ticks as % of one core over the window that was really measured (elapsed seconds).
percent() { awk -v t="$1" -v s="$elapsed" -v k="$ticks" 'BEGIN { printf "%5.1f", t * 100 / k / s }'; }

measure_case()
{
    local panel="$1" opengl="$2" state="$3"
    local home="$work/home-$panel-$opengl-$state" hooks="$shm/hooks-$panel-$opengl-$state"
    mkdir -p "$home/data/Extras" "$home/data/Presets" "$hooks"
    cp "$work/content/Extras/Default.preset" "$home/data/Extras/"
    cp -r "$work/content/Presets/Orvelle Starter" "$home/data/Presets/"
    cat > "$home/data/Settings.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="firstStart" val="0"/>
  <VALUE name="openPanel" val="$panel"/>
  <VALUE name="zoomFactor" val="1.0"/>
</PROPERTIES>
XML

    # A display of this run's own, with a cookie its clients (the program, xdotool) present.
    start_xvfb 1920x1200x24
    export XAUTHORITY="$xauthority"

    local env_gl=()
    [ "$opengl" = off ] && env_gl=(ORVELLE_DISABLE_OPENGL=1)
    env HOME="$home" ORVELLE_DATA_DIR="$home/data" XDG_DATA_HOME="$home/xdg" XDG_CONFIG_HOME="$home/cfg" \
        ORVELLE_TEST_HOOKS="$hooks" DISPLAY="$display" "${env_gl[@]}" "$app" >"$home/output.log" 2>&1 &
    app_pid=$!

    local window=""
    for _ in $(seq 300); do
        window="$(DISPLAY="$display" xdotool search --name '^Orvelle$' 2>/dev/null | head -1 || true)"
        [ -n "$window" ] && break
        sleep 0.2
    done

    # Let the start-up (loading, fades) pass; the first window may have been replaced by then.
    sleep 8
    window="$(DISPLAY="$display" xdotool search --name '^Orvelle$' 2>/dev/null | head -1 || true)"

    if [ "$state" = chord ]; then
        # The computer keyboard's "s" plays the palette's first chord while held.
        DISPLAY="$display" xdotool windowfocus "$window" 2>/dev/null || true
        DISPLAY="$display" xdotool mousemove 5 5 keydown s
        sleep 1
    fi

    # Frames and CPU time, each divided by the time that really passed between its two readings.
    local f0 f1 t0 t1
    read -r f0 ft0 < <(gl_frames "$hooks")
    t0="$EPOCHREALTIME"
    read -r e0 a0 o0 < <(thread_ticks "$app_pid")
    sleep "$seconds"
    read -r e1 a1 o1 < <(thread_ticks "$app_pid")
    t1="$EPOCHREALTIME"
    read -r f1 ft1 < <(gl_frames "$hooks")
    elapsed="$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }')"
    local fps="-"
    [ "${f0:--}" != - ] && [ "${f1:--}" != - ] && fps="$(awk -v a="$f0" -v b="$f1" -v s="$ft0" -v e="$ft1" 'BEGIN { printf "%.1f", (b - a) / (e - s) }')"

    [ "$state" = chord ] && DISPLAY="$display" xdotool keyup s || true

    local editor audio other total
    editor="$(percent $((e1 - e0)))"
    audio="$(percent $((a1 - a0)))"
    other="$(percent $((o1 - o0)))"
    total="$(percent $((e1 - e0 + a1 - a0 + o1 - o0)))"
    local page=Sound
    [ "$panel" = 1 ] && page=Macro
    printf "%-6s %-7s %-6s  %s  %s  %s  %s  %6s\n" "$page" "$opengl" "$state" "$total" "$editor" "$audio" "$other" "$fps"

    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
    stop_xvfb
}

echo "Editor CPU, % of one core over ${seconds} s per case; $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores,"
echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "page   OpenGL  state   total editor  audio  other  frames/s"

for state in rest chord; do
    for panel in 0 1; do
        for opengl in on off; do
            measure_case "$panel" "$opengl" "$state"
        done
    done
done

echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "editor: the message thread, JUCE's timer thread and the OpenGL renderer's threads;"
echo "audio: the test device's thread (the engine's rendering); other: background pools;"
echo "frames/s: GL frames the editor's context rendered per second (around the measuring window)."
