#version 110
attribute vec4 attr_position;
attribute vec2 attr_uv;
varying vec2 var_uv;

void main(void)
{
    gl_Position = attr_position;
    var_uv = attr_uv;
}
