#!/usr/bin/env bash
# Takes screenshots of the real editor as the X server shows it (OpenGL on, Mesa's software
# renderer under Xvfb): the Sound tab and the macro page, each with the palette's first chord
# held (computer key "s"), at zoom 1, 0.5 (the smallest) and 2 (the largest). Written as PNG
# files named <page>-chord-held-zoom-<zoom>.png into the given folder (default
# build/editor-screenshots). The program runs with a fresh data folder holding the factory
# content and its test hooks' audio device, past the first start.
#
# Usage: scripts/editor-screenshots.sh [output folder]
# Needs Xvfb, xdotool and python3; BUILD_DIR and BUILD_TYPE as for build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/xvfb-display.sh

out="$(realpath -m "${1:-${BUILD_DIR:-build}/editor-screenshots}")"
build_dir="${BUILD_DIR:-build}"
app="$build_dir/src/plugin/Orvelle_artefacts/${BUILD_TYPE:-RelWithDebInfo}/Standalone/Orvelle"
mkdir -p "$out"

./scripts/build.sh Orvelle_Standalone orvelle_factory_content >/dev/null

work="$(mktemp -d)"
xvfb_pid=""
app_pid=""

cleanup()
{
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/content/work"
ORVELLE_DATA_DIR="$work/content/work" on_own_display "$build_dir/src/orvelle_factory_content" "$work/content" >/dev/null

# The screen's content in an area as a PNG (X's own pixels: the window as composited).
cat > "$work/grab.py" <<'PY'
import ctypes, struct, sys, zlib
x11 = ctypes.cdll.LoadLibrary ("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]

class XImage (ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                ("data", ctypes.POINTER (ctypes.c_ubyte)), ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]

display, path = sys.argv[1], sys.argv[2]
x, y, w, h = (int (v) for v in sys.argv[3:7])
d = x11.XOpenDisplay (display.encode())
image = ctypes.cast (x11.XGetImage (d, x11.XDefaultRootWindow (d), x, y, w, h, 0xffffffff, 2), ctypes.POINTER (XImage)).contents
data = ctypes.string_at (image.data, image.bytes_per_line * h)
rows = bytearray()
for r in range (h):
    line = data[r * image.bytes_per_line : r * image.bytes_per_line + 4 * w]
    rgb = bytearray (3 * w)
    rgb[0::3], rgb[1::3], rgb[2::3] = line[2::4], line[1::4], line[0::4]
    rows += b"\0" + rgb
chunk = lambda kind, body: struct.pack (">I", len (body)) + kind + body + struct.pack (">I", zlib.crc32 (kind + body) & 0xffffffff)
with open (path, "wb") as f:
    f.write (b"\x89PNG\r\n\x1a\n" + chunk (b"IHDR", struct.pack (">IIBBBBB", w, h, 8, 2, 0, 0, 0))
             + chunk (b"IDAT", zlib.compress (bytes (rows), 6)) + chunk (b"IEND", b""))
PY

shoot()
{
    local panel="$1" zoom="$2" name="$3"
    local home="$work/home-$panel-$zoom"
    mkdir -p "$home/data/Extras" "$home/data/Presets" "$home/hooks"
    cp "$work/content/Extras/Default.preset" "$home/data/Extras/"
    cp -r "$work/content/Presets/Orvelle Starter" "$home/data/Presets/"
    cat > "$home/data/Settings.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="firstStart" val="0"/>
  <VALUE name="openPanel" val="$panel"/>
  <VALUE name="zoomFactor" val="$zoom"/>
</PROPERTIES>
XML

    # A display of this run's own, with a cookie its clients (the program, xdotool) present.
    start_xvfb 3200x2300x24
    export XAUTHORITY="$xauthority"

    env HOME="$home" ORVELLE_DATA_DIR="$home/data" XDG_DATA_HOME="$home/xdg" XDG_CONFIG_HOME="$home/cfg" \
        ORVELLE_TEST_HOOKS="$home/hooks" DISPLAY="$display" "$app" >"$home/output.log" 2>&1 &
    app_pid=$!

    local window=""
    for _ in $(seq 300); do
        window="$(DISPLAY="$display" xdotool search --name '^Orvelle$' 2>/dev/null | head -1 || true)"
        [ -n "$window" ] && break
        sleep 0.2
    done

    # Settled (loading, fades); the first window may have been replaced by then: look again.
    sleep 8
    window="$(DISPLAY="$display" xdotool search --name '^Orvelle$' 2>/dev/null | head -1 || true)"
    DISPLAY="$display" xdotool windowfocus "$window" 2>/dev/null || true
    DISPLAY="$display" xdotool mousemove 1 1 keydown s
    sleep 2

    # The editor: the window less the host's menu bar at its top.
    eval "$(DISPLAY="$display" xdotool getwindowgeometry --shell "$window")"
    local editor_h
    editor_h="$(python3 -c "print (int (1024 * $zoom))")"
    python3 "$work/grab.py" "$display" "$out/$name" "$X" $((Y + HEIGHT - editor_h)) "$WIDTH" "$editor_h"
    DISPLAY="$display" xdotool keyup s

    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
    stop_xvfb
    echo "$out/$name"
}

for zoom in 1.0 0.5 2.0; do
    shoot 0 "$zoom" "sound-tab-chord-held-zoom-$zoom.png"
    shoot 1 "$zoom" "macro-page-chord-held-zoom-$zoom.png"
done
