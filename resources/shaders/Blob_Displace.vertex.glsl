#version 140

// The blob's surface: a unit sphere pushed along its normals by two layers of animated
// periodic Perlin noise, the coarse "macro" layer and the rippling "surface" layer. Both swell
// with the level of the master output.

in vec3 position;
in vec3 normal;
in vec2 uv;

uniform mat4 projectionMatrix;
uniform mat4 viewMatrix;

uniform float macroDistort;
uniform float macroDistortAudioInfluence;
uniform float macroFrequency;
uniform float macroPoleAmount;
uniform float macroTimeSeconds;

uniform float surfaceDistort;
uniform float surfaceDistortAudioInfluence;
uniform float surfaceFrequency;
uniform float surfaceNumWaves;
uniform float surfacePoleAmount;
uniform float surfaceTimeSeconds;

uniform float audioMaxMagnitude;
uniform int fixNormals;

out vec3 vPosition;
out vec3 vNormal;
out vec2 vUv;

const float ANIMATION_TIME_PERIOD_SECONDS = 10.0;
const float PI = 3.1415926538;

// Classic periodic Perlin noise in the common GLSL form: a mod-289 permutation polynomial and
// gradients normalised with a Taylor inverse square root.
vec3 mod289 (vec3 x) { return x - floor (x * (1.0 / 289.0)) * 289.0; }
vec4 mod289 (vec4 x) { return x - floor (x * (1.0 / 289.0)) * 289.0; }
vec4 permute (vec4 x) { return mod289 (((x * 34.0) + 1.0) * x); }
vec4 taylorInvSqrt (vec4 r) { return 1.79284291400159 - 0.85373472095314 * r; }
vec3 fade (vec3 t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

float pnoise (vec3 P, vec3 rep)
{
    vec3 Pi0 = mod (floor (P), rep);
    vec3 Pi1 = mod (Pi0 + vec3 (1.0), rep);
    Pi0 = mod289 (Pi0);
    Pi1 = mod289 (Pi1);
    vec3 Pf0 = fract (P);
    vec3 Pf1 = Pf0 - vec3 (1.0);
    vec4 ix = vec4 (Pi0.x, Pi1.x, Pi0.x, Pi1.x);
    vec4 iy = vec4 (Pi0.yy, Pi1.yy);
    vec4 iz0 = Pi0.zzzz;
    vec4 iz1 = Pi1.zzzz;

    vec4 ixy = permute (permute (ix) + iy);
    vec4 ixy0 = permute (ixy + iz0);
    vec4 ixy1 = permute (ixy + iz1);

    vec4 gx0 = ixy0 * (1.0 / 7.0);
    vec4 gy0 = fract (floor (gx0) * (1.0 / 7.0)) - 0.5;
    gx0 = fract (gx0);
    vec4 gz0 = vec4 (0.5) - abs (gx0) - abs (gy0);
    vec4 sz0 = step (gz0, vec4 (0.0));
    gx0 -= sz0 * (step (0.0, gx0) - 0.5);
    gy0 -= sz0 * (step (0.0, gy0) - 0.5);

    vec4 gx1 = ixy1 * (1.0 / 7.0);
    vec4 gy1 = fract (floor (gx1) * (1.0 / 7.0)) - 0.5;
    gx1 = fract (gx1);
    vec4 gz1 = vec4 (0.5) - abs (gx1) - abs (gy1);
    vec4 sz1 = step (gz1, vec4 (0.0));
    gx1 -= sz1 * (step (0.0, gx1) - 0.5);
    gy1 -= sz1 * (step (0.0, gy1) - 0.5);

    vec3 g000 = vec3 (gx0.x, gy0.x, gz0.x);
    vec3 g100 = vec3 (gx0.y, gy0.y, gz0.y);
    vec3 g010 = vec3 (gx0.z, gy0.z, gz0.z);
    vec3 g110 = vec3 (gx0.w, gy0.w, gz0.w);
    vec3 g001 = vec3 (gx1.x, gy1.x, gz1.x);
    vec3 g101 = vec3 (gx1.y, gy1.y, gz1.y);
    vec3 g011 = vec3 (gx1.z, gy1.z, gz1.z);
    vec3 g111 = vec3 (gx1.w, gy1.w, gz1.w);

    vec4 norm0 = taylorInvSqrt (vec4 (dot (g000, g000), dot (g010, g010), dot (g100, g100), dot (g110, g110)));
    g000 *= norm0.x;
    g010 *= norm0.y;
    g100 *= norm0.z;
    g110 *= norm0.w;
    vec4 norm1 = taylorInvSqrt (vec4 (dot (g001, g001), dot (g011, g011), dot (g101, g101), dot (g111, g111)));
    g001 *= norm1.x;
    g011 *= norm1.y;
    g101 *= norm1.z;
    g111 *= norm1.w;

    float n000 = dot (g000, Pf0);
    float n100 = dot (g100, vec3 (Pf1.x, Pf0.yz));
    float n010 = dot (g010, vec3 (Pf0.x, Pf1.y, Pf0.z));
    float n110 = dot (g110, vec3 (Pf1.xy, Pf0.z));
    float n001 = dot (g001, vec3 (Pf0.xy, Pf1.z));
    float n101 = dot (g101, vec3 (Pf1.x, Pf0.y, Pf1.z));
    float n011 = dot (g011, vec3 (Pf0.x, Pf1.yz));
    float n111 = dot (g111, Pf1);

    vec3 fadeXyz = fade (Pf0);
    vec4 nz = mix (vec4 (n000, n100, n010, n110), vec4 (n001, n101, n011, n111), fadeXyz.z);
    vec2 nyz = mix (nz.xy, nz.zw, fadeXyz.y);
    return 2.2 * mix (nyz.x, nyz.y, fadeXyz.x);
}

float noise (vec3 p)
{
    return pnoise (p, vec3 (10.0));
}

float displacement (vec3 p)
{
    // Less movement towards the poles unless the pole amounts ask for it.
    float amount = sin (smoothstep (-1.0, 1.0, p.y) * PI);
    float macroMix = mix (amount, 1.0, macroPoleAmount);
    float surfaceMix = mix (amount, 1.0, surfacePoleAmount);

    float md = macroDistort + audioMaxMagnitude * macroDistortAudioInfluence;
    float sd = surfaceDistort + audioMaxMagnitude * surfaceDistortAudioInfluence;

    float macro = noise (p / macroFrequency + mod (macroTimeSeconds, ANIMATION_TIME_PERIOD_SECONDS)) * md * md;
    float s = noise (p / surfaceFrequency + mod (surfaceTimeSeconds, ANIMATION_TIME_PERIOD_SECONDS));
    float waves = (p.x * sin ((p.y + s) * PI * surfaceNumWaves) + p.z * cos ((p.y + s) * PI * surfaceNumWaves)) * 0.01 * sd * sd;

    return waves * surfaceMix + macro * macroMix;
}

void main()
{
    vec3 n = normalize (normal);
    vec3 displaced = position + n * displacement (position);
    vec3 outNormal = normal;

    if (fixNormals != 0)
    {
        // Rebuild the normal from two displaced neighbours a small step away on the surface.
        const float offset = 0.0009765625;
        vec3 tangent = abs (n.x) > abs (n.z) ? normalize (vec3 (-n.y, n.x, 0.0)) : normalize (vec3 (0.0, -n.z, n.y));
        vec3 bitangent = normalize (cross (n, tangent));
        vec3 p1 = position + tangent * offset;
        vec3 p2 = position + bitangent * offset;
        vec3 d1 = p1 + n * displacement (p1);
        vec3 d2 = p2 + n * displacement (p2);
        outNormal = normalize (cross (d1 - displaced, d2 - displaced));
    }

    vPosition = displaced;
    vNormal = outNormal;
    vUv = uv;
    gl_Position = projectionMatrix * viewMatrix * vec4 (displaced, 1.0);
}
