#version 110
varying vec2 var_uv;
uniform sampler2D uni_textureY;
uniform sampler2D uni_textureU;
uniform sampler2D uni_textureV;

void main(void)
{
    vec3 yuv;
    yuv.x = texture2D(uni_textureY, var_uv).r;
    yuv.y = texture2D(uni_textureU, var_uv).r - 0.5;
    yuv.z = texture2D(uni_textureV, var_uv).r - 0.5;
    vec3 rgb = mat3(1.0, 1.0, 1.0,
                    0.0, -0.39465, 2.03211,
                    1.13983, -0.58060, 0.0) * yuv;
    gl_FragColor = vec4(rgb, 1.0);
}
