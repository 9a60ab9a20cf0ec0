// SPDX-License-Identifier: GPL-3.0-or-later
// platform_web_gl.cpp: the page's OpenGL 1.1 immediate mode, as much of it as the
// game draws with. Every vertex is transformed (and lit) here as it is given, into
// one array of the frame's vertices in clip space with its final colour; runs of
// primitives that share their state become one WebGL draw, and the whole frame is
// handed to web/library.js in one call when the frame ends, before a clear, an
// upload or a change of viewport. Nothing is kept from one frame to the next but
// the arrays' room. Compiled only by the browser build, without the renaming
// macros of platform_web.h, so that the GL calls here are WebGL's own.
#include "platform_web.h"

#include <cmath>
#include <cstring>
#include <vector>

// ---- Types ----------------------------------------------------------------------

// Column-major, as GL's.
struct WebGlMatrix {
    float m[16];
};

static const int WEBGL_STACK_DEPTH = 32; // matrices per stack

struct WebGlMaterial {
    float ambient[4], diffuse[4], specular[4], emission[4];
};

struct WebGlState {
    // Enabled capabilities the game switches.
    bool texture, blend, depthTest, cull, lighting, light0, colorMaterial;
    bool depthMask;
    GLenum blendSrc, blendDst, cullFace, frontFace;
    float pointSize, lineWidth; // pixels
    GLuint boundTexture;
    float viewportWidth, viewportHeight; // pixels
    // Matrices: the stacks, which one is current, and derived products.
    GLenum matrixMode;
    WebGlMatrix modelview[WEBGL_STACK_DEPTH], projection[WEBGL_STACK_DEPTH];
    int modelviewTop, projectionTop;
    bool derivedStale; // derived: the two below need recomputing
    WebGlMatrix clip;  // derived: projection times modelview
    float normal[9];   // derived: the modelview's inverse transpose, 3x3 column-major
    // Current attributes.
    float colour[4], texCoord[2];
    // Light 0 (its position in eye space, as given) and the front material.
    float lightAmbient[4], lightDiffuse[4], lightSpecular[4], lightPosition[4];
    WebGlMaterial material;
    // Client arrays for glDrawElements.
    const float *vertexArray, *normalArray, *texCoordArray;
    // The primitive between glBegin and glEnd.
    GLenum primitive;
    std::vector<WebGlVertex> pending;
    // The frame so far.
    std::vector<WebGlVertex> vertices;
    std::vector<WebGlDraw> draws;
};

static WebGlState webGl = [] {
    WebGlState s = {};
    s.depthMask = true;
    s.blendSrc = GL_ONE;
    s.blendDst = GL_ZERO;
    s.cullFace = GL_BACK;
    s.frontFace = GL_CCW;
    s.pointSize = s.lineWidth = 1;
    s.matrixMode = GL_MODELVIEW;
    static const WebGlMatrix identity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    s.modelview[0] = s.projection[0] = identity;
    s.derivedStale = true;
    const float white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
    std::memcpy(s.colour, white, sizeof white);
    std::memcpy(s.lightAmbient, black, sizeof black);
    std::memcpy(s.lightDiffuse, white, sizeof white);
    std::memcpy(s.lightSpecular, white, sizeof white);
    const float position[4] = {0, 0, 1, 0};
    std::memcpy(s.lightPosition, position, sizeof position);
    const float ambient[4] = {0.2f, 0.2f, 0.2f, 1}, diffuse[4] = {0.8f, 0.8f, 0.8f, 1};
    std::memcpy(s.material.ambient, ambient, sizeof ambient);
    std::memcpy(s.material.diffuse, diffuse, sizeof diffuse);
    std::memcpy(s.material.specular, black, sizeof black);
    std::memcpy(s.material.emission, black, sizeof black);
    return s;
}();

// GL's global ambient light, never changed by the game.
static const float WEBGL_SCENE_AMBIENT[3] = {0.2f, 0.2f, 0.2f};

// ---- Matrices --------------------------------------------------------------------

static WebGlMatrix* platform_web_gl_current()
{
    webGl.derivedStale = true;
    if (webGl.matrixMode == GL_PROJECTION)
        return &webGl.projection[webGl.projectionTop];
    return &webGl.modelview[webGl.modelviewTop];
}

static WebGlMatrix platform_web_gl_product(const WebGlMatrix& a, const WebGlMatrix& b)
{
    WebGlMatrix out;
    for (int c = 0; c < 4; c++)
        for (int r = 0; r < 4; r++)
            out.m[c * 4 + r] = a.m[r] * b.m[c * 4] + a.m[4 + r] * b.m[c * 4 + 1] +
                               a.m[8 + r] * b.m[c * 4 + 2] + a.m[12 + r] * b.m[c * 4 + 3];
    return out;
}

// The inverse transpose of the modelview's upper 3x3, for normals; left as it
// was for a singular matrix, which draws nothing lit anyway.
static void platform_web_gl_normal_matrix(const float* m, float* out)
{
    float a = m[0], b = m[4], c = m[8], d = m[1], e = m[5], f = m[9], g = m[2], h = m[6], i = m[10];
    float A = e * i - f * h, B = f * g - d * i, C = d * h - e * g;
    float det = a * A + b * B + c * C;
    if (det == 0)
        return;
    float k = 1 / det;
    // The inverse transpose is the cofactors over the determinant; element (row r,
    // column c) at out[c * 3 + r].
    out[0] = A * k, out[3] = B * k, out[6] = C * k;
    out[1] = (c * h - b * i) * k, out[4] = (a * i - c * g) * k, out[7] = (b * g - a * h) * k;
    out[2] = (b * f - c * e) * k, out[5] = (c * d - a * f) * k, out[8] = (a * e - b * d) * k;
}

static void platform_web_gl_derive()
{
    if (!webGl.derivedStale)
        return;
    const WebGlMatrix& mv = webGl.modelview[webGl.modelviewTop];
    webGl.clip = platform_web_gl_product(webGl.projection[webGl.projectionTop], mv);
    platform_web_gl_normal_matrix(mv.m, webGl.normal);
    webGl.derivedStale = false;
}

void platform_web_gl_matrix_mode(GLenum mode)
{
    webGl.matrixMode = mode;
}

void platform_web_gl_push_matrix()
{
    int* top = webGl.matrixMode == GL_PROJECTION ? &webGl.projectionTop : &webGl.modelviewTop;
    WebGlMatrix* stack = webGl.matrixMode == GL_PROJECTION ? webGl.projection : webGl.modelview;
    if (*top + 1 >= WEBGL_STACK_DEPTH)
        return; // GL's stack overflow: the call is ignored
    stack[*top + 1] = stack[*top];
    (*top)++;
}

void platform_web_gl_pop_matrix()
{
    int* top = webGl.matrixMode == GL_PROJECTION ? &webGl.projectionTop : &webGl.modelviewTop;
    if (*top == 0)
        return; // underflow: ignored
    (*top)--;
    webGl.derivedStale = true;
}

void platform_web_gl_load_matrixf(const GLfloat* m)
{
    std::memcpy(platform_web_gl_current()->m, m, sizeof(WebGlMatrix));
}

void platform_web_gl_load_matrixd(const GLdouble* m)
{
    WebGlMatrix* current = platform_web_gl_current();
    for (int i = 0; i < 16; i++)
        current->m[i] = GLfloat(m[i]);
}

void platform_web_gl_load_identity()
{
    static const GLfloat identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    platform_web_gl_load_matrixf(identity);
}

void platform_web_gl_mult_matrixf(const GLfloat* m)
{
    WebGlMatrix* current = platform_web_gl_current();
    WebGlMatrix by;
    std::memcpy(by.m, m, sizeof by.m);
    *current = platform_web_gl_product(*current, by);
}

void platform_web_gl_translatef(GLfloat x, GLfloat y, GLfloat z)
{
    float* m = platform_web_gl_current()->m;
    for (int r = 0; r < 4; r++)
        m[12 + r] += m[r] * x + m[4 + r] * y + m[8 + r] * z;
}

void platform_web_gl_scalef(GLfloat x, GLfloat y, GLfloat z)
{
    float* m = platform_web_gl_current()->m;
    for (int r = 0; r < 4; r++) {
        m[r] *= x;
        m[4 + r] *= y;
        m[8 + r] *= z;
    }
}

// GL's rotation of angle degrees about the axis (normalised here).
void platform_web_gl_rotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z)
{
    float length = std::sqrt(x * x + y * y + z * z);
    if (length == 0)
        return;
    x /= length, y /= length, z /= length;
    float radians = angle * float(M_PI / 180.0);
    float c = std::cos(radians), s = std::sin(radians), k = 1 - c;
    const GLfloat m[16] = {x * x * k + c,
                           y * x * k + z * s,
                           x * z * k - y * s,
                           0,
                           x * y * k - z * s,
                           y * y * k + c,
                           y * z * k + x * s,
                           0,
                           x * z * k + y * s,
                           y * z * k - x * s,
                           z * z * k + c,
                           0,
                           0,
                           0,
                           0,
                           1};
    platform_web_gl_mult_matrixf(m);
}

// ---- Vertices --------------------------------------------------------------------

// GL's lighting of one vertex by light 0, for a positional light, a viewer at
// infinity and one-sided faces: emission, the scene's ambient, and the light's
// ambient, diffuse and specular terms, each clamped to [0, 1].
static void platform_web_gl_light(const float eye[3], const float normal[3], float out[4])
{
    const WebGlMaterial& m = webGl.material;
    for (int i = 0; i < 3; i++)
        out[i] = m.emission[i] + WEBGL_SCENE_AMBIENT[i] * m.ambient[i];
    out[3] = m.diffuse[3];
    if (webGl.light0) {
        const float* p = webGl.lightPosition;
        float l[3] = {p[0] - eye[0] * p[3], p[1] - eye[1] * p[3], p[2] - eye[2] * p[3]};
        float length = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
        if (length > 0)
            l[0] /= length, l[1] /= length, l[2] /= length;
        float diffuse = normal[0] * l[0] + normal[1] * l[1] + normal[2] * l[2];
        float specular = 0;
        if (diffuse > 0) {
            // Shininess 0: the highlight is whole wherever it faces the half-way vector.
            float h[3] = {l[0], l[1], l[2] + 1};
            specular = normal[0] * h[0] + normal[1] * h[1] + normal[2] * h[2] > 0 ? 1.0f : 0.0f;
        } else {
            diffuse = 0;
        }
        for (int i = 0; i < 3; i++)
            out[i] += webGl.lightAmbient[i] * m.ambient[i] +
                      diffuse * webGl.lightDiffuse[i] * m.diffuse[i] +
                      specular * webGl.lightSpecular[i] * m.specular[i];
    }
    for (int i = 0; i < 4; i++)
        out[i] = out[i] < 0 ? 0 : out[i] > 1 ? 1 : out[i];
}

// One vertex transformed to clip space, with the current colour or its lit one.
static WebGlVertex platform_web_gl_vertex(float x, float y, float z, float w, const float* normal)
{
    platform_web_gl_derive();
    const float* c = webGl.clip.m;
    WebGlVertex v;
    v.x = c[0] * x + c[4] * y + c[8] * z + c[12] * w;
    v.y = c[1] * x + c[5] * y + c[9] * z + c[13] * w;
    v.z = c[2] * x + c[6] * y + c[10] * z + c[14] * w;
    v.w = c[3] * x + c[7] * y + c[11] * z + c[15] * w;
    v.s = webGl.texCoord[0];
    v.t = webGl.texCoord[1];
    if (!webGl.lighting || !normal) {
        std::memcpy(&v.r, webGl.colour, sizeof webGl.colour);
        return v;
    }
    const float* m = webGl.modelview[webGl.modelviewTop].m;
    const float* n = webGl.normal;
    // A w of 1 is all the game lights.
    float eye[3] = {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
                    m[2] * x + m[6] * y + m[10] * z + m[14]};
    float ne[3] = {n[0] * normal[0] + n[3] * normal[1] + n[6] * normal[2],
                   n[1] * normal[0] + n[4] * normal[1] + n[7] * normal[2],
                   n[2] * normal[0] + n[5] * normal[1] + n[8] * normal[2]};
    platform_web_gl_light(eye, ne, &v.r);
    return v;
}

void platform_web_gl_begin(GLenum mode)
{
    webGl.primitive = mode;
    webGl.pending.clear();
}

// Immediate-mode vertices carry no normal: the game lights only its models.
void platform_web_gl_vertex4f(GLfloat x, GLfloat y, GLfloat z, GLfloat w)
{
    static const float up[3] = {0, 0, 1};
    webGl.pending.push_back(platform_web_gl_vertex(x, y, z, w, up));
}

void platform_web_gl_vertex3f(GLfloat x, GLfloat y, GLfloat z)
{
    platform_web_gl_vertex4f(x, y, z, 1);
}

void platform_web_gl_vertex2f(GLfloat x, GLfloat y)
{
    platform_web_gl_vertex4f(x, y, 0, 1);
}

void platform_web_gl_vertex3fv(const GLfloat* v)
{
    platform_web_gl_vertex4f(v[0], v[1], v[2], 1);
}

void platform_web_gl_tex_coord2f(GLfloat s, GLfloat t)
{
    webGl.texCoord[0] = s;
    webGl.texCoord[1] = t;
}

// With colour tracking on, the colour is also the material's ambient and diffuse.
void platform_web_gl_color4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    const float colour[4] = {r, g, b, a};
    std::memcpy(webGl.colour, colour, sizeof colour);
    if (!webGl.colorMaterial)
        return;
    std::memcpy(webGl.material.ambient, colour, sizeof colour);
    std::memcpy(webGl.material.diffuse, colour, sizeof colour);
}

void platform_web_gl_color4fv(const GLfloat* c)
{
    platform_web_gl_color4f(c[0], c[1], c[2], c[3]);
}

// ---- Draws -----------------------------------------------------------------------

static WebGlDraw platform_web_gl_draw_state(GLenum mode)
{
    WebGlDraw d = {};
    d.mode = int32_t(mode);
    d.texture = webGl.texture ? int32_t(webGl.boundTexture) : 0;
    d.flags = (webGl.blend ? WEBGL_BLEND : 0) | (webGl.depthTest ? WEBGL_DEPTH_TEST : 0) |
              (webGl.depthMask ? WEBGL_DEPTH_MASK : 0) | (webGl.cull ? WEBGL_CULL : 0);
    d.blendSrc = int32_t(webGl.blendSrc);
    d.blendDst = int32_t(webGl.blendDst);
    d.cullFace = int32_t(webGl.cullFace);
    d.frontFace = int32_t(webGl.frontFace);
    d.pointSize = mode == GL_POINTS ? webGl.pointSize : 1;
    d.lineWidth = mode == GL_LINES ? webGl.lineWidth : 1;
    return d;
}

static bool platform_web_gl_same_state(const WebGlDraw& a, const WebGlDraw& b)
{
    return a.mode == b.mode && a.texture == b.texture && a.flags == b.flags &&
           a.blendSrc == b.blendSrc && a.blendDst == b.blendDst && a.cullFace == b.cullFace &&
           a.frontFace == b.frontFace && a.pointSize == b.pointSize && a.lineWidth == b.lineWidth;
}

// The vertices just appended from first on join the last draw when its state is
// theirs, or start a draw of their own.
static void platform_web_gl_record(GLenum mode, size_t first)
{
    int count = int(webGl.vertices.size() - first);
    if (count == 0)
        return;
    WebGlDraw d = platform_web_gl_draw_state(mode);
    if (!webGl.draws.empty()) {
        WebGlDraw& last = webGl.draws.back();
        if (platform_web_gl_same_state(last, d) && size_t(last.first + last.count) == first) {
            last.count += count;
            return;
        }
    }
    d.first = int32_t(first);
    d.count = count;
    webGl.draws.push_back(d);
}

// The pending primitive as triangles, lines or points, in an order that keeps each
// triangle's winding (quads split as Mesa splits them).
static GLenum platform_web_gl_expand(GLenum mode, const std::vector<WebGlVertex>& p,
                                     std::vector<WebGlVertex>* out)
{
    size_t n = p.size();
    switch (mode) {
    case GL_QUADS:
        for (size_t i = 0; i + 3 < n; i += 4)
            for (size_t k : {0, 1, 3, 1, 2, 3})
                out->push_back(p[i + k]);
        return GL_TRIANGLES;
    case GL_TRIANGLE_FAN:
    case GL_POLYGON:
        for (size_t i = 1; i + 1 < n; i++)
            for (size_t k : {size_t(0), i, i + 1})
                out->push_back(p[k]);
        return GL_TRIANGLES;
    case GL_TRIANGLE_STRIP:
        for (size_t i = 0; i + 2 < n; i++)
            for (size_t k : {i, i + 1 + i % 2, i + 2 - i % 2})
                out->push_back(p[k]);
        return GL_TRIANGLES;
    case GL_TRIANGLES:
        out->insert(out->end(), p.begin(), p.begin() + long(n - n % 3));
        return GL_TRIANGLES;
    case GL_LINE_LOOP:
    case GL_LINE_STRIP:
        for (size_t i = 0; i + 1 < n; i++)
            out->insert(out->end(), {p[i], p[i + 1]});
        if (mode == GL_LINE_LOOP && n > 2)
            out->insert(out->end(), {p[n - 1], p[0]});
        return GL_LINES;
    case GL_LINES:
        out->insert(out->end(), p.begin(), p.begin() + long(n - n % 2));
        return GL_LINES;
    default:
        out->insert(out->end(), p.begin(), p.end());
        return GL_POINTS;
    }
}

// Lines wider than WebGL draws them (one pixel), as GL draws them: each a
// parallelogram reaching half the width either side across its minor axis, in
// pixels, as two triangles that no culling removes.
static void platform_web_gl_wide_lines(size_t first)
{
    std::vector<WebGlVertex>& v = webGl.vertices;
    std::vector<WebGlVertex> lines(v.begin() + long(first), v.end());
    v.resize(first);
    float half = webGl.lineWidth / 2;
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        const WebGlVertex& a = lines[i];
        const WebGlVertex& b = lines[i + 1];
        if (a.w <= 0 || b.w <= 0)
            continue; // the game's wide lines are flat, never behind the eye
        float dx = (b.x / b.w - a.x / a.w) * webGl.viewportWidth;
        float dy = (b.y / b.w - a.y / a.w) * webGl.viewportHeight;
        bool xMajor = std::fabs(dx) >= std::fabs(dy);
        // Half the width in normalised device units, along the minor axis.
        float ox = xMajor ? 0 : 2 * half / webGl.viewportWidth;
        float oy = xMajor ? 2 * half / webGl.viewportHeight : 0;
        WebGlVertex corners[4] = {a, a, b, b};
        for (int k = 0; k < 4; k++) {
            float sign = k == 0 || k == 3 ? -1.0f : 1.0f;
            corners[k].x += sign * ox * corners[k].w;
            corners[k].y += sign * oy * corners[k].w;
        }
        for (int k : {0, 1, 2, 0, 2, 3})
            v.push_back(corners[k]);
    }
}

void platform_web_gl_end()
{
    size_t first = webGl.vertices.size();
    GLenum mode = platform_web_gl_expand(webGl.primitive, webGl.pending, &webGl.vertices);
    if (mode == GL_LINES && webGl.lineWidth > 1) {
        platform_web_gl_wide_lines(first);
        bool cull = webGl.cull;
        webGl.cull = false;
        platform_web_gl_record(GL_TRIANGLES, first);
        webGl.cull = cull;
        return;
    }
    platform_web_gl_record(mode, first);
}

void platform_web_gl_flush()
{
    if (!webGl.draws.empty())
        platform_web_gl_draw(webGl.vertices.data(), int(webGl.vertices.size()), webGl.draws.data(),
                             int(webGl.draws.size()));
    webGl.vertices.clear();
    webGl.draws.clear();
}

void platform_web_gl_rectf(GLfloat x1, GLfloat y1, GLfloat x2, GLfloat y2)
{
    platform_web_gl_begin(GL_QUADS);
    platform_web_gl_vertex2f(x1, y1);
    platform_web_gl_vertex2f(x2, y1);
    platform_web_gl_vertex2f(x2, y2);
    platform_web_gl_vertex2f(x1, y2);
    platform_web_gl_end();
}

// ---- Client arrays ---------------------------------------------------------------

void platform_web_gl_vertex_pointer(GLint, GLenum, GLsizei, const GLvoid* p)
{
    webGl.vertexArray = static_cast<const float*>(p);
}

void platform_web_gl_normal_pointer(GLenum, GLsizei, const GLvoid* p)
{
    webGl.normalArray = static_cast<const float*>(p);
}

void platform_web_gl_tex_coord_pointer(GLint, GLenum, GLsizei, const GLvoid* p)
{
    webGl.texCoordArray = static_cast<const float*>(p);
}

// The game's models: triangles of packed floats (3 per vertex and normal, 2 per
// texture point) indexed by unsigned shorts, each index's vertex lit once.
void platform_web_gl_draw_elements(GLenum mode, GLsizei count, GLenum, const GLvoid* indices)
{
    const unsigned short* index = static_cast<const unsigned short*>(indices);
    if (!webGl.vertexArray || count <= 0)
        return;
    size_t first = webGl.vertices.size();
    for (GLsizei i = 0; i < count; i++) {
        size_t k = index[i];
        if (webGl.texCoordArray)
            platform_web_gl_tex_coord2f(webGl.texCoordArray[2 * k], webGl.texCoordArray[2 * k + 1]);
        const float* v = webGl.vertexArray + 3 * k;
        const float* n = webGl.normalArray ? webGl.normalArray + 3 * k : nullptr;
        webGl.vertices.push_back(platform_web_gl_vertex(v[0], v[1], v[2], 1, n));
    }
    platform_web_gl_record(mode, first);
}

// ---- State -----------------------------------------------------------------------

static bool* platform_web_gl_capability(GLenum cap)
{
    switch (cap) {
    case GL_TEXTURE_2D:
        return &webGl.texture;
    case GL_BLEND:
        return &webGl.blend;
    case GL_DEPTH_TEST:
        return &webGl.depthTest;
    case GL_CULL_FACE:
        return &webGl.cull;
    case GL_LIGHTING:
        return &webGl.lighting;
    case GL_LIGHT0:
        return &webGl.light0;
    case GL_COLOR_MATERIAL:
        return &webGl.colorMaterial;
    default:
        return nullptr; // fog and the rest: never on in the game
    }
}

void platform_web_gl_enable(GLenum cap)
{
    bool* on = platform_web_gl_capability(cap);
    if (on)
        *on = true;
    if (cap == GL_COLOR_MATERIAL)
        platform_web_gl_color4fv(webGl.colour);
}

void platform_web_gl_disable(GLenum cap)
{
    bool* on = platform_web_gl_capability(cap);
    if (on)
        *on = false;
}

void platform_web_gl_blend_func(GLenum src, GLenum dst)
{
    webGl.blendSrc = src;
    webGl.blendDst = dst;
}

void platform_web_gl_depth_mask(GLboolean on)
{
    webGl.depthMask = on;
}

void platform_web_gl_cull_face(GLenum face)
{
    webGl.cullFace = face;
}

void platform_web_gl_front_face(GLenum face)
{
    webGl.frontFace = face;
}

void platform_web_gl_point_size(GLfloat size)
{
    webGl.pointSize = size;
}

void platform_web_gl_line_width(GLfloat width)
{
    webGl.lineWidth = width;
}

// Light 0's position goes into eye space through the modelview of the moment.
void platform_web_gl_lightfv(GLenum light, GLenum name, const GLfloat* v)
{
    if (light != GL_LIGHT0)
        return;
    float* to = name == GL_AMBIENT    ? webGl.lightAmbient
                : name == GL_DIFFUSE  ? webGl.lightDiffuse
                : name == GL_SPECULAR ? webGl.lightSpecular
                                      : nullptr;
    if (to) {
        std::memcpy(to, v, 4 * sizeof(float));
        return;
    }
    if (name != GL_POSITION)
        return;
    const float* m = webGl.modelview[webGl.modelviewTop].m;
    for (int r = 0; r < 4; r++)
        webGl.lightPosition[r] = m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2] + m[12 + r] * v[3];
}

// Colours that follow the current colour are left alone, as Mesa does.
void platform_web_gl_materialfv(GLenum, GLenum name, const GLfloat* v)
{
    WebGlMaterial& m = webGl.material;
    bool tracked = webGl.colorMaterial && (name == GL_AMBIENT || name == GL_DIFFUSE);
    float* to = name == GL_AMBIENT    ? m.ambient
                : name == GL_DIFFUSE  ? m.diffuse
                : name == GL_SPECULAR ? m.specular
                : name == GL_EMISSION ? m.emission
                                      : nullptr;
    if (to && !tracked)
        std::memcpy(to, v, 4 * sizeof(float));
}

// ---- What goes to WebGL as it is ------------------------------------------------

void platform_web_gl_bind_texture(GLenum, GLuint texture)
{
    webGl.boundTexture = texture;
}

// A name bound only through this layer was never bound in WebGL, which knows no
// texture before its first binding.
GLboolean platform_web_gl_is_texture(GLuint texture)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    return glIsTexture(texture);
}

void platform_web_gl_tex_parameteri(GLenum target, GLenum name, GLint value)
{
    platform_web_gl_flush();
    glBindTexture(GL_TEXTURE_2D, webGl.boundTexture);
    // WebGL has no border texels: clamping to the edge is what the game's textures want.
    glTexParameteri(target, name, value == GL_CLAMP ? GL_CLAMP_TO_EDGE : value);
}

// WebGL wants a format as the internal format, not a channel count.
void platform_web_gl_tex_image_2d(GLenum target, GLint level, GLint internal, GLsizei width,
                                  GLsizei height, GLint border, GLenum format, GLenum type,
                                  const GLvoid* pixels)
{
    static const GLint formats[4] = {GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_RGB, GL_RGBA};
    platform_web_gl_flush();
    glBindTexture(GL_TEXTURE_2D, webGl.boundTexture);
    GLint as = internal >= 1 && internal <= 4 ? formats[internal - 1] : internal;
    glTexImage2D(target, level, as, width, height, border, format, type, pixels);
}

void platform_web_gl_clear(GLbitfield mask)
{
    platform_web_gl_flush();
    glDepthMask(webGl.depthMask);
    glClear(mask);
}

void platform_web_gl_viewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    platform_web_gl_flush();
    webGl.viewportWidth = float(width);
    webGl.viewportHeight = float(height);
    glViewport(x, y, width, height);
}

void platform_web_gl_get_floatv(GLenum name, GLfloat* out)
{
    if (name == GL_MODELVIEW_MATRIX || name == GL_PROJECTION_MATRIX) {
        const WebGlMatrix& m = name == GL_MODELVIEW_MATRIX ? webGl.modelview[webGl.modelviewTop]
                                                           : webGl.projection[webGl.projectionTop];
        std::memcpy(out, m.m, sizeof m.m);
        return;
    }
    glGetFloatv(name, out);
}

void platform_web_gl_get_doublev(GLenum name, GLdouble* out)
{
    GLfloat values[16] = {};
    platform_web_gl_get_floatv(name, values);
    int count = name == GL_MODELVIEW_MATRIX || name == GL_PROJECTION_MATRIX ? 16 : 4;
    for (int i = 0; i < count; i++)
        out[i] = values[i];
}

void platform_web_gl_swap_buffers()
{
    platform_web_gl_flush();
    SDL_GL_SwapBuffers();
}
