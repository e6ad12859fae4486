#version 140

// The oscilloscope trace: 256 values drawn as a line of constant width with a soft glow, by the
// distance of each pixel to the nearest segments of the polyline.

#define BUFFER_SIZE 256

uniform float audioVisualData[BUFFER_SIZE]; // -1..1, oldest first
uniform vec2 resolution;                    // view size in pixels
uniform vec2 origin;                        // view corner in window pixels
uniform vec3 lineColour;
uniform float pixelScale;                   // window pixels per design pixel (the zoom)

out vec4 fragColour;

const float LINE_THICKNESS = 0.0042;
const float LINE_EDGE_ANTI_ALIASING_DISTANCE = 0.008;
const float LINE_GLOW_WIDTH = 0.1;
const float LINE_GLOW_SKEW = 0.1;
const float LINE_GLOW_START_ALPHA = 0.4;
const float VERTICAL_PADDING = 20.0;       // design pixels: scaled with the window
const float GLOW_HORIZONTAL_CALC_RANGE_FACTOR = 0.03;
const float OVER_EXPOSE_FACTOR = 0.0;

// Pixels to a frame whose height is 1 and whose width keeps the view's aspect ratio.
vec2 unitFrame (vec2 q)
{
    return vec2 (q.x / resolution.x * (resolution.x / resolution.y), q.y / resolution.y);
}

int sampleIndex (float x)
{
    return int (floor (255.0 * x / resolution.x + 0.5));
}

float screenX (int i)
{
    return resolution.x * float (i) / 255.0;
}

float screenY (float amplitude)
{
    return amplitude * (0.5 * resolution.y - VERTICAL_PADDING * pixelScale) + 0.5 * resolution.y;
}

// The squared distance from p to the segment a-b.
float segmentDistanceSquared (vec2 p, vec2 a, vec2 b)
{
    vec2 pa = p - a;
    vec2 ba = b - a;
    float h = clamp (dot (pa, ba) / dot (ba, ba), 0.0, 1.0);
    vec2 d = pa - ba * h;
    return dot (d, d);
}

void main()
{
    vec2 p = gl_FragCoord.xy - origin;
    vec2 point = unitFrame (p);

    // Only the segments near this column can be close enough to matter.
    int reach = max (1, sampleIndex (GLOW_HORIZONTAL_CALC_RANGE_FACTOR * resolution.x));
    int centre = sampleIndex (p.x);
    int first = max (0, centre - reach), last = min (BUFFER_SIZE - 1, centre + reach);

    // A pixel farther above or below those segments than the glow reaches (its distance less
    // the thickness at least the glow width, plus the thickness taken once more) stays clear:
    // the same alpha of 0 as the loop below would give, without it.
    float lowest = audioVisualData[first], highest = lowest;

    for (int i = first + 1; i <= last; ++i)
    {
        lowest = min (lowest, audioVisualData[i]);
        highest = max (highest, audioVisualData[i]);
    }

    float clearance = LINE_GLOW_WIDTH + 2.0 * LINE_THICKNESS;

    if (point.y < unitFrame (vec2 (0.0, screenY (lowest))).y - clearance || point.y > unitFrame (vec2 (0.0, screenY (highest))).y + clearance)
    {
        fragColour = vec4 (lineColour, 0.0);
        return;
    }

    // The unit frame is the pixel frame divided by the height: the nearest segment is found in
    // pixels by its squared distance, and converted once.
    float nearest = (resolution.x + resolution.y) * (resolution.x + resolution.y);

    for (int i = first; i < last; ++i)
    {
        vec2 a = vec2 (screenX (i), screenY (audioVisualData[i]));
        vec2 b = vec2 (screenX (i + 1), screenY (audioVisualData[i + 1]));
        nearest = min (nearest, segmentDistanceSquared (p, a, b));
    }

    float dist = sqrt (nearest) / resolution.y - LINE_THICKNESS;

    float alpha = 1.0;

    if (dist >= LINE_THICKNESS)
    {
        float edge = 1.0 - smoothstep (LINE_THICKNESS, LINE_THICKNESS + LINE_EDGE_ANTI_ALIASING_DISTANCE, dist);
        float glow = (1.0 - pow ((dist - LINE_THICKNESS) / LINE_GLOW_WIDTH, LINE_GLOW_SKEW)) * LINE_GLOW_START_ALPHA;
        alpha = clamp (edge + glow, 0.0, 1.0);
    }

    alpha = clamp (alpha * (1.0 + OVER_EXPOSE_FACTOR), 0.0, 1.0);
    fragColour = vec4 (lineColour, alpha);
}
