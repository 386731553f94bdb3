/*
 * Draws a scene into an offscreen framebuffer with OpenGL ES 3, then copies that to the window,
 * reads it back as pixels, or uses the same drawing path to make icons. Init must succeed before
 * anything is drawn. RenderScene then draws the cameras in depth order through DrawView, puts the
 * 2D overlay on top and fills the statistics. Meshes and textures are uploaded on first use by
 * MeshFor and TextureFor, cached by instance id, uploaded again when their version changes, and
 * freed by a periodic sweep. The draw helpers share scratch vectors, streaming buffers and GL
 * state, so they rely on bindings and flags being set and restored in a fixed order.
 */
#include "platform/render/GlRenderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/engine/Log.h"
#include "platform/engine/Overlay2D.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Template.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/Renderer.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace scrap {

namespace {

// Indexes both kUniformNames and the location array kept per program, so a new entry must go at
// the same place in both lists and before kUniformCount.
enum Uniform {
  kViewProj,
  kColor,
  kTex,
  kMode,
  kLightDir,
  kLightColor,
  kAmbient,
  kCamPos,
  kFogColor,
  kFog,
  kTransparency,
  kFresnel,
  kEdge,
  kCutout,
  kInvViewProj,
  kSky1,
  kSky2,
  kSky3,
  kSharpness,
  kScreen,
  kBones,
  kUniformCount
};
const char* const kUniformNames[kUniformCount] = {
    "u_viewProj",  "u_color",  "u_tex",         "u_mode", "u_lightDir",     "u_lightColor",
    "u_ambient",   "u_camPos", "u_fogColor",    "u_fog",  "u_transparency", "u_fresnel",
    "u_edge",      "u_cutout", "u_invViewProj", "u_sky1", "u_sky2",         "u_sky3",
    "u_sharpness", "u_screen", "u_bones"};

// Shared by the mesh and stream shaders: fog by distance from the camera.
const char* const kFogGlsl = R"(
uniform vec4 u_fogColor;
uniform vec4 u_fog;
float FogFactor(float d) {
  if (u_fog.x < 0.5) return 1.0;
  if (u_fog.x < 1.5) return clamp((u_fog.z - d) / max(u_fog.z - u_fog.y, 1e-4), 0.0, 1.0);
  if (u_fog.x < 2.5) return clamp(exp(-u_fog.w * d), 0.0, 1.0);
  float k = u_fog.w * d;
  return clamp(exp(-k * k), 0.0, 1.0);
}
)";

// The model matrix comes as four instanced vec4 columns at locations 4 to 7, so one draw call can
// place many copies. Normals go through the inverse transpose because a non-uniform scale would
// otherwise tilt them off the surface.
const char* const kMeshVs = R"(#version 300 es
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec4 a_m0;
layout(location = 5) in vec4 a_m1;
layout(location = 6) in vec4 a_m2;
layout(location = 7) in vec4 a_m3;
uniform mat4 u_viewProj;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
void main() {
  mat4 m = mat4(a_m0, a_m1, a_m2, a_m3);
  vec4 w = m * vec4(a_pos, 1.0);
  v_world = w.xyz;
  v_normal = transpose(inverse(mat3(m))) * a_normal;
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = u_viewProj * w;
}
)";

// Skinned meshes: each vertex blends up to four bone matrices (mesh space to world) from a
// uniform array. A few dozen bones fit GLES 3's guaranteed 256 vertex uniform vectors, and
// uniforms need no texture fetch in the vertex shader, which mobile GPUs do slowly.
const char* const kSkinnedVs = R"(#version 300 es
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 8) in uvec4 a_bones;
layout(location = 9) in vec4 a_weights;
uniform mat4 u_viewProj;
uniform mat4 u_bones[BONES];
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
void main() {
  mat4 m = u_bones[a_bones.x] * a_weights.x + u_bones[a_bones.y] * a_weights.y +
           u_bones[a_bones.z] * a_weights.z + u_bones[a_bones.w] * a_weights.w;
  vec4 w = m * vec4(a_pos, 1.0);
  v_world = w.xyz;
  v_normal = transpose(inverse(mat3(m))) * a_normal;
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = u_viewProj * w;
}
)";

// Shared by the mesh and skinned programs. It has no #version line: Init puts the version,
// precision and fog code in front, and #version must come first. Mode 0 is lit, 1 is unlit, 2 is a
// rim glow. In mode 2 the surface is split into cells of 1/32 in uv, each with a hash from 0 up to
// 1, and cells below u_cutout vanish, so 0 hides nothing and 1 hides everything. The rim term is 0
// facing the eye and 1 at the silhouette.
const char* const kMeshFsBody = R"(
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
uniform vec4 u_color;
uniform sampler2D u_tex;
uniform int u_mode;
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
uniform vec3 u_camPos;
uniform float u_transparency;
uniform float u_fresnel;
uniform float u_edge;
uniform float u_cutout;
out vec4 o_color;
void main() {
  vec4 base = u_color * v_color * texture(u_tex, v_uv);
  vec3 n = normalize(v_normal);
  if (!gl_FrontFacing) n = -n;
  vec3 c = base.rgb;
  float a = base.a;
  if (u_mode == 0) {
    float diffuse = max(dot(n, -u_lightDir), 0.0);
    c = base.rgb * (u_ambient + u_lightColor * diffuse);
    a *= 1.0 - u_transparency;
  } else if (u_mode == 2) {
    float h = fract(sin(dot(floor(v_uv * 32.0), vec2(12.9898, 78.233))) * 43758.5453);
    if (h < u_cutout) discard;
    vec3 toEye = normalize(u_camPos - v_world);
    float rim = pow(1.0 - abs(dot(n, toEye)), max(u_fresnel, 0.01));
    a = clamp(base.a * (rim + u_edge), 0.0, 1.0);
  } else {
    a *= 1.0 - u_transparency;
  }
  c = mix(u_fogColor.rgb, c, FogFactor(distance(v_world, u_camPos)));
  o_color = vec4(c, a);
}
)";

// Makes one triangle that covers the screen without any vertex buffer. Vertex ids 0, 1 and 2 give
// (-1,-1), (3,-1) and (-1,3), and the parts outside the screen are clipped. With z equal to w the
// depth is 1, the far plane.
const char* const kSkyVs = R"(#version 300 es
out vec2 v_ndc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  v_ndc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Takes the same pixel back to world space on the near and far planes and subtracts, which leaves
// only the view direction. Mode 0 blends from the horizon colour u_sky2 up to u_sky1 or down to
// u_sky3 with exponent 1/sharpness: sharpness 2 at dir.y 0.25 gives 0.25^0.5 = 0.5, half way
// already. Mode 1 is a plain bottom to top blend of two colours.
const char* const kSkyFs = R"(#version 300 es
precision highp float;
in vec2 v_ndc;
uniform mat4 u_invViewProj;
uniform int u_mode;
uniform vec4 u_sky1;
uniform vec4 u_sky2;
uniform vec4 u_sky3;
uniform float u_sharpness;
out vec4 o_color;
void main() {
  vec4 f = u_invViewProj * vec4(v_ndc, 1.0, 1.0);
  vec4 n = u_invViewProj * vec4(v_ndc, -1.0, 1.0);
  vec3 dir = normalize(f.xyz / f.w - n.xyz / n.w);
  vec4 c;
  if (u_mode == 0) {
    float e = 1.0 / max(u_sharpness, 0.01);
    c = dir.y >= 0.0 ? mix(u_sky2, u_sky1, pow(dir.y, e)) : mix(u_sky2, u_sky3, pow(-dir.y, e));
  } else {
    c = mix(u_sky1, u_sky2, dir.y * 0.5 + 0.5);
  }
  o_color = vec4(c.rgb, 1.0);
}
)";

// Stream vertices are already in world space, so there is no model matrix. Location 1 is left out
// to match the attributes that Init enables on streamVao_.
const char* const kStreamVs = R"(#version 300 es
layout(location = 0) in vec3 a_pos;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
uniform mat4 u_viewProj;
out vec3 v_world;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_world = a_pos;
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = u_viewProj * vec4(a_pos, 1.0);
}
)";

// Mode 1 shapes a quad into a soft round dot without a texture: alpha falls as 1 - r*r from the
// centre. At uv (0.75, 0.5) d is (0.5, 0), so alpha is scaled by 0.75, and the corners clamp to 0.
const char* const kStreamFsBody = R"(
in vec3 v_world;
in vec2 v_uv;
in vec4 v_color;
uniform vec4 u_color;
uniform sampler2D u_tex;
uniform int u_mode;
uniform vec3 u_camPos;
out vec4 o_color;
void main() {
  vec4 c = u_color * v_color;
  if (u_mode == 1) {
    vec2 d = v_uv * 2.0 - 1.0;
    c.a *= clamp(1.0 - dot(d, d), 0.0, 1.0);
  } else {
    c *= texture(u_tex, v_uv);
  }
  c.rgb = mix(u_fogColor.rgb, c.rgb, FogFactor(distance(v_world, u_camPos)));
  o_color = c;
}
)";

// Positions are in pixels with the origin at the bottom left. On a screen 800 wide, x = 200
// becomes 200 / 800 * 2 - 1 = -0.5.
const char* const kOverlayVs = R"(#version 300 es
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = vec4(a_pos / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kOverlayFs = R"(#version 300 es
precision mediump float;
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_tex;
out vec4 o_color;
// UI vertices with uv.x < -2 are untextured (drawn white), so they share any batch.
void main() { o_color = (v_uv.x < -2.0 ? vec4(1.0) : texture(u_tex, v_uv)) * v_color; }
)";

// Returns 0 on failure, with the driver's log in error and the shader object already deleted. On
// success the caller owns the shader.
unsigned Compile(GLenum type, const std::string& source, std::string& error) {
  GLuint s = glCreateShader(type);
  const char* src = source.c_str();
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string("shader compile failed: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Compiles both stages, links them and looks up the uniform locations. If linking fails the
// program name stays in program, where the destructor finds it and deletes it.
bool Link(unsigned& program, int* uniforms, const std::string& vs, const std::string& fs,
          std::string& error) {
  GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
  if (!v) return false;
  GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
  if (!f) {
    glDeleteShader(v);
    return false;
  }
  program = glCreateProgram();
  glAttachShader(program, v);
  glAttachShader(program, f);
  glLinkProgram(program);
  // Deleting an attached shader only marks it, and GL keeps it until the program goes. Doing it
  // here covers both the success and the failure path.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    error = std::string("shader link failed: ") + log;
    return false;
  }
  // A name the program does not use gives location -1, and GL ignores writes to -1. That is what
  // lets callers set uniforms without asking which program has them.
  for (int i = 0; i < kUniformCount; ++i)
    uniforms[i] = glGetUniformLocation(program, kUniformNames[i]);
  return true;
}

void SetColor(int location, const Color& c) {
  glUniform4f(location, c.r, c.g, c.b, c.a);
}

// Streams into a buffer that only grows, so steady frames reuse its storage.
void Upload(GLenum target, size_t& capacity, const void* data, size_t bytes) {
  // The capacity must belong to the buffer now bound to target. Growth at least doubles: with 4096
  // bytes held and 5000 needed, the new size is 8192, so slowly growing data does not reallocate
  // on each call.
  if (bytes > capacity) {
    capacity = std::max<size_t>({bytes, capacity * 2, 4096});
    // A null pointer allocates storage without filling it. The old contents are lost, which is
    // fine because each upload starts again at offset 0.
    glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_DYNAMIC_DRAW);
  }
  if (bytes > 0) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

// Frames a texture may go undrawn before its GPU copy is freed (ten seconds at 60 frames).
constexpr uint64_t kIdleTextureFrames = 600;

// Widens to 64 bits before multiplying, so large textures do not overflow int. A zero width or
// height counts as 0 bytes.
int64_t StorageBytes(int width, int height, PixelFormat format) {
  return static_cast<int64_t>(width) * height * BytesPerPixel(format);
}

// The interleaved layout of the mesh vertex buffer. MeshFor takes its attribute offsets from this
// struct, and the types must keep matching the component counts given there.
struct MeshVertex {
  Vector3 position;
  Vector3 normal;
  Vector2 uv;
  Color color;
};

}  // namespace

// Needs the GL context to be current still, since it deletes GL objects. GL ignores the name 0
// when deleting buffers and vertex arrays, so those need no test.
GlRenderer::~GlRenderer() {
  for (auto& [id, m] : meshes_) FreeMesh(m);
  for (auto& [id, t] : textures_) FreeTexture(t);
  for (Program* p : {&mesh_, &skinned_, &sky_, &stream_, &overlay_}) {
    if (p->id) glDeleteProgram(p->id);
  }
  FreeTarget(frame_);
  GLuint buffers[] = {instanceVbo_, streamVbo_, streamIbo_, overlayVbo_, overlayIbo_};
  glDeleteBuffers(5, buffers);
  GLuint vaos[] = {streamVao_, overlayVao_, emptyVao_};
  glDeleteVertexArrays(3, vaos);
  if (white_) glDeleteTextures(1, &white_);
}

// Stops at the first failure and puts the reason in error. The GL context must be current, and
// what was created before a failure is left for the destructor.
bool GlRenderer::Init(std::string& error) {
  const std::string header = "#version 300 es\nprecision highp float;\n";
  if (!Link(mesh_.id, mesh_.uniforms, kMeshVs, header + kFogGlsl + kMeshFsBody, error))
    return false;
  std::string skinnedVs = kSkinnedVs;
  // A GLSL array size must be a constant, so the bone limit is written into the source before it
  // is compiled. The search is case sensitive and finds the size in the u_bones declaration, not
  // the uniform's name.
  skinnedVs.replace(skinnedVs.find("BONES"), 5, std::to_string(SkinnedMeshRenderer::kMaxBones));
  if (!Link(skinned_.id, skinned_.uniforms, skinnedVs, header + kFogGlsl + kMeshFsBody, error))
    return false;
  if (!Link(sky_.id, sky_.uniforms, kSkyVs, kSkyFs, error)) return false;
  if (!Link(stream_.id, stream_.uniforms, kStreamVs, header + kFogGlsl + kStreamFsBody, error))
    return false;
  if (!Link(overlay_.id, overlay_.uniforms, kOverlayVs, kOverlayFs, error)) return false;

  // Must exist before the first MeshFor call, because each mesh's vertex array records this buffer
  // as the source of its instance matrices.
  glGenBuffers(1, &instanceVbo_);
  // Has no attributes enabled. DrawSky binds it because its vertices come from gl_VertexID alone.
  glGenVertexArrays(1, &emptyVao_);

  glGenVertexArrays(1, &streamVao_);
  glGenBuffers(1, &streamVbo_);
  glGenBuffers(1, &streamIbo_);
  // The vertex array has to be bound first: the index buffer binding is stored in it, and each
  // glVertexAttribPointer call stores the array buffer bound at that moment. Draws then need only
  // bind the vertex array.
  glBindVertexArray(streamVao_);
  glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(StreamVertex),
                        reinterpret_cast<void*>(offsetof(StreamVertex, position)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(StreamVertex),
                        reinterpret_cast<void*>(offsetof(StreamVertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(StreamVertex),
                        reinterpret_cast<void*>(offsetof(StreamVertex, color)));

  glGenVertexArrays(1, &overlayVao_);
  glGenBuffers(1, &overlayVbo_);
  glGenBuffers(1, &overlayIbo_);
  glBindVertexArray(overlayVao_);
  glBindBuffer(GL_ARRAY_BUFFER, overlayVbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, overlayIbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex),
                        reinterpret_cast<void*>(offsetof(OverlayVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex),
                        reinterpret_cast<void*>(offsetof(OverlayVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex),
                        reinterpret_cast<void*>(offsetof(OverlayVertex, color)));
  // Unbinding keeps later index buffer bindings from changing the overlay's vertex array.
  glBindVertexArray(0);

  // Stands in wherever there is no usable texture. The shaders multiply by the sample, so white
  // leaves the material and vertex colours as they are.
  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // GL keeps an error flag until it is read, so this one check covers all the setup calls above,
  // and would also report an error left over from before Init.
  GLenum err = glGetError();
  if (err != GL_NO_ERROR) {
    error = "GL error " + std::to_string(err) + " while setting up the renderer";
    return false;
  }
  return true;
}

// Keeps the target when the size is unchanged, otherwise frees it and builds a new one. Only a
// rebuild binds the framebuffer, so callers bind it themselves after this returns true.
bool GlRenderer::ResizeTarget(Target& t, int width, int height) {
  // A size of zero or less becomes one pixel, so a window without any area still gets a target
  // with storage.
  width = std::max(1, width);
  height = std::max(1, height);
  if (t.fbo && t.width == width && t.height == height) return true;
  FreeTarget(t);
  glGenFramebuffers(1, &t.fbo);
  glGenRenderbuffers(1, &t.color);
  glGenRenderbuffers(1, &t.depth);
  glBindRenderbuffer(GL_RENDERBUFFER, t.color);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
  t.width = width;
  t.height = height;
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    Log::Error("renderer: framebuffer incomplete at " + std::to_string(width) + "x" +
               std::to_string(height));
    return false;
  }
  return true;
}

// Resetting the struct makes ResizeTarget see an empty target and build a new one, and keeps the
// old names from being deleted twice.
void GlRenderer::FreeTarget(Target& t) {
  if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
  if (t.color) glDeleteRenderbuffers(1, &t.color);
  if (t.depth) glDeleteRenderbuffers(1, &t.depth);
  t = Target{};
}

// Returns the GPU copy of a mesh, building or refreshing it when needed. An upload leaves no
// vertex array bound and the array buffer changed, so callers must call this before they bind
// anything for their draw.
GlRenderer::GpuMesh* GlRenderer::MeshFor(const MeshData& mesh) {
  GpuMesh& g = meshes_[mesh.InstanceId()];
  // The copy is reused only while the version matches and the source is still set. A null source
  // under the same id means the old entry cannot be relied on, so it is filled again.
  if (g.vao && g.version == mesh.version && g.source) return &g;
  // The attribute layout is recorded once per mesh. Later uploads replace the contents of the same
  // buffer names, so the recorded pointers stay valid.
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    const GLsizei stride = sizeof(MeshVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, color)));
    // The model matrix arrives per instance from the shared instance buffer.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // A mat4 attribute takes four locations, one per column. Column c starts at 16 * c bytes, so
    // column 2 sits at byte 32 of each 64-byte matrix. Divisor 1 moves on once per instance
    // instead of once per vertex.
    for (int c = 0; c < 4; ++c) {
      glEnableVertexAttribArray(static_cast<GLuint>(4 + c));
      glVertexAttribPointer(static_cast<GLuint>(4 + c), 4, GL_FLOAT, GL_FALSE, sizeof(float) * 16,
                            reinterpret_cast<void*>(sizeof(float) * 4 * static_cast<size_t>(c)));
      glVertexAttribDivisor(static_cast<GLuint>(4 + c), 1);
    }
  }
  std::vector<MeshVertex> vertices(mesh.positions.size());
  for (size_t i = 0; i < vertices.size(); ++i) {
    vertices[i].position = mesh.positions[i];
    // Attribute lists may be shorter than the positions. Vertices without data get an upward
    // normal, zero uv and white, so the shader still has sensible input.
    vertices[i].normal = i < mesh.normals.size() ? mesh.normals[i] : Vector3(0, 1, 0);
    vertices[i].uv = i < mesh.uvs.size() ? mesh.uvs[i] : Vector2(0);
    vertices[i].color = i < mesh.colors.size() ? mesh.colors[i] : Color::White();
  }
  // Indices past the vertex list would read outside the buffer: drop such triangles.
  std::vector<uint32_t> indices;
  indices.reserve(mesh.indices.size());
  // The t + 2 test leaves out an incomplete triangle at the end: with 7 indices the loop runs at 0
  // and 3 and ignores the last index.
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    if (mesh.indices[t] < vertices.size() && mesh.indices[t + 1] < vertices.size() &&
        mesh.indices[t + 2] < vertices.size()) {
      indices.insert(indices.end(), {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]});
    }
  }
  // Takes the old size out of the total before g.bytes is overwritten. The new size, with any bone
  // data, is added after the uploads, so a second upload of the same mesh is not counted twice.
  meshBytes_ -= g.bytes;
  g.bytes = static_cast<int64_t>(vertices.size() * sizeof(MeshVertex) +
                                 indices.size() * sizeof(uint32_t));
  // Must come before the index upload: GL_ELEMENT_ARRAY_BUFFER means the index buffer of the bound
  // vertex array, so without this the data would go to another one.
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)),
               vertices.data(), GL_STATIC_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
               indices.data(), GL_STATIC_DRAW);
  // Both bone lists must have exactly one entry per vertex. Otherwise no bone buffer is made here,
  // and DrawSkinned draws nothing for a mesh that has none.
  if (mesh.boneIndices.size() == vertices.size() && mesh.boneWeights.size() == vertices.size() &&
      !vertices.empty()) {
    // Bone indices and weights ride in a second buffer only skinned meshes have.
    struct BoneVertex {
      glm::u8vec4 bones;
      Vector4 weights;
    };
    std::vector<BoneVertex> bones(vertices.size());
    for (size_t i = 0; i < bones.size(); ++i) bones[i] = {mesh.boneIndices[i], mesh.boneWeights[i]};
    if (!g.boneVbo) glGenBuffers(1, &g.boneVbo);
    g.bytes += static_cast<int64_t>(bones.size() * sizeof(BoneVertex));
    glBindBuffer(GL_ARRAY_BUFFER, g.boneVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bones.size() * sizeof(BoneVertex)),
                 bones.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(8);
    // The integer variant passes the bytes on as whole numbers, as the shader's uvec4 needs. The
    // plain call would convert them to floats.
    glVertexAttribIPointer(8, 4, GL_UNSIGNED_BYTE, sizeof(BoneVertex),
                           reinterpret_cast<void*>(offsetof(BoneVertex, bones)));
    glEnableVertexAttribArray(9);
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(BoneVertex),
                          reinterpret_cast<void*>(offsetof(BoneVertex, weights)));
  }
  glBindVertexArray(0);
  meshBytes_ += g.bytes;
  g.indexCount = static_cast<int>(indices.size());
  g.version = mesh.version;
  // CollectGarbage checks this pointer and frees the GPU copy once it reads as null.
  g.source = const_cast<MeshData*>(&mesh);
  return &g;
}

// Returns the GL name to draw with, or white_ when there is no texture, no area or no pixels. An
// upload binds the texture on the active unit, so callers select unit 0 before calling this.
unsigned GlRenderer::TextureFor(const Texture2D* texture) {
  if (!texture || texture->width <= 0 || texture->height <= 0 || !texture->PixelsAvailable()) {
    return white_;
  }
  if (auto it = textures_.find(texture->InstanceId()); it != textures_.end()) {
    GpuTexture& g = it->second;
    // A changed smooth flag also leads to an upload, because the filter is set on that path.
    if (g.id && g.version == texture->version && g.smooth == texture->smooth && g.source) {
      // Marks the texture as in use, which restarts the idle count that CollectGarbage checks.
      g.lastDrawn = frames_;
      return g.id;
    }
  }
  // Pixels that were let go are decoded again for the upload.
  if (!texture->RestorePixels()) return white_;
  GpuTexture& g = textures_[texture->InstanceId()];
  g.lastDrawn = frames_;
  if (!g.id) glGenTextures(1, &g.id);
  glBindTexture(GL_TEXTURE_2D, g.id);
  // Rows are packed without padding. With GL's default alignment of 4, a one-byte format 5 pixels
  // wide would be read as if each row took 8 bytes, and the image would shear.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const bool alpha = texture->format == PixelFormat::Alpha8;
  const GLenum format = alpha ? GL_RED : GL_RGBA;
  // Rows go up as stored (top row first), so v = 0 is the image's top edge.
  if (g.width == texture->width && g.height == texture->height && g.format == texture->format) {
    // The same size (a glyph atlas that gained glyphs): new pixels into the storage it has.
    // Specifying the image again makes the driver allocate a new one each time.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture->width, texture->height, format,
                    GL_UNSIGNED_BYTE, texture->rgba.data());
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, alpha ? GL_R8 : GL_RGBA8, texture->width, texture->height, 0,
                 format, GL_UNSIGNED_BYTE, texture->rgba.data());
    // Coverage samples as white at that alpha, so the shaders treat both formats alike.
    const GLint swizzle[4] = {alpha ? GL_ONE : GL_RED, alpha ? GL_ONE : GL_GREEN,
                              alpha ? GL_ONE : GL_BLUE, alpha ? GL_RED : GL_ALPHA};
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, swizzle[0]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, swizzle[1]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, swizzle[2]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, swizzle[3]);
    // Adds the difference between the new and the old storage, so resizing a texture keeps the
    // total right. FreeTexture later subtracts the size stored just below.
    textureBytes_ += StorageBytes(texture->width, texture->height, texture->format) -
                     StorageBytes(g.width, g.height, g.format);
    g.width = texture->width;
    g.height = texture->height;
    g.format = texture->format;
    // Counts allocations over the renderer's whole life. The statistics are reset each frame, so
    // the running total lives in its own field.
    stats_.textureStorages = ++textureStorages_;
  }
  // No mipmaps are made, so the minifying filter must be one that does not use them. GL's default
  // does, and would leave a larger texture incomplete.
  GLint filter = texture->smooth ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  g.version = texture->version;
  g.smooth = texture->smooth;
  g.source = const_cast<Texture2D*>(texture);
  // A sprite's pixels leave the CPU once the driver has them: they are its file's, decoded
  // again if it is uploaded again (after it was idle) or read.
  g.source->ReleasePixels();
  return g.id;
}

// Deletes the GL objects and takes their bytes off the total. The count must be read before the
// reset, which clears it.
void GlRenderer::FreeMesh(GpuMesh& m) {
  glDeleteVertexArrays(1, &m.vao);
  glDeleteBuffers(1, &m.vbo);
  glDeleteBuffers(1, &m.ibo);
  if (m.boneVbo) glDeleteBuffers(1, &m.boneVbo);
  meshBytes_ -= m.bytes;
  m = GpuMesh{};
}

// The size and format are needed to subtract the right number of bytes, so the reset comes last.
void GlRenderer::FreeTexture(GpuTexture& t) {
  glDeleteTextures(1, &t.id);
  textureBytes_ -= StorageBytes(t.width, t.height, t.format);
  t = GpuTexture{};
}

// Runs from RenderScene after every 120th frame, once the drawing is done, so no name it frees is
// still to be used in that frame.
void GlRenderer::CollectGarbage() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (!it->second.source) {
      // Must run before erase, because the GL names and byte count are held in the entry that
      // erase destroys.
      FreeMesh(it->second);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
  // A texture not drawn for a while leaves the driver too (its pixels stay on the CPU and go up
  // again when it is shown): sprites are first shown one by one as a session unlocks items,
  // and the driver would otherwise hold every one of them for good.
  for (auto it = textures_.begin(); it != textures_.end();) {
    // As the sweep runs only every 120 frames, the real delay is longer than the limit. A texture
    // last drawn at frame 10 is kept at 600, where 590 have passed, and freed at 720.
    if (!it->second.source || frames_ - it->second.lastDrawn > kIdleTextureFrames) {
      FreeTexture(it->second);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

// Collects the ambient, light and fog values for one view. With no light in the world, the
// direction and colour keep the defaults of LightParams.
GlRenderer::LightParams GlRenderer::LightFor(RenderWorld& world, bool fogOn) const {
  LightParams l;
  const RenderSettingsData& s = world.settings;
  l.ambient = Vector3(s.ambient.r, s.ambient.g, s.ambient.b);
  if (!world.lights.empty()) {
    // Only one light is used, the last in the list. Earlier ones have no effect on the picture.
    Light* light = world.lights.back();
    l.direction = math::SafeNormalize(light->Direction());
    l.color = Vector3(light->color.r, light->color.g, light->color.b) * light->intensity;
  }
  l.fogColor = s.fogColor;
  if (fogOn && s.fog) {
    float mode = s.fogMode == FogMode::Linear        ? 1.0f
                 : s.fogMode == FogMode::Exponential ? 2.0f
                                                     : 3.0f;
    // Packs the fog for FogFactor as mode, start, end and density. In linear mode with start 10
    // and end 50, a point 20 away keeps (50 - 20) / 40 = 0.75 of its own colour and takes the rest
    // from the fog.
    l.fog = Vector4(mode, s.fogStart, s.fogEnd, s.fogDensity);
  }
  return l;
}

// The program p must already be in use, because glUniform calls write to the current program. Both
// mesh programs go through here as they share a fragment shader.
void GlRenderer::SetMaterialUniforms(const Program& p, const Material& m, const View& view,
                                     const LightParams& light) {
  const int* u = p.uniforms;
  glUniformMatrix4fv(u[kViewProj], 1, GL_FALSE, glm::value_ptr(view.viewProj));
  SetColor(u[kColor], m.GetMainColor());
  glUniform3fv(u[kCamPos], 1, glm::value_ptr(view.position));
  glUniform3fv(u[kLightDir], 1, glm::value_ptr(light.direction));
  glUniform3fv(u[kLightColor], 1, glm::value_ptr(light.color));
  glUniform3fv(u[kAmbient], 1, glm::value_ptr(light.ambient));
  SetColor(u[kFogColor], light.fogColor);
  glUniform4fv(u[kFog], 1, glm::value_ptr(light.fog));
  glUniform1f(u[kTransparency], m.GetFloat("_Transparency"));
  glUniform1f(u[kFresnel], m.GetFloat("_Fresnel_Power"));
  glUniform1f(u[kEdge], m.GetFloat("_EdgeSpread"));
  glUniform1f(u[kCutout], m.GetFloat("_CutoutFactor"));
  ShaderKind k = m.Shader();
  // These numbers must match the u_mode branches in kMeshFsBody. Kinds not named here are drawn
  // lit.
  int mode = k == ShaderKind::ForceField                           ? 2
             : k == ShaderKind::Unlit || k == ShaderKind::Particle ? 1
                                                                   : 0;
  glUniform1i(u[kMode], mode);
  // Unit 0 is selected before TextureFor runs, since that may bind and upload a texture of its own
  // on the active unit.
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, TextureFor(m.mainTexture.get()));
  glUniform1i(u[kTex], 0);
}

// Draws count copies of one mesh with one material. The matrices are count * 16 floats, column by
// column, and are copied before the call returns.
void GlRenderer::DrawMeshBatch(const View& view, const LightParams& light, const MeshData& mesh,
                               const Material& material, const float* matrices, int count) {
  GpuMesh* g = MeshFor(mesh);
  if (!g || g->indexCount == 0 || count <= 0) return;
  glUseProgram(mesh_.id);
  SetMaterialUniforms(mesh_, material, view, light);
  // MeshFor may have left another array buffer bound, and Upload writes to whatever is bound. The
  // mesh's vertex array refers to this buffer by name, so it sees the new matrices even after the
  // storage has grown.
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  Upload(GL_ARRAY_BUFFER, instanceCapacity_, matrices,
         sizeof(float) * 16 * static_cast<size_t>(count));
  glBindVertexArray(g->vao);
  glDrawElementsInstanced(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr, count);
  glBindVertexArray(0);
  ++stats_.drawCalls;
  // Counts every instance: 300 indices drawn 4 times add 400 triangles.
  stats_.triangles += static_cast<int64_t>(g->indexCount / 3) * count;
  if (count > 1) ++stats_.instancedBatches;
}

// Draws one skinned mesh. No instance matrix is sent, because the bone matrices already lead from
// mesh space to the world. The renderer's mesh must be set.
void GlRenderer::DrawSkinned(const View& view, const LightParams& light,
                             const SkinnedMeshRenderer& renderer, const Material& material) {
  GpuMesh* g = MeshFor(*renderer.mesh);
  if (!g || g->indexCount == 0 || !g->boneVbo) return;
  glUseProgram(skinned_.id);
  SetMaterialUniforms(skinned_, material, view, light);
  // Taking front() needs at least one matrix. DrawView sends only renderers with a non-empty bone
  // list here and treats the others as ordinary meshes.
  const std::vector<Matrix4>& bones = renderer.UpdateBoneMatrices();
  glUniformMatrix4fv(skinned_.uniforms[kBones], static_cast<GLsizei>(bones.size()), GL_FALSE,
                     glm::value_ptr(bones.front()));
  glBindVertexArray(g->vao);
  glDrawElements(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr);
  glBindVertexArray(0);
  ++stats_.drawCalls;
}

// Fills the background of a view. It has to run after the clear and before the meshes, as it
// neither tests nor writes depth and would cover whatever is already there.
void GlRenderer::DrawSky(const View& view, const Material& sky) {
  glUseProgram(sky_.id);
  const int* u = sky_.uniforms;
  Matrix4 inv = glm::inverse(view.viewProj);
  glUniformMatrix4fv(u[kInvViewProj], 1, GL_FALSE, glm::value_ptr(inv));
  if (sky.Shader() == ShaderKind::SkyGradient) {
    glUniform1i(u[kMode], 1);
    SetColor(u[kSky1], sky.GetColor("_Color1"));
    SetColor(u[kSky2], sky.GetColor("_Color2"));
  } else {
    glUniform1i(u[kMode], 0);
    SetColor(u[kSky1], sky.GetColor("_SkyColor1"));
    SetColor(u[kSky2], sky.GetColor("_SkyColor2"));
    SetColor(u[kSky3], sky.GetColor("_SkyColor3"));
    // A sky without this value uses 1, which makes the blend exponent 1 and the gradient linear in
    // dir.y.
    float sharp = sky.HasFloat("_HorizonSharpness") ? sky.GetFloat("_HorizonSharpness") : 1.0f;
    glUniform1f(u[kSharpness], sharp);
  }
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  // Puts back the state DrawView set up before calling. The opaque meshes that follow need depth
  // writes, depth testing and culling.
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  ++stats_.drawCalls;
  ++stats_.triangles;
}

// Draws what DrawRibbon or DrawParticles has put in streamVertices_ and streamIndices_. A null
// material falls back to a plain particle material.
void GlRenderer::DrawStream(const View& view, const LightParams& light, const Material* material,
                            bool softDot) {
  if (streamIndices_.empty()) return;
  static const Material kDefault(ShaderKind::Particle);
  const Material& m = material ? *material : kDefault;
  glUseProgram(stream_.id);
  const int* u = stream_.uniforms;
  glUniformMatrix4fv(u[kViewProj], 1, GL_FALSE, glm::value_ptr(view.viewProj));
  SetColor(u[kColor], m.GetMainColor());
  glUniform3fv(u[kCamPos], 1, glm::value_ptr(view.position));
  SetColor(u[kFogColor], light.fogColor);
  glUniform4fv(u[kFog], 1, glm::value_ptr(light.fog));
  // The soft dot replaces a missing texture, so a material with a main texture shows that instead.
  glUniform1i(u[kMode], softDot && !m.mainTexture ? 1 : 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, TextureFor(m.mainTexture.get()));
  glUniform1i(u[kTex], 0);
  // Bound before the uploads so that the index data goes to the stream's own index buffer, which
  // is part of this vertex array.
  glBindVertexArray(streamVao_);
  glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
  Upload(GL_ARRAY_BUFFER, streamVertexCapacity_, streamVertices_.data(),
         streamVertices_.size() * sizeof(StreamVertex));
  Upload(GL_ELEMENT_ARRAY_BUFFER, streamIndexCapacity_, streamIndices_.data(),
         streamIndices_.size() * sizeof(uint32_t));
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(streamIndices_.size()), GL_UNSIGNED_INT,
                 nullptr);
  glBindVertexArray(0);
  ++stats_.drawCalls;
  stats_.triangles += static_cast<int64_t>(streamIndices_.size() / 3);
}

// Turns a line of points into a flat strip that faces the camera, with two vertices per kept
// point. The params list needs one value for each point; it picks the width and colour between the
// style's start and end.
void GlRenderer::DrawRibbon(const View& view, const LightParams& light,
                            const std::vector<Vector3>& points, const std::vector<float>& params,
                            const RibbonStyle& style, const Material* material) {
  streamVertices_.clear();
  streamIndices_.clear();
  // Drop repeated points: they have no direction to widen across.
  std::vector<size_t>& keep = keep_;
  keep.clear();
  for (size_t i = 0; i < points.size(); ++i) {
    // Compares with the last point kept, not the one just before, so a run of tiny steps still
    // yields a point once they add up.
    if (keep.empty() || glm::distance(points[keep.back()], points[i]) > 1e-5f) keep.push_back(i);
  }
  if (keep.size() < 2) return;
  for (size_t k = 0; k < keep.size(); ++k) {
    const Vector3& p = points[keep[k]];
    // At the ends the point stands in for its missing neighbour, so the tangent comes from one
    // segment. Elsewhere it spans both neighbours, which smooths the corners.
    Vector3 prev = points[keep[k == 0 ? 0 : k - 1]];
    Vector3 next = points[keep[k + 1 < keep.size() ? k + 1 : k]];
    Vector3 tangent = math::SafeNormalize(next - prev);
    // Perpendicular to both the line and the direction to the eye, so the strip shows its full
    // width to the camera.
    Vector3 side = math::SafeNormalize(glm::cross(tangent, view.position - p));
    // Read through keep, because dropped points would otherwise shift the values against the
    // points.
    float t = params[keep[k]];
    float width = math::LerpUnclamped(style.startWidth, style.endWidth, t) * style.widthMultiplier;
    Color c = Lerp(style.startColor, style.endColor, t);
    // Spreads the texture by point count, not by length: five kept points get 0, 0.25, 0.5, 0.75
    // and 1 however far apart they are.
    float v = static_cast<float>(k) / static_cast<float>(keep.size() - 1);
    streamVertices_.push_back({p - side * (width * 0.5f), {v, 0}, c});
    streamVertices_.push_back({p + side * (width * 0.5f), {v, 1}, c});
    if (k > 0) {
      // Joins this pair of vertices to the previous pair. For k = 1, b is 2 and the triangles are
      // 0, 1, 2 and 2, 1, 3.
      uint32_t b = static_cast<uint32_t>(k * 2);
      streamIndices_.insert(streamIndices_.end(), {b - 2, b - 1, b, b, b - 1, b + 1});
    }
  }
  DrawStream(view, light, material, false);
}

// Builds one camera-facing quad per particle in the shared stream buffers and draws them together.
// The particles are not sorted among themselves.
void GlRenderer::DrawParticles(const View& view, const LightParams& light,
                               const ParticleSystem& ps) {
  streamVertices_.clear();
  streamIndices_.clear();
  Matrix4 toWorld = ps.SimulationToWorld();
  // The first two rows of the view matrix are the camera's right and up axes in world space. The
  // matrix is indexed by column first, so a row is gathered across three columns.
  Vector3 right(view.view[0][0], view.view[1][0], view.view[2][0]);
  Vector3 up(view.view[0][1], view.view[1][1], view.view[2][1]);
  for (const Particle& p : ps.Particles()) {
    float t = p.age / p.lifetime;
    // The multiplier runs from 1 at birth to the end value at full age, and the last factor gives
    // half the width. Size 2 with an end multiplier of 3 at half its life gives 2 * 2 * 0.5 = 2 to
    // each side.
    float size = p.size * math::LerpUnclamped(1.0f, ps.main.endSizeMultiplier, t) * 0.5f;
    Color c = p.color;
    c.a *= math::LerpUnclamped(1.0f, ps.main.endAlphaMultiplier, t);
    // Only the centre goes through the matrix, so the system's scale moves particles apart but
    // does not enlarge the quads.
    Vector3 centre = Vector3(toWorld * Vector4(p.position, 1));
    uint32_t b = static_cast<uint32_t>(streamVertices_.size());
    streamVertices_.push_back({centre + (-right - up) * size, {0, 0}, c});
    streamVertices_.push_back({centre + (right - up) * size, {1, 0}, c});
    streamVertices_.push_back({centre + (right + up) * size, {1, 1}, c});
    streamVertices_.push_back({centre + (-right + up) * size, {0, 1}, c});
    streamIndices_.insert(streamIndices_.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
  }
  const Material* m = ps.material.get();
  DrawStream(view, light, m, !m || m->Shader() == ShaderKind::Particle);
}

// Draws one camera's view in the order clear, sky, opaque, skinned, blended. Blended items come
// last because they mix with the colours behind them and are tested against the depth of solid
// objects.
void GlRenderer::DrawView(RenderWorld& world, const View& view, const LightParams& light,
                          bool clearColor, const Color& background,
                          const std::shared_ptr<Material>& sky) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Must be on before the clear below, since glClear leaves depth untouched while depth writes are
  // off.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // Views keep the game's handedness with a mirrored z, which turns counter-clockwise front
  // faces clockwise on screen.
  glFrontFace(GL_CW);
  if (clearColor) {
    glClearColor(background.r, background.g, background.b, background.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (sky) DrawSky(view, *sky);
  } else {
    // Later cameras keep the colours already drawn but start with fresh depth, so their objects
    // land on top of the earlier view.
    glClear(GL_DEPTH_BUFFER_BIT);
  }

  // Opaque meshes, grouped by material then mesh so each pair is one instanced draw.
  opaque_.clear();
  transparent_.clear();
  skinnedDraws_.clear();
  static const Material kDefaultMaterial;
  for (Renderer* r : world.renderers) {
    if (!r->VisibleInLastPass() || !view.mask.Contains(r->gameObject()->Layer())) continue;
    const Material* m = r->SharedMaterial() ? r->SharedMaterial().get() : &kDefaultMaterial;
    Vector3 min, max;
    r->WorldBounds(min, max);
    // Measured to the centre of the bounds. It serves both the far to near sort and the level of
    // detail.
    float distance = glm::distance((min + max) * 0.5f, view.position);
    if (auto* mr = dynamic_cast<MeshRenderer*>(r)) {
      if (!mr->mesh) continue;
      ++stats_.meshObjects;
      auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(mr);
      if (skinned && (skinned->bones.empty() || skinned->mesh->boneWeights.empty()))
        skinned = nullptr;  // no skeleton: an ordinary mesh
      if (m->IsTransparent()) {
        // The second value tells the drawing loop what to cast the item back to: 0 mesh, 1 line, 2
        // trail, 3 particles, 4 skinned mesh. A new kind needs a branch in that loop too.
        transparent_.push_back({distance, skinned ? 4 : 0, mr, 0});
      } else if (skinned) {
        skinnedDraws_.push_back({m, skinned});
      } else {
        // Small round shapes far away are drawn from coarser copies: the share of the view's
        // height the object's bounds cover picks the level of detail.
        const float radius = glm::length(max - min) * 0.5f;
        // For a perspective view proj[1][1] is 1 / tan(half the field of view). Radius 1 at
        // distance 10 with 60 degrees gives 1.732 / 10, about 0.17 of the height. The lower bound
        // on distance avoids dividing by zero when the camera sits at the centre.
        const float fraction = radius * view.proj[1][1] / std::max(distance, 1e-3f);
        // The chosen copy becomes the grouping key, so one shape seen at two levels of detail
        // makes two batches.
        opaque_.push_back({m, primitives::LevelOfDetail(mr->mesh.get(), fraction), mr});
      }
    } else if (auto* line = dynamic_cast<LineRenderer*>(r)) {
      transparent_.push_back({distance, 1, line, 0});
    } else if (auto* trail = dynamic_cast<TrailRenderer*>(r)) {
      transparent_.push_back({distance, 2, trail, 0});
    }
  }
  for (ParticleSystem* ps : world.particles) {
    if (ps->ParticleCount() == 0 || !view.mask.Contains(ps->gameObject()->Layer())) continue;
    Vector3 origin = ps->transform()->Position();
    transparent_.push_back({glm::distance(origin, view.position), 3, ps, 0});
  }
  // Sorting by address has no meaning beyond putting equal pairs side by side, which the batching
  // loop below depends on.
  std::sort(opaque_.begin(), opaque_.end(), [](const Opaque& a, const Opaque& b) {
    return a.material != b.material ? a.material < b.material : a.mesh < b.mesh;
  });
  for (size_t i = 0; i < opaque_.size();) {
    // Items i up to j share material and mesh. Their matrices are packed one after another, and j
    // - i is the instance count.
    size_t j = i;
    instanceData_.clear();
    while (j < opaque_.size() && opaque_[j].material == opaque_[i].material &&
           opaque_[j].mesh == opaque_[i].mesh) {
      const Matrix4& m = opaque_[j].renderer->transform()->LocalToWorldMatrix();
      instanceData_.insert(instanceData_.end(), glm::value_ptr(m), glm::value_ptr(m) + 16);
      ++j;
    }
    DrawMeshBatch(view, light, *opaque_[i].mesh, *opaque_[i].material, instanceData_.data(),
                  static_cast<int>(j - i));
    i = j;
  }

  // Skinned meshes draw one by one: each has its own bone matrices.
  for (const SkinnedDraw& d : skinnedDraws_) DrawSkinned(view, light, *d.renderer, *d.material);

  // Blended things far to near, without writing depth so they do not hide one another.
  // Ties keep their gathering order; std::sort with the index needs no temporary buffer.
  for (size_t i = 0; i < transparent_.size(); ++i) transparent_[i].order = static_cast<int>(i);
  // The index breaks ties, so equal distances do not swap places from frame to frame and flicker.
  std::sort(transparent_.begin(), transparent_.end(),
            [](const Transparent& a, const Transparent& b) {
              return a.distance != b.distance ? a.distance > b.distance : a.order < b.order;
            });
  glEnable(GL_BLEND);
  // Alpha has its own factors so that coverage builds up properly: two layers of 0.5 give 0.5 +
  // 0.5 * 0.5 = 0.75. Using source alpha for both would give 0.5.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  for (const Transparent& t : transparent_) {
    if (t.kind == 4) {
      auto* sk = static_cast<const SkinnedMeshRenderer*>(t.item);
      const Material* mat = sk->SharedMaterial() ? sk->SharedMaterial().get() : &kDefaultMaterial;
      DrawSkinned(view, light, *sk, *mat);
    } else if (t.kind == 0) {
      auto* mr = static_cast<const MeshRenderer*>(t.item);
      const Matrix4& m = mr->transform()->LocalToWorldMatrix();
      const Material* mat = mr->SharedMaterial() ? mr->SharedMaterial().get() : &kDefaultMaterial;
      // Goes one by one, as a batch of a single instance, because grouping by mesh would break the
      // far to near order.
      DrawMeshBatch(view, light, *mr->mesh, *mat, glm::value_ptr(m), 1);
    } else if (t.kind == 1) {
      auto* line = static_cast<const LineRenderer*>(t.item);
      points_.clear();
      line->WorldPositions(points_);
      params_.resize(points_.size());
      for (size_t i = 0; i < points_.size(); ++i) {
        // Runs from 0 at the first point to 1 at the last, by index. The single-point case avoids
        // dividing by zero, and DrawRibbon then draws nothing.
        params_[i] = points_.size() > 1
                         ? static_cast<float>(i) / static_cast<float>(points_.size() - 1)
                         : 0.0f;
      }
      // Culling is off for ribbons and particles, so the winding of their triangles does not
      // matter. It goes back on at once for the meshes that may follow.
      glDisable(GL_CULL_FACE);
      DrawRibbon(view, light, points_, params_, line->style, line->SharedMaterial().get());
      glEnable(GL_CULL_FACE);
    } else if (t.kind == 2) {
      auto* trail = static_cast<const TrailRenderer*>(t.item);
      points_.clear();
      params_.clear();
      // Newest first, so the start width and colour sit at the object.
      for (int i = trail->PositionCount() - 1; i >= 0; --i) {
        points_.push_back(trail->GetPosition(i));
        // Age as a share of the trail's lifetime: 0 at the newest end, 1 where it is about to fade
        // out. A lifetime of zero or less gives 0 throughout.
        params_.push_back(trail->time > 0 ? math::Clamp01(trail->GetAge(i) / trail->time) : 0.0f);
      }
      glDisable(GL_CULL_FACE);
      DrawRibbon(view, light, points_, params_, trail->style, trail->SharedMaterial().get());
      glEnable(GL_CULL_FACE);
    } else {
      glDisable(GL_CULL_FACE);
      DrawParticles(view, light, *static_cast<const ParticleSystem*>(t.item));
      glEnable(GL_CULL_FACE);
    }
  }
  // Depth writes must be back on before the next clear. RenderIcon also counts on this, as it does
  // not set the mask itself.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// Draws the 2D commands over the finished frame in list order, so later ones cover earlier ones.
// Width and height are the pixel space of the vertices.
void GlRenderer::DrawOverlay(const Overlay2D& overlay, int width, int height) {
  if (overlay.commands.empty() || overlay.vertices.empty()) return;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(overlay_.id);
  glUniform2f(overlay_.uniforms[kScreen], static_cast<float>(width), static_cast<float>(height));
  glUniform1i(overlay_.uniforms[kTex], 0);
  glBindVertexArray(overlayVao_);
  glBindBuffer(GL_ARRAY_BUFFER, overlayVbo_);
  Upload(GL_ARRAY_BUFFER, overlayVertexCapacity_, overlay.vertices.data(),
         overlay.vertices.size() * sizeof(OverlayVertex));
  Upload(GL_ELEMENT_ARRAY_BUFFER, overlayIndexCapacity_, overlay.indices.data(),
         overlay.indices.size() * sizeof(uint32_t));
  glActiveTexture(GL_TEXTURE0);
  for (const OverlayCommand& c : overlay.commands) {
    // Skips a command whose range runs past the index list, which would make GL read outside the
    // buffer.
    if (c.indexCount == 0 || c.firstIndex + c.indexCount > overlay.indices.size()) continue;
    if (c.clip) {
      glEnable(GL_SCISSOR_TEST);
      // The rectangle is x, y, width, height from the bottom left, in pixels. The corner is
      // rounded down and the size up, and a negative size becomes 0 because glScissor rejects it.
      glScissor(static_cast<GLint>(std::floor(c.clipRect.x)),
                static_cast<GLint>(std::floor(c.clipRect.y)),
                static_cast<GLsizei>(std::max(0.0f, std::ceil(c.clipRect.z))),
                static_cast<GLsizei>(std::max(0.0f, std::ceil(c.clipRect.w))));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    glBindTexture(GL_TEXTURE_2D, TextureFor(c.texture));
    // With an index buffer bound, the last argument is a byte offset into it: a first index of 6
    // becomes 24.
    glDrawElements(
        GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
        reinterpret_cast<void*>(static_cast<uintptr_t>(c.firstIndex) * sizeof(uint32_t)));
    ++stats_.drawCalls;
    stats_.triangles += static_cast<int64_t>(c.indexCount / 3);
  }
  // A scissor left on would also limit the next frame's clear and the copy to the window.
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
  glDisable(GL_BLEND);
}

// Draws one whole frame into frame_ and leaves it there for BlitToWindow or ReadFrame. If the
// target cannot be made, nothing is drawn and the statistics stay at their reset values.
void GlRenderer::RenderScene(Scene& scene, int width, int height) {
  stats_ = RenderStats{};
  stats_.textureStorages = textureStorages_;
  if (!ResizeTarget(frame_, width, height)) return;
  glBindFramebuffer(GL_FRAMEBUFFER, frame_.fbo);
  glViewport(0, 0, frame_.width, frame_.height);
  RenderWorld* world = scene.GetSubsystem<RenderWorld>();
  std::vector<Camera*>& cameras = cameras_;
  cameras.clear();
  // Sorts a copy, so the world's own list keeps its enabling order.
  if (world) cameras.assign(world->cameras.begin(), world->cameras.end());
  // Few cameras: an insertion sort keeps equal depths in enabling order without a buffer.
  for (size_t i = 1; i < cameras.size(); ++i) {
    // Lower depth is drawn first and so ends up underneath. The strict comparison leaves cameras
    // of equal depth in place.
    for (size_t j = i; j > 0 && cameras[j - 1]->depth > cameras[j]->depth; --j) {
      std::swap(cameras[j - 1], cameras[j]);
    }
  }
  // Without a camera no view clears the frame, so it is cleared to black here. The overlay is
  // still drawn on it.
  if (cameras.empty()) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  bool first = true;
  for (Camera* c : cameras) {
    // The projection is read between the two SetTargetSize calls, while the camera holds this
    // frame's size. The second call sets it back to zero.
    c->SetTargetSize(frame_.width, frame_.height);
    View v;
    v.view = c->ViewMatrix();
    v.proj = c->ProjectionMatrix();
    v.viewProj = v.proj * v.view;
    v.position = c->transform()->Position();
    v.mask = c->cullingMask;
    c->SetTargetSize(0, 0);
    // The world cannot be null here, because the cameras come from it. Only the first view clears
    // colour and draws the sky.
    DrawView(*world, v, LightFor(*world, true), first, c->backgroundColor, world->settings.skybox);
    first = false;
  }
  if (const Overlay2D* overlay = scene.GetSubsystem<Overlay2D>())
    DrawOverlay(*overlay, frame_.width, frame_.height);
  if (++frames_ % 120 == 0) CollectGarbage();
  // Taken after the sweep, so the counts and bytes describe what is still held.
  stats_.gpuMeshes = static_cast<int>(meshes_.size());
  stats_.gpuTextures = static_cast<int>(textures_.size());
  stats_.gpuMeshBytes = meshBytes_;
  stats_.gpuTextureBytes = textureBytes_;
}

// Copies the last frame to the window, stretching it with smoothing when the sizes differ. Does
// nothing before the first frame, and leaves the window's framebuffer bound.
void GlRenderer::BlitToWindow(int width, int height) {
  if (!frame_.fbo) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, frame_.width, frame_.height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                    GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Gives the last frame as tightly packed RGBA, top row first. It waits for the GPU to finish, so
// it is slow for use in each frame. Before the first frame it returns false and leaves the outputs
// alone.
bool GlRenderer::ReadFrame(std::vector<uint8_t>& rgba, int& width, int& height) {
  if (!frame_.fbo) return false;
  width = frame_.width;
  height = frame_.height;
  std::vector<uint8_t> raw(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, frame_.fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  // GL reads bottom row first; images store the top row first.
  rgba.resize(raw.size());
  size_t row = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    std::memcpy(rgba.data() + static_cast<size_t>(y) * row,
                raw.data() + static_cast<size_t>(height - 1 - y) * row, row);
  }
  // Also false if an earlier GL call left an error unread, since the flag stays set until someone
  // asks for it.
  return glGetError() == GL_NO_ERROR;
}

// Builds a temporary copy of the template, frames its visible meshes with a camera of its own and
// writes the picture to out, with a transparent background. Once the copy is built, every way out
// must discard it, or it would stay in the scene.
bool GlRenderer::RenderIcon(Scene& scene, const Template& source, int size, Texture2D& out) {
  if (size <= 0) return false;
  GameObject* root = nullptr;
  try {
    root = source.BuildStaged(scene, nullptr);
  } catch (const std::exception& e) {
    Log::Error(std::string("icon: ") + e.what());
    return false;
  }
  // The staged copy runs none of its behaviour: draw its meshes straight from the hierarchy.
  std::vector<MeshRenderer*> renderers;
  root->GetComponentsInChildren<MeshRenderer>(renderers, true);
  std::vector<MeshRenderer*> shown;
  Vector3 min(0), max(0);
  for (MeshRenderer* r : renderers) {
    bool active = r->Enabled();
    // Walks up to the root, because an object counts as hidden when any parent is switched off,
    // whatever its own flag says.
    for (const Transform* t = r->transform(); t && active; t = t->Parent())
      active = t->gameObject()->ActiveSelf();
    Vector3 a, b;
    if (!active || !r->WorldBounds(a, b)) continue;
    // The first bounds start the box. Growing it from the zero vectors would stretch it to the
    // world origin and shrink the part in the icon.
    if (shown.empty()) {
      min = a;
      max = b;
    } else {
      min = glm::min(min, a);
      max = glm::max(max, b);
    }
    shown.push_back(r);
  }
  if (shown.empty()) {
    scene.DiscardStaged(root);
    return false;
  }
  // A target of its own leaves the last frame in frame_ untouched. It must be freed by hand below.
  Target target;
  bool ok = ResizeTarget(target, size, size);
  if (ok) {
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glViewport(0, 0, size, size);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // DrawView is not used here, so the same depth and culling state is set by hand.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    Vector3 centre = (min + max) * 0.5f;
    // The radius of a sphere around the bounds. The lower limit keeps the distance and the clip
    // planes apart for a part with no extent.
    float radius = std::max(0.01f, glm::length(max - min) * 0.5f);
    const float fov = 30.0f;
    // A sphere just touches the edges of the view at radius / sin(half the field of view), and 5
    // percent is added as a margin. Radius 1 gives 1 / 0.2588 * 1.05, about 4.06.
    float distance = radius / std::sin(fov * 0.5f * math::kDeg2Rad) * 1.05f;
    // From the front left and a little above, the way the garage shows parts.
    Vector3 eye = centre + math::SafeNormalize(Vector3(-1.0f, 0.7f, 1.0f)) * distance;
    View v;
    // The same mirrored view as cameras, so icons look the way the part does in the game.
    Matrix4 pose =
        glm::translate(Matrix4(1), eye) * glm::mat4_cast(math::LookRotation(centre - eye));
    // The negative z scale reverses the winding of triangles, which is why clockwise was set as
    // the front above.
    v.view = glm::scale(Matrix4(1), Vector3(1, 1, -1)) * glm::inverse(pose);
    v.proj = glm::perspective(fov * math::kDeg2Rad, 1.0f, std::max(0.01f, distance - radius * 2),
                              distance + radius * 2);
    v.viewProj = v.proj * v.view;
    v.position = eye;
    LightParams light;
    // Fog is left off, so the distance chosen for framing does not tint the icon.
    if (RenderWorld* world = scene.GetSubsystem<RenderWorld>()) light = LightFor(*world, false);
    // With a black or missing light the part would show ambient light alone, so a white light from
    // above takes over.
    if (light.color == Vector3(0)) {
      light.direction = math::SafeNormalize(Vector3(0.4f, -1.0f, -0.3f));
      light.color = Vector3(1);
    }
    static const Material kDefaultMaterial;
    // Draws in hierarchy order without sorting or batching. Skinned meshes are also drawn as
    // ordinary ones, through their own transform.
    for (MeshRenderer* r : shown) {
      const Material* m = r->SharedMaterial() ? r->SharedMaterial().get() : &kDefaultMaterial;
      if (m->IsTransparent()) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      } else {
        glDisable(GL_BLEND);
      }
      DrawMeshBatch(v, light, *r->mesh, *m, glm::value_ptr(r->transform()->LocalToWorldMatrix()),
                    1);
    }
    glDisable(GL_BLEND);
    std::vector<uint8_t> raw(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    out.Resize(size, size);
    size_t row = static_cast<size_t>(size) * 4;
    // Turned upside down as in ReadFrame, because TextureFor expects the top row first.
    for (int y = 0; y < size; ++y) {
      std::memcpy(out.rgba.data() + static_cast<size_t>(y) * row,
                  raw.data() + static_cast<size_t>(size - 1 - y) * row, row);
    }
    // Makes TextureFor upload the new pixels if it already holds a copy of this texture.
    ++out.version;
  }
  FreeTarget(target);
  // Deleting the bound target makes GL fall back to the window's framebuffer, so the frame's own
  // is bound again.
  glBindFramebuffer(GL_FRAMEBUFFER, frame_.fbo);
  scene.DiscardStaged(root);
  return ok;
}

}  // namespace scrap
