// SPDX-License-Identifier: GPL-3.0-or-later
// test_model.cpp: the 3DS reader on the shipped meshes and on small files made here.
#include "assets/archive.h"
#include "assets/model.h"
#include "support/gl_offscreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// ---- Byte writers for 3DS files -----------------------------------------------
static std::string u16(unsigned value)
{
    // Low byte first, as the format stores every number: 0x4110 becomes the bytes 10 41. The
    // braces build a string of exactly two characters, so a zero byte is kept and does not end the
    // string.
    return {char(value & 0xff), char(value >> 8 & 0xff)};
}

// Low half first, so the four bytes also run from least to most significant: 0x12345678 becomes 78
// 56 34 12.
static std::string u32(uint32_t value)
{
    return u16(value & 0xffff) + u16(value >> 16);
}

static std::string f32(float value)
{
    // The float's bits are copied, not its value converted: 1.0f is 0x3F800000 and is written as
    // 00 00 80 3F.
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return u32(bits);
}

static std::string cstr(const std::string& text)
{
    // Appending the character '\0' really adds a byte; appending an empty literal would add
    // nothing and leave the name unterminated.
    return text + '\0';
}

// The length field counts the six bytes of id and length as well as the data, so an empty chunk
// says 6. Chunks nest by passing finished chunks, joined together, as data.
static std::string chunk(unsigned id, const std::string& data)
{
    return u16(id) + u32(uint32_t(6 + data.size())) + data;
}

// The three bytes sit in a 0x0011 chunk of their own inside the colour's chunk: 9 bytes within 15.
// Values over 127 may turn negative as char but keep their bit pattern.
static std::string colour(unsigned id, int r, int g, int b)
{
    return chunk(id, chunk(0x0011, {char(r), char(g), char(b)}));
}

// The name comes first, then ambient, diffuse and specular, the same for each material made here.
// extra goes last inside the material, which is where a texture map belongs.
static std::string material(const std::string& name, const std::string& extra = "")
{
    return chunk(0xAFFF, chunk(0xA000, cstr(name)) + colour(0xA010, 127, 102, 102) +
                             colour(0xA020, 255, 204, 204) + colour(0xA030, 255, 255, 255) + extra);
}

// A negative count means the true one, 12 floats giving 4 vertices. Any other count is written as
// it stands while the data stays the same, which lets a test make a list that claims more than it
// holds.
static std::string vertex_list(const std::vector<float>& xyz, int count = -1)
{
    std::string data = u16(count < 0 ? unsigned(xyz.size() / 3) : unsigned(count));
    for (float v : xyz)
        data += f32(v);
    return chunk(0x4110, data);
}

// Each triangle takes four 16-bit values, three corners and a flags word left at zero. abc must
// hold whole triples, since the loop reads three at a time. sub lands inside the chunk after the
// list, where material lists go.
static std::string triangle_list(const std::vector<unsigned>& abc, const std::string& sub = "",
                                 int count = -1)
{
    std::string data = u16(count < 0 ? unsigned(abc.size() / 3) : unsigned(count));
    for (size_t i = 0; i < abc.size(); i += 3)
        data += u16(abc[i]) + u16(abc[i + 1]) + u16(abc[i + 2]) + u16(0);
    return chunk(0x4120, data + sub);
}

// Names the triangles that wear one material, by their position in the object's own list. It
// belongs in triangle_list's sub, not beside it.
static std::string material_list(const std::string& name, const std::vector<unsigned>& faces,
                                 int count = -1)
{
    std::string data = cstr(name) + u16(count < 0 ? unsigned(faces.size()) : unsigned(count));
    for (unsigned f : faces)
        data += u16(f);
    return chunk(0x4130, data);
}

static std::string texcoord_list(const std::vector<float>& uv, int count = -1)
{
    std::string data = u16(count < 0 ? unsigned(uv.size() / 2) : unsigned(count));
    for (float v : uv)
        data += f32(v);
    return chunk(0x4140, data);
}

// The name stands bare at the front of the object's chunk, before the first nested chunk, so a
// reader has to step over its zero to find the mesh.
static std::string object(const std::string& name, const std::string& mesh)
{
    return chunk(0x4000, cstr(name) + chunk(0x4100, mesh));
}

// Despite the parameter's name, materials go in here too, beside the objects and ahead of any
// object that names them.
static std::string file(const std::string& mesh)
{
    return chunk(0x4D4D, chunk(0x3D3D, mesh));
}

// A unit square in z = 0, two counter-clockwise triangles of material "Red".
static const std::vector<float> SQUARE = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
// Both triangles share the diagonal from corner 0 to corner 2 and turn the same way, so all four
// normals agree.
static const std::vector<unsigned> SQUARE_FACES = {0, 1, 2, 0, 2, 3};

static std::string square_mesh(const std::string& faceMaterials)
{
    // The last corner's v of 0.25 is neither 0 nor 1, so a flipped v shows up as 0.75 and can't be
    // mistaken for another corner's.
    return vertex_list(SQUARE) + texcoord_list({0, 0, 1, 0, 1, 1, 0, 0.25f}) +
           triangle_list(SQUARE_FACES, faceMaterials);
}

static std::string square_file()
{
    // "Unused" comes first so that "Red" gets index 1; an index left at zero by mistake would then
    // show.
    return file(material("Unused") +
                material("Red", chunk(0xA200, chunk(0xA300, cstr("red.png")))) +
                object("Square", square_mesh(material_list("Red", {0, 1}))));
}

typedef std::unique_ptr<Model3ds> ModelPtr;

// Null means the reader refused the bytes, which is what the malformed cases look for. The length
// is passed along because the data is full of zero bytes.
static ModelPtr parse(const std::string& bytes)
{
    return ModelPtr(
        model_parse(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
}

static ModelPtr load_shipped(const char* name)
{
    // The check below is an EXPECT because ASSERT can't be used in a function that returns a
    // value. The 2 asks minizip to ignore case in the member's name.
    unzFile archive = archive_open();
    // A missing member would end the whole test program; fail this test instead.
    EXPECT_EQ(unzLocateFile(archive, name, 2), UNZ_OK) << name << " is not in the archive";
    // The member is looked up again here because EXPECT_EQ does not stop the function. A null
    // model then reaches the caller, whose ASSERT_TRUE ends that test alone.
    ModelPtr model(unzLocateFile(archive, name, 2) == UNZ_OK ? model_load(archive, name) : nullptr);
    archive_close(archive);
    return model;
}

static float length3(const float* v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// Goes through the corners rather than the vertices: a vertex in no triangle, such as the
// machine's lone engine points, has no face to take a normal from.
static void expect_unit_normals_on_used_vertices(const Model3ds& model)
{
    for (uint16_t index : model.faces)
        EXPECT_NEAR(length3(&model.normals[size_t(index) * 3]), 1.0f, 1e-5f) << index;
}

// ---- Files made here --------------------------------------------------------------
TEST(Model, SmallFileGivesItsFigures)
{
    ModelPtr model = parse(square_file());
    ASSERT_TRUE(model);
    EXPECT_EQ(model->vertexCount, 4);
    EXPECT_EQ(model->faceCount, 2);
    EXPECT_EQ(model->materialCount, 2);
    ASSERT_EQ(model->objectCount, 1);
    EXPECT_EQ(model->vertices, SQUARE);
    EXPECT_EQ(model->faces, std::vector<uint16_t>(SQUARE_FACES.begin(), SQUARE_FACES.end()));
    // One entry per triangle, an index into materials in file order.
    EXPECT_EQ(model->faceMaterials, std::vector<uint32_t>({1, 1}));
    // v is flipped: t = 0 is the top of a picture.
    EXPECT_EQ(model->texCoords, std::vector<float>({0, 1, 1, 1, 1, 0, 0, 0.75f}));

    const Material3ds& unused = model->materials[0];
    EXPECT_EQ(unused.name, "Unused");
    EXPECT_FALSE(unused.hasTextureFile);
    EXPECT_EQ(unused.triangleCount, 0);
    EXPECT_TRUE(unused.triangles.empty());
    const Material3ds& red = model->materials[1];
    EXPECT_EQ(red.name, "Red");
    EXPECT_TRUE(red.hasTextureFile);
    EXPECT_EQ(red.textureFile, "red.png");
    // Reading a file only records the map's name; the id stays 0 until model_set_texture supplies
    // one.
    EXPECT_EQ(red.textureId, 0u);
    EXPECT_EQ(red.triangleCount, 2);
    // A material keeps its own copy of its triangles' corners. Both triangles are red, so here the
    // copy equals the whole list.
    EXPECT_EQ(red.triangles, model->faces);
    // Bytes are scaled by a single-precision 1/255, and this expects that very product, bit for
    // bit. 102 gives 0.4 and 204 gives 0.8.
    EXPECT_EQ(red.ambient[0], 127 * 0.003921569f);
    EXPECT_FLOAT_EQ(red.ambient[1], 0.4f);
    EXPECT_EQ(red.diffuse[0], 1.0f);
    EXPECT_FLOAT_EQ(red.diffuse[1], 0.8f);
    EXPECT_EQ(red.specular[2], 1.0f);

    const Object3ds& square = model->objects[0];
    EXPECT_EQ(square.name, "Square");
    EXPECT_EQ(square.firstVertex, 0);
    EXPECT_EQ(square.vertexCount, 4);
    EXPECT_EQ(square.firstFace, 0);
    EXPECT_EQ(square.faceCount, 2);
    // Counter-clockwise seen from +z: the normals face +z.
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(model->normals[i * 3 + 2], 1.0f) << i;
}

TEST(Model, LaterObjectsIndexTheSharedVertexArray)
{
    // "Empty" has no lists at all; it must still count as an object without shifting the vertices
    // or faces of those after it.
    std::string bytes =
        file(material("Red") + material("Blue") + object("Empty", "") +
             object("A", square_mesh(material_list("Red", {0, 1}))) +
             object("B", square_mesh(material_list("Blue", {1}) + material_list("Red", {0}))));
    ModelPtr model = parse(bytes);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->vertexCount, 8);
    ASSERT_EQ(model->objectCount, 3);
    EXPECT_EQ(model->objects[0].vertexCount, 0);
    EXPECT_EQ(model->objects[0].faceCount, 0);
    EXPECT_EQ(model->objects[2].firstVertex, 4);
    EXPECT_EQ(model->objects[2].firstFace, 2);
    EXPECT_EQ(model->objects[2].vertexCount, 4);
    // Corners in a file count from their own object's first vertex, and the reader adds
    // firstVertex. B's 0 1 2, 0 2 3 becomes 4 5 6, 4 6 7, filling faces[6] to faces[11].
    EXPECT_EQ(model->faces[6], 4);
    EXPECT_EQ(model->faces[11], 7);
    // B lists Blue before Red, yet the entries follow the triangles: its triangle 0 is Red and its
    // triangle 1 Blue.
    EXPECT_EQ(model->faceMaterials, std::vector<uint32_t>({0, 0, 0, 1}));
    EXPECT_EQ(model->materials[0].triangleCount, 3);
    EXPECT_EQ(model->materials[1].triangles, std::vector<uint16_t>({4, 6, 7}));
    EXPECT_EQ(model->texCoords[4 * 2 + 1], 1.0f);
    expect_unit_normals_on_used_vertices(*model);
}

// Material 256 is not material 0: its triangles are its own.
TEST(Model, MaterialsPastTwoHundredFiftyFiveKeepTheirTriangles)
{
    std::string materials;
    for (int m = 0; m <= 256; m++)
        materials += material("M" + std::to_string(m));
    // Only triangle 1 is named, as M256. Triangle 0 is in no list and falls to material 0. An
    // index cut to eight bits would turn 256 into 0 and give M0 both triangles.
    ModelPtr model = parse(file(materials + object("A", square_mesh(material_list("M256", {1})))));
    ASSERT_TRUE(model);
    ASSERT_EQ(model->materialCount, 257);
    EXPECT_EQ(model->faceMaterials, std::vector<uint32_t>({0, 256}));
    EXPECT_EQ(model->materials[0].triangles, std::vector<uint16_t>({0, 1, 2}));
    EXPECT_EQ(model->materials[256].triangles, std::vector<uint16_t>({0, 2, 3}));
}

TEST(Model, UnknownChunksAreSkipped)
{
    const std::string version = chunk(0x0002, u32(3));
    // The filler would make a nonsense chunk, id 0x0707 with a length of 0x07070707, so the reader
    // must step over 0xB000 by its length and not look inside.
    const std::string keyframes = chunk(0xB000, chunk(0xB00A, std::string(20, '\x07')));
    const std::string smoothing = chunk(0x4150, u32(1) + u32(1));
    std::string bytes = chunk(
        0x4D4D,
        version +
            chunk(0x3D3D, chunk(0x3D3E, u32(3)) + chunk(0x0100, f32(1)) +
                              material("Red", chunk(0xA040, colour(0x0030, 1, 2, 3))) +
                              object("Square",
                                     vertex_list(SQUARE) + chunk(0x4160, f32(1)) +
                                         triangle_list(SQUARE_FACES,
                                                       material_list("Red", {0, 1}) + smoothing))) +
            keyframes);
    ModelPtr model = parse(bytes);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->vertexCount, 4);
    EXPECT_EQ(model->faceCount, 2);
    EXPECT_EQ(model->materials[0].triangleCount, 2);
    // The 1, 2, 3 colour inside the unknown 0xA040 chunk must not spill into the material's
    // diffuse.
    EXPECT_EQ(model->materials[0].diffuse[0], 1.0f);
}

TEST(Model, MalformedFilesFailCleanly)
{
    const std::string faces = material_list("Red", {0, 1});
    const std::string mat = material("Red");
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Forty more main chunks around a good file. Each length is right, so nothing but the depth
    // gives a reason to refuse it.
    std::string deep = file(mat + object("Square", square_mesh(faces)));
    for (int i = 0; i < 40; i++)
        deep = chunk(0x4D4D, deep);
    std::string runsPastParent = chunk(0x4D4D, chunk(0x3D3D, mat));
    // Byte 2 is the lowest byte of the length, after the two of the id. The length drops from 73
    // to 72, leaving 66 bytes for an inner chunk that claims 67.
    runsPastParent[2] = char(runsPastParent[2] - 1); // the main chunk ends one byte early
    // Each list's count fits in 16 bits, but together they make 70000 vertices, more than the
    // 65536 a 16-bit corner can tell apart once objects share one array.
    std::string manyVertices = file(object("A", vertex_list(std::vector<float>(40000 * 3, 0.0f))) +
                                    object("B", vertex_list(std::vector<float>(30000 * 3, 0.0f))));
    // Counts given by hand overstate the data: five vertices would need 60 bytes where four fill
    // 48. Other cases break the references between lists, the order, the strings or the chunk
    // lengths.
    const Case cases[] = {
        {"vertex count beyond its chunk", file(object("S", vertex_list(SQUARE, 5)))},
        {"triangle count beyond its chunk",
         file(object("S", vertex_list(SQUARE) + triangle_list(SQUARE_FACES, "", 3)))},
        {"texture coordinate count beyond its chunk",
         file(object("S", vertex_list(SQUARE) + texcoord_list({0, 0, 1, 1}, 3)))},
        {"material list count beyond its chunk",
         file(mat + object("S", square_mesh(material_list("Red", {0, 1}, 3))))},
        {"corner past the vertices",
         file(mat + object("S", vertex_list(SQUARE) + triangle_list({0, 1, 4})))},
        {"corner of a later object past the vertices",
         file(object("A", vertex_list(SQUARE)) +
              object("B", vertex_list({0, 0, 0}) + triangle_list({0, 0, 1})))},
        {"triangles without vertices", file(object("S", triangle_list({0, 0, 0})))},
        {"material list names a triangle past the list",
         file(mat + object("S", square_mesh(material_list("Red", {0, 2}))))},
        {"material list names an unknown material",
         file(mat + object("S", square_mesh(material_list("Blue", {0}))))},
        {"material list before its material", file(object("S", square_mesh(faces)) + mat)},
        {"float colour",
         file(chunk(0xAFFF, chunk(0xA020, chunk(0x0010, f32(1) + f32(1) + f32(1)))))},
        {"colour cut short", file(chunk(0xAFFF, chunk(0xA020, u16(0x0011) + u32(9) + "\x01")))},
        {"material name outside any material", file(chunk(0xA000, cstr("Red")))},
        {"object name without its zero", file(chunk(0x4000, "Square"))},
        {"material name without its zero", file(chunk(0xAFFF, chunk(0xA000, "Red")))},
        {"map file name without its zero",
         file(chunk(0xAFFF, chunk(0xA200, chunk(0xA300, "guard.png"))))},
        {"material list name without its zero",
         file(mat + object("S", vertex_list(SQUARE) +
                                    triangle_list(SQUARE_FACES, chunk(0x4130, "Red"))))},
        {"chunk runs past its parent", runsPastParent},
        {"chunk shorter than its header", file(mat) + u16(0x0002) + u32(5)},
        {"stray bytes after the last chunk", file(mat) + "\x01\x02\x03"},
        {"nesting far too deep", deep},
        {"more vertices than 16-bit corners reach", manyVertices},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // EXPECT rather than ASSERT, so one file wrongly accepted doesn't hide the cases after it;
        // the trace says which one it was.
        EXPECT_FALSE(parse(c.bytes));
    }
    // The same pieces, well formed, load.
    EXPECT_TRUE(parse(file(mat + object("Square", square_mesh(faces)))));
}

TEST(Model, SetTextureMatchesTheFileNameExactly)
{
    ModelPtr model = parse(square_file());
    ASSERT_TRUE(model);
    EXPECT_FALSE(model_set_texture(model.get(), "RED.PNG", 7));
    EXPECT_FALSE(model_set_texture(model.get(), "", 7)); // "Unused" has no map at all
    EXPECT_TRUE(model_set_texture(model.get(), "red.png", 7));
    // Only the material whose file name matched takes the id.
    EXPECT_EQ(model->materials[0].textureId, 0u);
    EXPECT_EQ(model->materials[1].textureId, 7u);
    EXPECT_FALSE(model_set_texture(nullptr, "red.png", 7));
}

TEST(Model, DrawLeavesArraysOnTexturingOffAndTheLastMaterialCurrent)
{
    ASSERT_TRUE(gl_offscreen_begin(64, 64));
    // Switched off first, so that finding it still off shows the null model returned before
    // touching any state.
    glDisableClientState(GL_VERTEX_ARRAY);
    model_draw(nullptr); // a model that failed to load draws nothing
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    ModelPtr model = parse(square_file());
    ASSERT_TRUE(model);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    model_set_texture(model.get(), "red.png", texture);
    // Switched on beforehand, so that finding it off afterwards is model_draw's doing and not the
    // default.
    glEnable(GL_TEXTURE_2D);
    model_draw(model.get());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_TRUE(glIsEnabled(GL_NORMAL_ARRAY));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    void* pointer = nullptr;
    glGetPointerv(GL_VERTEX_ARRAY_POINTER, &pointer);
    // GL is given the address of the model's own vertices, not a copy, so the model has to outlive
    // any drawing that uses these arrays.
    EXPECT_EQ(pointer, model->vertices.data());
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    // Materials are drawn in file order, so "Red", the last, leaves its texture bound.
    EXPECT_EQ(GLuint(bound), texture);
    float diffuse[4];
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(diffuse[1], 0.8f);
    // The arrays point into a model that is freed when this test ends; left enabled, they would
    // have a later draw read freed memory.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

// ---- The shipped meshes -------------------------------------------------------------
TEST(ShippedModel, MachineFigures)
{
    ModelPtr model = load_shipped("machine1.3ds");
    ASSERT_TRUE(model);
    EXPECT_EQ(model->vertexCount, 14);
    EXPECT_EQ(model->faceCount, 20);
    const char* names[] = {"eng.001", "eng.000", "machine"};
    // Each first vertex is the sum of the counts before it: 0, then 0 + 1, then 1 + 1. The engines
    // are single points without triangles, so the hull's faces still start at 0.
    const int32_t first[] = {0, 1, 2}, counts[] = {1, 1, 12}, faces[] = {0, 0, 20};
    ASSERT_EQ(model->objectCount, 3);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(model->objects[i].name, names[i]);
        EXPECT_EQ(model->objects[i].firstVertex, first[i]);
        EXPECT_EQ(model->objects[i].vertexCount, counts[i]);
        EXPECT_EQ(model->objects[i].faceCount, faces[i]);
    }
    EXPECT_EQ(model->objects[2].firstFace, 0);
    EXPECT_FLOAT_EQ(model->vertices[0], 0.533f);
    EXPECT_FLOAT_EQ(model->vertices[1], 0.3485f);
    EXPECT_FLOAT_EQ(model->vertices[2], 0.0378f);

    ASSERT_EQ(model->materialCount, 1);
    const Material3ds& m = model->materials[0];
    EXPECT_EQ(m.name, "Material.001");
    EXPECT_FALSE(m.hasTextureFile);
    EXPECT_EQ(m.triangleCount, 20);
    // 127/255 is 0.49804, so the rounded 0.498 needs the wider tolerance used for ambient below;
    // 0.8 is 204/255 and can be held to a few ulps.
    const float ambient[] = {0.498f, 0.4f, 0.4f}, diffuse[] = {1, 0.8f, 0.8f};
    for (int i = 0; i < 3; i++) {
        EXPECT_NEAR(m.ambient[i], ambient[i], 1e-3f);
        EXPECT_FLOAT_EQ(m.diffuse[i], diffuse[i]);
        EXPECT_EQ(m.specular[i], 1.0f);
    }
    // The hull's only material names no picture, so there is nothing for the id to go to.
    EXPECT_FALSE(model_set_texture(model.get(), "guard.png", 5));
    expect_unit_normals_on_used_vertices(*model);
}

TEST(ShippedModel, GatePoleFigures)
{
    ModelPtr model = load_shipped("gatepoll.3ds");
    ASSERT_TRUE(model);
    EXPECT_EQ(model->vertexCount, 38);
    EXPECT_EQ(model->faceCount, 20);
    ASSERT_EQ(model->objectCount, 1);
    EXPECT_EQ(model->objects[0].name, "Cube");
    ASSERT_EQ(model->materialCount, 1);
    EXPECT_EQ(model->materials[0].name, "Materialguar");
    EXPECT_TRUE(model->materials[0].hasTextureFile);
    EXPECT_EQ(model->materials[0].textureFile, "guard.png");
    EXPECT_EQ(model->materials[0].triangleCount, 20);
    EXPECT_NEAR(model->texCoords[0], 0.5094f, 1e-4f);
    // This is v after the reader's flip; the file itself stores about 0.5152.
    EXPECT_NEAR(model->texCoords[1], 0.4848f, 1e-4f);
    expect_unit_normals_on_used_vertices(*model);

    // A name in the wrong case is refused and must leave the id at 0, although load_shipped finds
    // archive members whatever their case.
    EXPECT_FALSE(model_set_texture(model.get(), "GUARD.PNG", 5));
    EXPECT_EQ(model->materials[0].textureId, 0u);
    EXPECT_TRUE(model_set_texture(model.get(), "guard.png", 5));
    EXPECT_EQ(model->materials[0].textureId, 5u);
}
