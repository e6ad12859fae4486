#version 140

// A quad covering the whole view, drawn as a four-vertex triangle strip without any vertex
// buffer: each corner is picked by the vertex number.
void main()
{
    vec2 corners[4] = vec2[4] (vec2 (-1.0, -1.0), vec2 (1.0, -1.0), vec2 (-1.0, 1.0), vec2 (1.0, 1.0));
    gl_Position = vec4 (corners[gl_VertexID], 0.0, 1.0);
}
