# Sourced by the scripts that start the program on a virtual X server of their own
# (measure-editor-cpu.sh, editor-screenshots.sh). Not a program by itself.
#
# start_xvfb SCREEN (e.g. 1920x1200x24) starts Xvfb on a display number that no other run uses
# and sets xvfb_pid, display (":N") and xauthority (the cookie file its clients need). Two runs at
# once never share a display: the number is picked under a lock that every run of these scripts
# takes (/tmp/orvelle-xvfb.lock), only among numbers without an X lock file or socket, and the
# lock is held until the server answers, so its own lock file exists before the next run looks.
# A server started outside that lock (xvfb-run -a of a test run) that took the number first makes
# ours fail to start: the next number is tried. The server accepts only clients with its cookie,
# so a program of another run that picked the same number by mistake cannot draw on it.
#
# stop_xvfb stops the server started by start_xvfb (its own process id only).
#
# on_own_display COMMAND... runs a command on a small server of its own (the factory content
# renders its previews through JUCE, which needs a display even when none is set), then stops it.

start_xvfb()
{
    local screen="$1" n=200 ready cookie
    xauthority="$(mktemp)"
    cookie="$(mcookie)"

    exec 9>>/tmp/orvelle-xvfb.lock
    flock -w 120 9 || { echo "start_xvfb: the display lock stays taken" >&2; exec 9>&-; return 1; }

    while [ "$n" -lt 1000 ]; do
        if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
            xauth -q -f "$xauthority" add ":$n" . "$cookie"
            ready="$(mktemp)"
            Xvfb ":$n" -nolisten tcp -auth "$xauthority" -displayfd 3 -screen 0 "$screen" 3>"$ready" >/dev/null 2>&1 &
            xvfb_pid=$!

            for _ in $(seq 200); do
                { [ -s "$ready" ] || ! kill -0 "$xvfb_pid" 2>/dev/null; } && break
                sleep 0.05
            done

            if [ -s "$ready" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
                rm -f "$ready"
                display=":$n"
                flock -u 9
                exec 9>&-
                return 0
            fi

            kill "$xvfb_pid" 2>/dev/null || true
            wait "$xvfb_pid" 2>/dev/null || true
            xvfb_pid=""
            rm -f "$ready"
        fi

        n=$((n + 1))
    done

    flock -u 9
    exec 9>&-
    echo "start_xvfb: no free display number" >&2
    return 1
}

stop_xvfb()
{
    if [ -n "${xvfb_pid:-}" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi

    xvfb_pid=""
    [ -n "${xauthority:-}" ] && rm -f "$xauthority"
    xauthority=""
}

on_own_display()
{
    start_xvfb 640x480x24 || return 1
    local status=0
    DISPLAY="$display" XAUTHORITY="$xauthority" "$@" || status=$?
    stop_xvfb
    return "$status"
}
