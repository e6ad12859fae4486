#version 140

// The blob's material: physically based shading with up to three point lights and two
// pre-filtered environment maps, optionally tinted by a gradient picture.

in vec3 vPosition;
in vec3 vNormal;
in vec2 vUv;

uniform vec3 cameraPosition;
uniform float ambientLightStrength;
uniform float envMapStrength;
uniform vec3 blobColor;
uniform float transparency;
uniform int useGradientTexture;
uniform sampler2D gradientTexture;
uniform float metallic;
uniform float roughness;
uniform samplerCube envIrradianceMap;
uniform samplerCube envRadiancePrefilterMap;

#define NUM_LIGHTS 3
uniform vec3 lightPositions[NUM_LIGHTS];
uniform vec3 lightColors[NUM_LIGHTS];

out vec4 fragColour;

const float PI = 3.1415926538;
const float MIN_ROUGHNESS_FOR_POINT_LIGHTS = 0.05;
const float MAX_REFLECTION_LOD = 4.0;

float distributionGGX (float NoH, float r)
{
    float a = r * r;
    float a2 = a * a;
    float d = NoH * NoH * (a2 - 1.0) + 1.0;
    return a2 / max (PI * d * d, 1e-7);
}

float geometrySchlickGGX (float NoX, float r)
{
    float k = (r + 1.0) * (r + 1.0) / 8.0;
    return NoX / (NoX * (1.0 - k) + k);
}

vec3 fresnelSchlick (float cosTheta, vec3 F0)
{
    return F0 + (1.0 - F0) * pow (1.0 - cosTheta, 5.0);
}

// Analytic approximation of the split-sum environment BRDF.
vec3 environmentBrdf (vec3 F, float r, float NoV)
{
    const vec4 c0 = vec4 (-1.0, -0.0275, -0.572, 0.022);
    const vec4 c1 = vec4 (1.0, 0.0425, 1.04, -0.04);
    vec4 rr = r * c0 + c1;
    float a004 = min (rr.x * rr.x, exp2 (-9.28 * NoV)) * rr.x + rr.y;
    vec2 AB = vec2 (-1.04, 1.04) * a004 + rr.zw;
    AB.y *= clamp (50.0 * F.g, 0.0, 1.0);
    return F * AB.x + AB.y;
}

void main()
{
    vec3 N = normalize (vNormal);
    vec3 V = normalize (cameraPosition - vPosition);
    vec3 R = reflect (-V, N);
    float NoV = max (dot (N, V), 0.0);

    vec3 albedo = blobColor;

    if (useGradientTexture != 0)
        albedo *= texture (gradientTexture, vUv).rgb;

    vec3 F0 = mix (vec3 (0.04), albedo, metallic);
    float lightRoughness = max (roughness, MIN_ROUGHNESS_FOR_POINT_LIGHTS);
    vec3 lightSum = vec3 (0.0);

    for (int i = 0; i < NUM_LIGHTS; ++i)
    {
        if (lightColors[i] == vec3 (0.0))
            continue;

        vec3 toLight = lightPositions[i] - vPosition;
        float distance = length (toLight);
        vec3 L = toLight / distance;
        vec3 H = normalize (V + L);
        float NoL = max (dot (N, L), 0.0);
        float NoH = max (dot (N, H), 0.0);

        vec3 radiance = lightColors[i] / (distance * distance);
        float ndf = distributionGGX (NoH, lightRoughness);
        float g = geometrySchlickGGX (NoV, lightRoughness) * geometrySchlickGGX (NoL, lightRoughness);
        vec3 F = fresnelSchlick (max (dot (H, V), 0.0), F0);

        vec3 specular = ndf * g * F / max (4.0 * NoV * NoL, 0.001);
        vec3 kD = (vec3 (1.0) - F) * (1.0 - metallic);
        lightSum += (kD * albedo * transparency / PI + specular) * radiance * NoL;
    }

    vec3 F = F0 + (max (vec3 (1.0 - roughness), F0) - F0) * pow (1.0 - NoV, 5.0);
    vec3 kD = (vec3 (1.0) - F) * (1.0 - metallic);

    vec3 irradiance = texture (envIrradianceMap, N).rgb;
    vec3 diffuse = irradiance * envMapStrength * albedo * transparency + ambientLightStrength * albedo;

    vec3 prefiltered = textureLod (envRadiancePrefilterMap, R, roughness * MAX_REFLECTION_LOD).rgb;
    vec3 specular = prefiltered * envMapStrength * environmentBrdf (F, roughness, NoV);

    vec3 colour = kD * diffuse + specular + lightSum;
    colour = colour / (colour + vec3 (1.0));
    colour = pow (colour, vec3 (1.0 / 2.2));

    fragColour = vec4 (colour, transparency);
}
