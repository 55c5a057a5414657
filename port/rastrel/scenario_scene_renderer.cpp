/*
 * The stage scene background: activation, the camera matrix, the upload
 * and the drawing. Every group is drawn in file order, opaque, with depth
 * writes; the fragment shader cuts out texels whose alpha is 0.01 or less.
 * All OpenGL state the drawing touches is saved first and restored after,
 * so the display-list back-end needs no re-synchronisation.
 */
#include "scenario_scene_renderer.h"

#include <math.h>
#include <string.h>

#include <cfloat>
#include <string>

#include "gfx_gl_loader.h"
#include "gfx_opengl.h"
#include "scenario_scene_internal.h"
#include "system.h"

using qvscene::Scene;

namespace {

// The one stage scene, shared by all the functions here. Activation builds a scene on the CPU and
// moves it in, and the camera setter stores a matrix in it. The two render calls check its state
// and queue a SceneDraw holding copied matrices. When that record runs, it uploads the scene if
// needed, logs the probe line once and draws. The record reads the vertices, groups and textures
// from here rather than from a copy, so these tables may change only through deactivation, which
// takes the GL context first.
Scene g_scene;

/* The program quits without stopping its stage: the scene's decoded texels go with it here, after the GL context
 * (whose objects die with it) and before the scene's own tables, which would drop the last pointer to them. */
struct SceneExitRelease {
	~SceneExitRelease() { qvscene::releaseImagePixels(g_scene); }
} s_sceneExitRelease;

// Stands in for a null id in log lines, since a null pointer must not reach a %s format.
const char *s_id(const char *id)
{
	return id ? id : "?";
}

// [SECTION] camera

bool s_finite3(const float *v)
{
	// A null vector counts as not finite, so s_matrix and s_len can be handed missing camera
	// vectors without a check of their own.
	return v && std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// Length for the camera log lines; a null or non-finite vector reads as 0 there.
float s_len(const float *v)
{
	return s_finite3(v) ? sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) : 0.0f;
}

// Scales in to unit length, or returns false when it is too short to give a direction. The limit
// is on the squared length, so vectors of about 0.001 or shorter fail: a length of 0.002 gives
// 4e-6 and passes, while 0.0005 gives 2.5e-7 and is refused. On false, out may be unwritten or
// partly written.
bool s_normalise(const float *in, float *out)
{
	const float sq = in[0] * in[0] + in[1] * in[1] + in[2] * in[2];
	if (!std::isfinite(sq) || !(sq > 1e-6f)) {
		return false;
	}
	const float inv = 1.0f / sqrtf(sq);
	for (int i = 0; i < 3; i++) {
		out[i] = in[i] * inv;
		if (!std::isfinite(out[i])) {
			return false;
		}
	}
	return true;
}

void s_cross(const float *a, const float *b, float *out)
{
	out[0] = a[1] * b[2] - a[2] * b[1];
	out[1] = a[2] * b[0] - a[0] * b[2];
	out[2] = a[0] * b[1] - a[1] * b[0];
}

// Builds projection times view for a camera at pos that faces along look, which is a direction and
// not a target point. Neither look nor up has to be unit length. Every refusal comes before the
// first write to vp, so a false return leaves the caller's matrix as it was.
bool s_matrix(const float *pos, const float *look, const float *up, float fovy, float aspect, float n, float f,
	float *vp)
{
	if (!s_finite3(pos) || !s_finite3(look) || !s_finite3(up)) {
		return false;
	}
	// The camera looks down its own negative z axis, so z is the reversed look. With look (0,0,-1)
	// and up (0,1,0), z is (0,0,1), up cross z gives x = (1,0,0), and z cross x gives y = (0,1,0).
	float negLook[3] = {-look[0], -look[1], -look[2]}, z[3], x[3], y[3], t[3];
	if (!s_normalise(negLook, z)) return false;
	s_cross(up, z, t);
	// This fails when up is parallel to look, because their cross product is then zero and no
	// sideways axis exists.
	if (!s_normalise(t, x)) return false;
	// y is rebuilt from z and x rather than taken from up, so the three axes are perpendicular
	// even when up leans towards look.
	s_cross(z, x, t);
	if (!s_normalise(t, y)) return false;
	// Finiteness is tested apart from the ranges below: an infinite far plane or aspect would pass
	// those comparisons and then put NaN or zero into the projection.
	if (!std::isfinite(fovy) || !std::isfinite(aspect) || !std::isfinite(n) || !std::isfinite(f)) return false;
	if (!(fovy > 1.0f && fovy < 179.0f) || !(aspect > 0.01f) || !(n > 0.0f) || !(n < f)) return false;
	// Half the vertical angle sets the scale: 90 degrees gives 1 / tan(45 degrees) = 1, and an
	// aspect of 2 then makes the horizontal scale 0.5.
	const float fl = 1.0f / tanf(fovy * (float)M_PI / 180.0f / 2.0f);
	if (!std::isfinite(fl)) return false;

	// Column-major: element [col * 4 + row].
	float view[16] = {};
	// The axes go in as rows, which is the transpose and so the inverse of the camera's rotation;
	// the translation below is the position projected on each axis and negated.
	for (int c = 0; c < 3; c++) {
		view[c * 4 + 0] = x[c];
		view[c * 4 + 1] = y[c];
		view[c * 4 + 2] = z[c];
	}
	view[12] = -(x[0] * pos[0] + x[1] * pos[1] + x[2] * pos[2]);
	view[13] = -(y[0] * pos[0] + y[1] * pos[1] + y[2] * pos[2]);
	view[14] = -(z[0] * pos[0] + z[1] * pos[1] + z[2] * pos[2]);
	view[15] = 1.0f;
	float proj[16] = {};
	proj[0] = fl / aspect;
	proj[5] = fl;
	// Maps the near plane to -1 and the far plane to 1 after the divide by w, where w is the
	// negated view z. With n = 1 and f = 3 the two depth terms are -2 and -3: view z -1 gives (2 -
	// 3) / 1 = -1, and view z -3 gives (6 - 3) / 3 = 1.
	proj[10] = (n + f) / (n - f);
	proj[11] = -1.0f;
	proj[14] = 2.0f * n * f / (n - f);
	for (int c = 0; c < 4; c++) {
		for (int r = 0; r < 4; r++) {
			float s = 0;
			for (int k = 0; k < 4; k++) {
				s += proj[k * 4 + r] * view[c * 4 + k];
			}
			vp[c * 4 + r] = s;
		}
	}
	return true;
}

// [SECTION] shader and upload

/* The program's uniform locations, looked up once when it is linked rather
 * than on every draw. */
struct Uniforms {
	// Key of the cache: the program whose locations are held, 0 for none.
	GLuint program = 0;
	GLint vp = -1, tex = -1, tex2 = -1, has2 = -1, primary = -1, secondary = -1;
};
Uniforms s_uniforms;

// Looks the locations up again only when the program differs from the cached one. s_buildShader
// fills the cache after linking and s_draw reads it. The key is just the GL name, which GL may
// reuse, so s_release has to clear the cache when it deletes the program.
const Uniforms &s_uniformsOf(GLuint program)
{
	if (s_uniforms.program != program) {
		s_uniforms.program = program;
		s_uniforms.vp = glGetUniformLocation(program, "u_VP");
		s_uniforms.tex = glGetUniformLocation(program, "u_Tex");
		s_uniforms.tex2 = glGetUniformLocation(program, "u_Tex2");
		s_uniforms.has2 = glGetUniformLocation(program, "u_HasTex2");
		s_uniforms.primary = glGetUniformLocation(program, "u_PrimaryTexcoord");
		s_uniforms.secondary = glGetUniformLocation(program, "u_SecondaryTexcoord");
	}
	return s_uniforms;
}

// Tells whether the context lacks the old GL_TEXTURE_2D enable switch, judged from the GLSL
// version string. "330 core" and "300 es" match by their suffix, a bare "140" by its number, and
// "130" gives false. A null version also counts as lacking it.
bool s_coreOrEs()
{
	const char *v = gfx_opengl_glsl_version();
	return !v || strstr(v, "core") || strstr(v, "es") || atoi(v) >= 140;
}

// Compiles one stage and returns its shader object, which the caller must delete, or 0 after
// logging the reason. A failed object is deleted here.
unsigned s_compile(GLenum kind, const char *stage, const std::string &src)
{
	GLuint sh = glCreateShader(kind);
	if (!sh) {
		sysLogPrintf(LOG_ERROR, "SCENARIO.RENDER: shader create failed stage=%s", stage);
		return 0;
	}
	const char *text = src.c_str();
	glShaderSource(sh, 1, &text, nullptr);
	glCompileShader(sh);
	GLint ok = 0;
	glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
	if (!ok) {
		// Zero-filled and passed with one byte less than its size, so the text stays terminated
		// and an empty log can be recognised by its first byte.
		char log[1024] = {};
		glGetShaderInfoLog(sh, sizeof(log) - 1, nullptr, log);
		sysLogPrintf(LOG_ERROR, "SCENARIO.RENDER: shader compile failed stage=%s log=%s", stage, log[0] ? log : "<empty>");
		glDeleteShader(sh);
		return 0;
	}
	return sh;
}

// Compiles and links the scene's one program into s.shader. Any failure sets shader_failed, which
// makes s_upload give up at once, so a broken shader is not compiled and logged again on every
// draw; only a fresh Scene clears it.
bool s_buildShader(Scene &s)
{
	// The back-end's GLSL version: a fixed "#version 130" is refused by core contexts.
	const char *ver = gfx_opengl_glsl_version();
	std::string head = std::string("#version ") + (ver ? ver : "130") + "\n";
	if (ver && strstr(ver, "es")) {
		head += "precision highp float;\nprecision highp int;\n";
	}
	const std::string vs = head +
		"uniform mat4 u_VP;\n"
		"in vec3 a_Pos;\nin vec2 a_Uv0;\nin vec2 a_Uv1;\nin vec4 a_Color;\n"
		"out vec2 v_Uv0;\nout vec2 v_Uv1;\nout vec4 v_Color;\n"
		"void main() {\n"
		"  v_Uv0 = a_Uv0;\n  v_Uv1 = a_Uv1;\n  v_Color = a_Color;\n"
		"  gl_Position = u_VP * vec4(a_Pos, 1.0);\n"
		"}\n";
	const std::string fs = head +
		"uniform sampler2D u_Tex;\nuniform sampler2D u_Tex2;\n"
		"uniform int u_HasTex2;\nuniform int u_PrimaryTexcoord;\nuniform int u_SecondaryTexcoord;\n"
		"in vec2 v_Uv0;\nin vec2 v_Uv1;\nin vec4 v_Color;\n"
		"out vec4 fragColor;\n"
		"vec2 qvTexcoord(int channel) { return channel == 0 ? v_Uv0 : v_Uv1; }\n"
		"void main() {\n"
		"  vec4 c = texture(u_Tex, qvTexcoord(u_PrimaryTexcoord));\n"
		"  if (u_HasTex2 != 0) {\n"
		"    c = mix(c, texture(u_Tex2, qvTexcoord(u_SecondaryTexcoord)), 0.5);\n"
		"  }\n"
		"  c *= v_Color;\n"
		"  if (c.a <= 0.01) discard;\n"
		"  fragColor = c;\n"
		"}\n";
	GLuint v = s_compile(GL_VERTEX_SHADER, "vertex", vs);
	if (!v) {
		s.shader_failed = true;
		return false;
	}
	GLuint f = s_compile(GL_FRAGMENT_SHADER, "fragment", fs);
	if (!f) {
		glDeleteShader(v);
		s.shader_failed = true;
		return false;
	}
	GLuint p = glCreateProgram();
	if (!p) {
		sysLogPrintf(LOG_ERROR, "SCENARIO.RENDER: shader program create failed");
		glDeleteShader(v);
		glDeleteShader(f);
		s.shader_failed = true;
		return false;
	}
	glAttachShader(p, v);
	glAttachShader(p, f);
	// Attribute locations take effect at link time, so they must be bound before glLinkProgram.
	// The numbers 0 to 3 have to match the order of the sizes and offsets in s_upload.
	glBindAttribLocation(p, 0, "a_Pos");
	glBindAttribLocation(p, 1, "a_Uv0");
	glBindAttribLocation(p, 2, "a_Uv1");
	glBindAttribLocation(p, 3, "a_Color");
	glLinkProgram(p);
	GLint ok = 0;
	glGetProgramiv(p, GL_LINK_STATUS, &ok);
	// The linked program keeps its own code, so both shader objects can go whether or not the link
	// succeeded.
	glDetachShader(p, v);
	glDetachShader(p, f);
	glDeleteShader(v);
	glDeleteShader(f);
	if (!ok) {
		char log[1024] = {};
		glGetProgramInfoLog(p, sizeof(log) - 1, nullptr, log);
		sysLogPrintf(LOG_ERROR, "SCENARIO.RENDER: shader link failed log=%s", log[0] ? log : "<empty>");
		glDeleteProgram(p);
		s.shader_failed = true;
		return false;
	}
	s.shader = p;
	s_uniformsOf(p);
	return true;
}

// Creates an RGBA8 texture and leaves it bound on the active unit, with the unpack alignment
// changed; s_upload saves and restores both.
GLuint s_texture(int w, int h, const void *rgba)
{
	GLuint t = 0;
	glGenTextures(1, &t);
	glBindTexture(GL_TEXTURE_2D, t);
	// No mipmaps are uploaded, and GL's default minifying filter needs them: without this line the
	// texture would be incomplete and would not sample properly.
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
	// Only a starting value, as s_draw sets the wrap modes of each group's textures before
	// drawing.
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
	glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
	glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
	return t;
}

// Moves the scene to the GPU once: program, textures, vertex buffer and vertex array. It needs the
// GL context and runs from s_ready when a recorded draw executes. Early returns leave gpu_ready
// false, which s_ready reports.
void s_upload(Scene &s)
{
	if (s.gpu_ready || s.vertices.empty() || s.shader_failed) {
		return;
	}
	if (!glGenVertexArrays || !glBindVertexArray) {
		return; // reported as GPU upload unavailable
	}
	if (!s.shader && !s_buildShader(s)) {
		return;
	}
	// The upload binds textures and buffers the back-end also uses: put them back after.
	GLint activeUnit = 0, tex = 0, arrayBuffer = 0, vao = 0, unpack = 4;
	glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
	// Unit 0 is selected before the 2D binding is read, because that binding belongs to a unit and
	// the uploads below replace the one on unit 0.
	glActiveTexture(GL_TEXTURE0);
	glGetIntegerv(GL_TEXTURE_BINDING_2D, &tex);
	glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
	glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
	glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);

	// One opaque white texel, used for groups without a usable image: multiplied by the vertex
	// colour in the shader, it leaves that colour unchanged.
	if (!s.white_tex) {
		const unsigned char white[4] = {255, 255, 255, 255};
		s.white_tex = s_texture(1, 1, white);
	}
	for (qvscene::Image &img : s.images) {
		// An image that was not decoded keeps gl at 0, and s_draw falls back to white for it.
		if (img.rgba && img.width > 0 && img.height > 0 && !img.gl) {
			img.gl = s_texture(img.width, img.height, img.rgba);
		}
	}
	glGenVertexArrays(1, &s.vao);
	glBindVertexArray(s.vao);
	glGenBuffers(1, &s.vbo);
	// The buffer must be bound before the attribute pointers are set, since each pointer records
	// the buffer bound at that moment in the vertex array.
	glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
	glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(s.vertices.size() * sizeof(qvscene::Vertex)), s.vertices.data(),
		GL_STATIC_DRAW);
	const GLsizei stride = (GLsizei)sizeof(qvscene::Vertex);
	const int sizes[4] = {3, 2, 2, 4};
	// Byte offsets of position, the two texture coordinate pairs and colour within Vertex; the
	// last one ends at 28 + 16 = 44, the asserted size of the struct. A change to Vertex must be
	// carried over here.
	const size_t offsets[4] = {0, 12, 20, 28};
	for (GLuint i = 0; i < 4; i++) {
		glEnableVertexAttribArray(i);
		glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride, (const void *)offsets[i]);
	}
	// The scene's vertex array is unbound first, so later attribute changes by the back-end cannot
	// land in it.
	glBindVertexArray((GLuint)vao);
	glBindBuffer(GL_ARRAY_BUFFER, (GLuint)arrayBuffer);
	glBindTexture(GL_TEXTURE_2D, (GLuint)tex);
	glActiveTexture((GLenum)activeUnit);
	glPixelStorei(GL_UNPACK_ALIGNMENT, unpack);
	s.gpu_ready = true;
}

// [SECTION] drawing

/* The once-only line of where the scene's vertices land under m, the scene's
 * own camera matrix when the draw was asked for. */
void s_probe(Scene &s, const float *m)
{
	if (s.logged_transform) {
		return;
	}
	s.logged_transform = true;
	float wmin = FLT_MAX, wmax = -FLT_MAX, x0 = FLT_MAX, x1 = -FLT_MAX, y0 = FLT_MAX, y1 = -FLT_MAX, z0 = FLT_MAX,
		  z1 = -FLT_MAX;
	unsigned inxy = 0, inxyz = 0, finite = 0, nonfinite = 0, positive = 0;
	for (const qvscene::Vertex &v : s.vertices) {
		float c[4];
		// m is column-major, so row r of the product takes elements r, 4 + r, 8 + r and 12 + r.
		for (int r = 0; r < 4; r++) {
			c[r] = m[r] * v.x + m[4 + r] * v.y + m[8 + r] * v.z + m[12 + r];
		}
		wmin = fminf(wmin, c[3]);
		wmax = fmaxf(wmax, c[3]);
		positive += c[3] > 0 ? 1 : 0;
		// No divide is possible at w = 0, so such a vertex counts as neither finite nor nonfinite,
		// though it is already in the w range.
		if (c[3] == 0) {
			continue;
		}
		const float x = c[0] / c[3], y = c[1] / c[3], z = c[2] / c[3];
		if (std::isfinite(x) && std::isfinite(y)) {
			finite++;
			x0 = fminf(x0, x);
			x1 = fmaxf(x1, x);
			y0 = fminf(y0, y);
			y1 = fmaxf(y1, y);
			z0 = fminf(z0, z);
			z1 = fmaxf(z1, z);
			// Tests the visible cube after the divide: clip (2,-1,3,4) becomes (0.5,-0.25,0.75)
			// and counts in both inxy and inxyz. Vertices behind the camera are not left out,
			// which is why positive w is counted separately.
			if (x >= -1 && x <= 1 && y >= -1 && y <= 1) {
				inxy++;
				inxyz += z >= -1 && z <= 1 ? 1 : 0;
			}
		} else {
			nonfinite++;
		}
	}
	sysLogPrintf(LOG_NOTE,
		"SCENARIO.RENDER.PROBE: scene='%s' vertices=%zu in_xy=%u in_xyz=%u finite_xy=%u nonfinite_xy=%u positive_w=%u "
		"w=[%.3f,%.3f] ndc_x=[%.3f,%.3f] ndc_y=[%.3f,%.3f] ndc_z=[%.3f,%.3f] vp0=[%.3f,%.3f,%.3f,%.3f] "
		"vp1=[%.3f,%.3f,%.3f,%.3f] vp2=[%.3f,%.3f,%.3f,%.3f] vp3=[%.3f,%.3f,%.3f,%.3f]",
		s.scenario_id.c_str(), s.vertices.size(), inxy, inxyz, finite, nonfinite, positive, (double)wmin, (double)wmax,
		(double)x0, (double)x1, (double)y0, (double)y1, (double)z0, (double)z1, (double)m[0], (double)m[1],
		(double)m[2], (double)m[3], (double)m[4], (double)m[5], (double)m[6], (double)m[7], (double)m[8],
		(double)m[9], (double)m[10], (double)m[11], (double)m[12], (double)m[13], (double)m[14], (double)m[15]);
}

/* Upload if needed; false (with its once-only line) when the scene cannot be drawn. */
bool s_ready(Scene &s)
{
	s_upload(s);
	if (!s.gpu_ready || !s.shader) {
		if (!s.logged_gpu_unavailable) {
			s.logged_gpu_unavailable = true;
			sysLogPrintf(LOG_WARNING, "SCENARIO.RENDER: GPU upload unavailable '%s' ready=%d shader=%u",
				s.scenario_id.c_str(), s.gpu_ready ? 1 : 0, s.shader);
		}
		return false;
	}
	return true;
}

/* Draws every group with vp; viewport null keeps the current viewport. */
void s_draw(Scene &s, const float *vp, const int *viewport)
{
	// Core and ES contexts have no such enable and would raise a GL error, so the switch is
	// touched only on older ones.
	const bool tex2dEnable = !s_coreOrEs();
	GLint program = 0, vao = 0, view[4] = {}, depthFunc = GL_LESS, activeUnit = GL_TEXTURE0, tex0 = 0, tex1 = 0;
	GLint depthMask = 1;
	glGetIntegerv(GL_CURRENT_PROGRAM, &program);
	glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
	glGetIntegerv(GL_VIEWPORT, view);
	glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
	glGetIntegerv(GL_DEPTH_WRITEMASK, &depthMask);
	const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
	const GLboolean cull = glIsEnabled(GL_CULL_FACE);
	const GLboolean blend = glIsEnabled(GL_BLEND);
	const GLboolean offset = glIsEnabled(GL_POLYGON_OFFSET_FILL);
	const GLboolean tex2d = tex2dEnable ? glIsEnabled(GL_TEXTURE_2D) : GL_FALSE;
	// The active unit is read before the switches below, which are needed because each unit has
	// its own texture binding.
	glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
	glActiveTexture(GL_TEXTURE1);
	glGetIntegerv(GL_TEXTURE_BINDING_2D, &tex1);
	glActiveTexture(GL_TEXTURE0);
	glGetIntegerv(GL_TEXTURE_BINDING_2D, &tex0);

	if (viewport) {
		glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
	}
	glEnable(GL_DEPTH_TEST);
	// Surfaces at equal depth pass, so among coplanar groups the later one in file order shows.
	glDepthFunc(GL_LEQUAL);
	glDepthMask(GL_TRUE);
	glDisable(GL_CULL_FACE);
	if (tex2dEnable) {
		glEnable(GL_TEXTURE_2D);
	}
	glDisable(GL_BLEND);
	// The display list's decals leave their depth offset on; the scene
	// drawn with it would take their place in front of the walls.
	glDisable(GL_POLYGON_OFFSET_FILL);
	glUseProgram(s.shader);
	const Uniforms &u = s_uniformsOf(s.shader);
	const GLint uVP = u.vp, uTex = u.tex, uTex2 = u.tex2, uHas2 = u.has2, uPri = u.primary, uSec = u.secondary;
	glUniformMatrix4fv(uVP, 1, GL_FALSE, vp);
	// Sampler uniforms take unit numbers, not texture names: the primary image sits on unit 0 and
	// the secondary on unit 1.
	glUniform1i(uTex, 0);
	glUniform1i(uTex2, 1);
	glBindVertexArray(s.vao);

	// Gives 0 for an index outside the table as well as for an image without a texture, so one
	// test at the caller covers both.
	auto imageTex = [&](int index) -> GLuint {
		return index >= 0 && (size_t)index < s.images.size() ? s.images[(size_t)index].gl : 0;
	};
	for (const qvscene::DrawGroup &g : s.groups) {
		// Defaults for a group whose material index is -1 or out of range: white, the first
		// coordinate set, repeating, no second texture.
		GLuint primary = s.white_tex, secondary = s.white_tex;
		int pri = 0, sec = 1, has2 = 0;
		int ws = GL_REPEAT, wt = GL_REPEAT, ws2 = GL_REPEAT, wt2 = GL_REPEAT;
		if (g.material >= 0 && (size_t)g.material < s.materials.size()) {
			const qvscene::Material &m = s.materials[(size_t)g.material];
			if (GLuint t = imageTex(m.image)) {
				primary = t;
			}
			pri = m.primary_texcoord != 0 ? 1 : 0;
			sec = m.secondary_texcoord != 0 ? 1 : 0;
			ws = m.wrap_s;
			wt = m.wrap_t;
			ws2 = m.secondary_wrap_s;
			wt2 = m.secondary_wrap_t;
			if (m.has_secondary) {
				if (GLuint t = imageTex(m.secondary_image)) {
					secondary = t;
					has2 = 1;
				}
			}
		}
		glUniform1i(uHas2, has2);
		glUniform1i(uPri, pri);
		glUniform1i(uSec, sec);
		// Wrap modes belong to the texture object and not to the unit, so they are set again for
		// each group: materials that share an image may wrap it differently.
		glActiveTexture(GL_TEXTURE1);
		glBindTexture(GL_TEXTURE_2D, secondary);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, ws2);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wt2);
		glActiveTexture(GL_TEXTURE0);
		glBindTexture(GL_TEXTURE_2D, primary);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, ws);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wt);
		glDrawArrays(GL_TRIANGLES, (GLint)g.first, (GLsizei)g.count);
	}
	glBindVertexArray(0);
	if (!s.logged_render) {
		s.logged_render = true;
		sysLogPrintf(LOG_NOTE, "SCENARIO.RENDER: rendered native source scene '%s' vertices=%zu groups=%zu textures=%zu",
			s.scenario_id.c_str(), s.vertices.size(), s.groups.size(), s.images.size());
	}

	// Each binding is restored with its own unit selected, and the back-end's active unit comes
	// last, as selecting it earlier would be undone here.
	glActiveTexture(GL_TEXTURE1);
	glBindTexture(GL_TEXTURE_2D, (GLuint)tex1);
	glActiveTexture(GL_TEXTURE0);
	glBindTexture(GL_TEXTURE_2D, (GLuint)tex0);
	glActiveTexture((GLenum)activeUnit);
	glBindVertexArray((GLuint)vao);
	glViewport(view[0], view[1], view[2], view[3]);
	depthTest ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
	cull ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
	blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
	offset ? glEnable(GL_POLYGON_OFFSET_FILL) : glDisable(GL_POLYGON_OFFSET_FILL);
	if (tex2dEnable) {
		tex2d ? glEnable(GL_TEXTURE_2D) : glDisable(GL_TEXTURE_2D);
	}
	glDepthFunc((GLenum)depthFunc);
	glDepthMask(depthMask ? GL_TRUE : GL_FALSE);
	glUseProgram((GLuint)program);
}

// Deletes the scene's GL objects and decoded pixels, and needs the GL context. The names in the
// vertex array, buffer, program and texture fields are not cleared, so the caller must replace the
// Scene afterwards. On an empty scene all names are 0 and nothing is deleted.
void s_release(Scene &s)
{
	if (glDeleteBuffers && s.vbo) glDeleteBuffers(1, &s.vbo);
	if (glDeleteVertexArrays && s.vao) glDeleteVertexArrays(1, &s.vao);
	if (glDeleteProgram && s.shader) glDeleteProgram(s.shader);
	if (s_uniforms.program == s.shader) {
		s_uniforms = Uniforms(); // a later program may be given the same name
	}
	if (glDeleteTextures && s.white_tex) glDeleteTextures(1, &s.white_tex);
	for (qvscene::Image &img : s.images) {
		if (glDeleteTextures && img.gl) {
			glDeleteTextures(1, &img.gl);
		}
	}
	qvscene::releaseImagePixels(s);
}

/* One scene draw of a frame, with what it needs from the main thread copied
 * when it is asked for: while the render thread runs, it draws in order with
 * the recorded frame, so the main thread never waits for the context. */
struct SceneDraw {
	float vp[16];
	float camera[16]; /* the scene's own camera matrix, for the probe line */
	// Set only when has_viewport is true.
	int viewport[4];
	bool has_viewport;
};

// Runs a queued draw where the GL context is available, so the first one also does the upload.
// Matrices come from the record, the geometry from g_scene.
void s_drawRecorded(void *user)
{
	const SceneDraw *d = (const SceneDraw *)user;
	Scene &s = g_scene;
	if (!s_ready(s)) {
		return;
	}
	s_probe(s, d->camera);
	s_draw(s, d->vp, d->has_viewport ? d->viewport : nullptr);
}

void s_freeDraw(void *user)
{
	delete (SceneDraw *)user;
}

/* The scene's GL objects and tables are only replaced after every recorded
 * draw has run (deactivation takes the context), so a draw may read them. */
void s_submit(const Scene &s, const float *vp, const int *viewport)
{
	// Passed along with s_freeDraw as its matching delete, so nothing here may use d after the
	// record call.
	SceneDraw *d = new SceneDraw;
	memcpy(d->vp, vp, sizeof(d->vp));
	// Kept apart from vp because scenarioSceneRendererRenderView can ask for a different view,
	// while the probe line always reports the scene's own camera.
	memcpy(d->camera, s.view_projection, sizeof(d->camera));
	d->has_viewport = viewport != nullptr;
	if (viewport) {
		memcpy(d->viewport, viewport, sizeof(d->viewport));
	}
	gfxGlRecordCall(s_drawRecorded, d, s_freeDraw);
}

} // namespace

extern "C" {

// Releases before resetting, because the reset drops the only record of the GL names and pixel
// pointers. The reset also clears the camera and the once-only log flags. Calling it with no scene
// active does no harm.
void scenarioSceneRendererDeactivate(void)
{
	gfxGlWithContext([] { s_release(g_scene); });
	g_scene = Scene();
}

// Loads the scene at scene_path and makes it current, returning 1 on success. A null or empty path
// just deactivates and returns 0. No GL upload happens here; that waits for the first draw.
int scenarioSceneRendererActivate(const char *scenario_id, const char *scene_path)
{
	if (!scene_path || !scene_path[0]) {
		scenarioSceneRendererDeactivate();
		return 0;
	}
	// Asking again for the scene already active keeps it, its uploaded objects and its camera; a
	// null id compares as the empty string it was stored as.
	if (g_scene.active && g_scene.source_path == scene_path && g_scene.scenario_id == (scenario_id ? scenario_id : "")) {
		return 1;
	}
	// The old scene goes before the new one is read, so the two are not held in memory together;
	// it also means a failed load leaves no scene active.
	scenarioSceneRendererDeactivate();
	Scene next;
	if (!qvscene::buildCpuScene(scenario_id, scene_path, next)) {
		sysLogPrintf(LOG_ERROR, "SCENARIO.RENDER: failed to build source scene renderer '%s' source=%s", s_id(scenario_id),
			scene_path);
		return 0;
	}
	next.active = true;
	// The new scene arrives without a camera, so scenarioSceneRendererRender draws nothing until a
	// camera frame is accepted.
	g_scene = std::move(next);
	sysLogPrintf(LOG_NOTE,
		"SCENARIO.RENDER: activated source scene '%s' source=%s vertices=%zu groups=%zu materials=%zu images=%zu "
		"alpha_textures=%zu alpha_materials=%zu secondary_materials=%zu uv=TEXCOORD_1 alpha=mask dualtex=extras",
		s_id(scenario_id), scene_path, g_scene.vertices.size(), g_scene.groups.size(), g_scene.materials.size(),
		g_scene.images.size(), g_scene.alpha_texture_count, g_scene.alpha_material_count,
		g_scene.secondary_material_count);
	return 1;
}

int scenarioSceneRendererIsActive(void)
{
	return g_scene.active ? 1 : 0;
}

// Stores the matrix for the following draws, or withdraws the camera when the values make no valid
// matrix.
void scenarioSceneRendererSetCameraFrame(const float *position, const float *look, const float *up, float fovy_degrees,
	float aspect, float znear, float zfar)
{
	float vp[16];
	Scene &s = g_scene;
	const float ll = s_len(look), ul = s_len(up);
	if (s_matrix(position, look, up, fovy_degrees, aspect, znear, zfar, vp)) {
		memcpy(s.view_projection, vp, sizeof(vp));
		s.has_camera = true;
		s.camera_ever_valid = true;
		// Cleared so that losing the camera later is logged again; the accepted and rejected lines
		// stay at one per scene.
		s.logged_missing_camera = false;
		s.logged_waiting_camera = false;
		if (!s.logged_camera_ready) {
			s.logged_camera_ready = true;
			sysLogPrintf(LOG_NOTE,
				"SCENARIO.RENDER: accepted camera frame '%s' look_len=%.6f up_len=%.6f fovy=%.3f aspect=%.3f z=[%.3f,%.3f]",
				s.scenario_id.c_str(), (double)ll, (double)ul, (double)fovy_degrees, (double)aspect, (double)znear,
				(double)zfar);
		}
		return;
	}
	// The old matrix stays in place but is no longer used by the normal render call or handed out,
	// so a bad frame hides the scene instead of drawing it from a stale view.
	s.has_camera = false;
	if (s.active && !s.logged_camera_invalid) {
		s.logged_camera_invalid = true;
		sysLogPrintf(LOG_WARNING,
			"SCENARIO.RENDER: rejected camera frame '%s' pos=%d look_len=%.6f up_len=%.6f fovy=%.3f aspect=%.3f "
			"z=[%.3f,%.3f]",
			s.scenario_id.c_str(), s_finite3(position) ? 1 : 0, (double)ll, (double)ul, (double)fovy_degrees,
			(double)aspect, (double)znear, (double)zfar);
	}
}

// Returns 0 and leaves out untouched when there is no active scene or no valid camera.
int scenarioSceneRendererGetViewProjection(float out[16])
{
	if (!g_scene.active || !g_scene.has_camera) {
		return 0;
	}
	// The size comes from the scene's array because out is only a pointer here, despite its
	// declared bounds.
	memcpy(out, g_scene.view_projection, sizeof(g_scene.view_projection));
	return 1;
}

int scenarioSceneRendererFillView(gfxsceneview *view)
{
	return view ? scenarioSceneRendererGetViewProjection(view->view_projection) : 0;
}

void scenarioSceneRendererRender(int width, int height)
{
	Scene &s = g_scene;
	if (!s.active || s.vertices.empty()) {
		return;
	}
	if (!s.has_camera) {
		// Tells a camera that was lost, which is a warning, from one that has not arrived yet,
		// which is normal just after activation.
		if (s.camera_ever_valid) {
			if (!s.logged_missing_camera) {
				s.logged_missing_camera = true;
				sysLogPrintf(LOG_WARNING, "SCENARIO.RENDER: skipping source scene '%s' without camera matrices",
					s.scenario_id.c_str());
			}
		} else if (!s.logged_waiting_camera) {
			s.logged_waiting_camera = true;
			sysLogPrintf(LOG_NOTE, "SCENARIO.RENDER: waiting for first camera frame '%s'", s.scenario_id.c_str());
		}
		return;
	}
	// The scene calls GL itself, after what the renderer recorded so far.
	const int viewport[4] = {0, 0, width, height};
	s_submit(s, s.view_projection, viewport);
}

// Draws with the caller's matrix and the viewport current when the draw runs. The scene's own
// camera is not required, unlike in scenarioSceneRendererRender.
void scenarioSceneRendererRenderView(const float *view_projection)
{
	Scene &s = g_scene;
	if (!view_projection || !s.active || s.vertices.empty()) {
		return;
	}
	s_submit(s, view_projection, nullptr);
}

} // extern "C"
