/*
 * The OpenGL rendering back-end (`gfx_opengl_api`): the only place the
 * renderer calls OpenGL. It owns every GL object of the renderer: the shader
 * programs, the textures the texture cache names, one streaming vertex
 * buffer and the framebuffers (gfx_opengl_fb.cpp).
 *
 * Contexts: OpenGL 2.1 and later, core profiles and OpenGL ES 3.0. At start
 * the entry points are resolved through our loader as the context allows
 * (desktop or ES, the version, the extensions), the capabilities are
 * adjusted (depth clamp, mirror-clamp-to-edge, framebuffer objects) and the
 * GLSL version of the program texts is chosen: "300 es" on ES, the context's
 * version as "NNN core" on core profiles, else "130".
 *
 * Programs are generated from the combiner's shader ids (gfx_cc.h), compiled
 * once (on first use, or ahead for the title's first frames) and kept by
 * id pair until clear_shaders. The vertex stream of a
 * program is the attribute list of gfx_cc_vertex_attributes, interleaved
 * floats. A failed compile or link ends the program with the log.
 *
 * Index:
 *   [SECTION] state
 *   [SECTION] start-up
 *   [SECTION] programs
 *   [SECTION] textures
 *   [SECTION] depth, blending and drawing
 *   [SECTION] frames, overlay and debug switches
 *   [SECTION] table
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framecapture.h"
#include "gfx_cc.h"
#include "gfx_opengl_internal.h"
#include "gfx_pc.h"
#include "gfx_sdl2_gl.h"
#include "system.h"

// [SECTION] state

struct ShaderProgram {
	GLuint opengl_program_id;
	uint8_t num_inputs;
	bool used_textures[2];
	uint8_t num_floats;
	GLint attrib_locations[GFX_MAX_ATTRIBS];
	uint8_t attrib_sizes[GFX_MAX_ATTRIBS];
	uint8_t num_attribs;
	GLint frame_count_location;
	GLint noise_scale_location;
	GLint three_point_filter_locations[2];
	/* The values this program's uniforms hold, so that loading it again sets
	 * only what changed (uniforms belong to the program, not the context). */
	uint32_t frame_count_set;
	float noise_scale_set;
	int8_t three_point_filter_set[2]; /* -1 until set */
	/* None of its uniforms is set yet: the first load sets them all. */
	bool uniforms_unset;
	/* Its vertex array object where the context has them: the attribute
	 * layout over the streaming buffer, set up once. */
	GLuint vao;
};

std::vector<Framebuffer> framebuffers;
int current_framebuffer;
float current_noise_scale = 1.0f;
bool current_depth_mask = true;
bool current_textures_linear_filter[2];
bool gl_framebuffer_objects;
bool gl_es;
int gl_max_samples = 1;

namespace {

std::map<std::pair<uint64_t, uint32_t>, ShaderProgram> shader_program_pool;
/* The program in use, whose three-point switches follow the units. */
ShaderProgram *current_program;
GLuint opengl_vbo;
/* The batch's triangles as vertex indices. */
GLuint opengl_ibo;
GLuint opengl_vao;
uint32_t frame_count;
FilteringMode current_filter_mode = FILTER_LINEAR;
int gl_glsl_version = 130;
char gl_glsl_version_str[16] = "130";
GLenum gl_mirror_clamp = GL_MIRROR_CLAMP_TO_EDGE;
bool gl_core_profile;
bool gl_depth_clamp;
int gl_major, gl_minor;
int gl_max_texture_size = 64;
bool s_started;
bool s_debugGl;
/* Programs compiled and linked so far, ahead or on first use. */
std::atomic<uint32_t> s_programsBuilt;

/* Set from the GUI on the main thread, read where the frame is drawn. */
std::atomic<int> s_DebugCullMode;
std::atomic<bool> s_DebugWireframe;

/* What the context is known to hold, so that a call that would set the same
 * again is left out. Everything is unknown at each frame's start and after
 * the overlay reset: the GUI and other drawing between frames leave their
 * own state. Tri-states are -1 while unknown; names and enums use kUnknown. */
const GLuint kUnknown = 0xffffffffu;
struct GlCache {
	int8_t depth_test, depth_mask, offset_fill, blend, cull, polygon_line;
	GLenum depth_func, cull_face, blend_src, blend_dst;
	float offset_factor, offset_units;
	bool offset_known;
	GLint viewport[4], scissor[4];
	bool viewport_known, scissor_known;
	GLenum active_unit;
	GLuint texture[2];
	GLuint program, vao;
};
GlCache s_gl;

void s_forgetState(void)
{
	s_gl.depth_test = s_gl.depth_mask = s_gl.offset_fill = s_gl.blend = s_gl.cull = s_gl.polygon_line = -1;
	s_gl.depth_func = s_gl.cull_face = s_gl.blend_src = s_gl.blend_dst = kUnknown;
	s_gl.offset_known = s_gl.viewport_known = s_gl.scissor_known = false;
	s_gl.active_unit = kUnknown;
	s_gl.texture[0] = s_gl.texture[1] = kUnknown;
	s_gl.program = s_gl.vao = kUnknown;
}

void s_enable(GLenum cap, bool on, int8_t *known)
{
	if (*known != (int8_t)on) {
		if (on) {
			glEnable(cap);
		} else {
			glDisable(cap);
		}
		*known = (int8_t)on;
	}
}

void s_depthFunc(GLenum func)
{
	if (s_gl.depth_func != func) {
		glDepthFunc(func);
		s_gl.depth_func = func;
	}
}

void s_depthMask(bool on)
{
	if (s_gl.depth_mask != (int8_t)on) {
		glDepthMask(on ? GL_TRUE : GL_FALSE);
		s_gl.depth_mask = (int8_t)on;
	}
}

void s_polygonOffset(float factor, float units)
{
	if (!s_gl.offset_known || s_gl.offset_factor != factor || s_gl.offset_units != units) {
		glPolygonOffset(factor, units);
		s_gl.offset_factor = factor;
		s_gl.offset_units = units;
		s_gl.offset_known = true;
	}
}

void s_blendFunc(GLenum src, GLenum dst)
{
	if (s_gl.blend_src != src || s_gl.blend_dst != dst) {
		glBlendFunc(src, dst);
		s_gl.blend_src = src;
		s_gl.blend_dst = dst;
	}
}

void s_activeUnit(int unit)
{
	const GLenum u = GL_TEXTURE0 + (GLenum)unit;
	if (s_gl.active_unit != u) {
		glActiveTexture(u);
		s_gl.active_unit = u;
	}
}

void s_useProgram(GLuint program)
{
	if (s_gl.program != program) {
		glUseProgram(program);
		s_gl.program = program;
	}
}

/* The vertex stream: one buffer each for vertices and indices, written
 * batch after batch and given fresh storage (orphaned) on a frame's first
 * draw and whenever a batch no longer fits, so no draw waits for an earlier
 * one. A batch starts on a whole vertex of its program and its indices are
 * rebased onto that vertex: the attribute pointers stay at offset 0 and each
 * batch is one upload of each kind and one draw. */
struct Stream {
	GLsizeiptr size, used;
	bool fresh; /* storage to be orphaned before the next write */
};
Stream s_vtxStream, s_idxStream;
std::vector<uint32_t> s_indices; /* the batch's indices, rebased */
const GLsizeiptr kStreamStart = (GLsizeiptr)1 << 20;

/* Writes into the stream in pieces: a threaded GL driver copies a small
 * upload into its command queue and returns, but waits for its own thread
 * to catch up before a large one. */
void s_upload(GLenum target, GLsizeiptr at, GLsizeiptr bytes, const void *data)
{
	const GLsizeiptr kPiece = 4096;
	const uint8_t *p = (const uint8_t *)data;
	for (GLsizeiptr done = 0; done < bytes; done += kPiece) {
		const GLsizeiptr n = bytes - done < kPiece ? bytes - done : kPiece;
		glBufferSubData(target, at + done, n, p + done);
	}
}

/* Room for `bytes` at a multiple of `align`; the offset to write at. */
GLsizeiptr s_streamReserve(GLenum target, Stream *st, GLsizeiptr bytes, GLsizeiptr align)
{
	GLsizeiptr at = (st->used + align - 1) / align * align;
	if (st->fresh || at + bytes > st->size) {
		while (st->size < bytes) {
			st->size = st->size ? st->size * 2 : kStreamStart;
		}
		glBufferData(target, st->size, nullptr, GL_STREAM_DRAW);
		st->fresh = false;
		at = 0;
	}
	st->used = at + bytes;
	return at;
}

std::set<std::string> s_extensions;

bool s_hasExtension(const char *name)
{
	return s_extensions.count(name) != 0;
}

const char *s_glString(GLenum name)
{
	const GLubyte *s = glGetString(name);
	return s ? (const char *)s : nullptr;
}

/* The entry point by its name, or with "ARB" or "EXT" appended. */
void *gl_load_proc(const char *name)
{
	void *proc = gfx_sdl_gl_get_proc_address(name);
	if (!proc) {
		char buf[256];
		snprintf(buf, sizeof(buf), "%sARB", name);
		proc = gfx_sdl_gl_get_proc_address(buf);
		if (!proc) {
			snprintf(buf, sizeof(buf), "%sEXT", name);
			proc = gfx_sdl_gl_get_proc_address(buf);
		}
	}
	if (!proc) {
		sysLogPrintf(LOG_ERROR, "GL: could not find function: %s", name);
	}
	return proc;
}

void s_readExtensions(void)
{
	s_extensions.clear();
	if (gl_major >= 3 && glGetStringi) {
		GLint n = 0;
		glGetIntegerv(GL_NUM_EXTENSIONS, &n);
		for (GLint i = 0; i < n; i++) {
			const GLubyte *e = glGetStringi(GL_EXTENSIONS, (GLuint)i);
			if (e) {
				s_extensions.insert((const char *)e);
			}
		}
		return;
	}
	const char *all = s_glString(GL_EXTENSIONS);
	while (all && *all) {
		const char *end = strchr(all, ' ');
		const size_t len = end ? (size_t)(end - all) : strlen(all);
		if (len) {
			s_extensions.insert(std::string(all, len));
		}
		all = end ? end + 1 : nullptr;
	}
}

/* "4.5 (Core Profile) Mesa", "OpenGL ES 3.2 Mesa": the first number pair. */
bool s_parseVersion(const char *text, int *major, int *minor)
{
	if (!text) {
		return false;
	}
	while (*text && (*text < '0' || *text > '9')) {
		text++;
	}
	return sscanf(text, "%d.%d", major, minor) == 2;
}

void APIENTRY s_debugCallback(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length,
	const GLchar *message, const void *user)
{
	(void)source;
	(void)type;
	(void)severity;
	(void)length;
	(void)user;
	sysLogPrintf(LOG_WARNING, "GL: (%05x) %s", id, message ? message : "");
}

void s_enableDebugOutput(void)
{
	if (!glDebugMessageControl || !glDebugMessageCallback) {
		return;
	}
	glEnable(GL_DEBUG_OUTPUT);
	glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_TRUE);
	// Buffer placement and usage notes of the driver, one per upload.
	const GLuint quiet[2] = {0x20061, 0x20071};
	glDebugMessageControl(GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_OTHER, GL_DONT_CARE, 2, quiet, GL_FALSE);
	glDebugMessageCallback(s_debugCallback, nullptr);
}

} // namespace

// [SECTION] start-up

static void gfx_opengl_init(void)
{
	// 1. and 2. The context's kind decides which entry points exist.
	const int profile = gfx_sdl_gl_context_profile();
	gl_core_profile = profile == GFX_GL_PROFILE_CORE;
	gl_es = profile == GFX_GL_PROFILE_ES;
	gfx_gl_unload();
	gfx_gl_load_group(GFX_GL_BASE, gl_load_proc);
	if (!glGetString || !glEnable || !glGetIntegerv) {
		sysFatalError("Could not load OpenGL.\nReported SDL error: %s", gfx_sdl_last_error());
	}
	const char *version = s_glString(GL_VERSION);
	gl_major = gl_minor = 0;
	s_parseVersion(version, &gl_major, &gl_minor);
	gfx_gl_set_context_version(gl_major, gl_minor);
	if (gl_major >= 3) {
		gfx_gl_load_group(GFX_GL_VERSION3, gl_load_proc);
	}
	gfx_gl_load_group(gl_es ? GFX_GL_ES : GFX_GL_DESKTOP, gl_load_proc);
	s_readExtensions();

	// 3. Capabilities.
	gl_depth_clamp = s_hasExtension("GL_ARB_depth_clamp") || s_hasExtension("GL_EXT_depth_clamp")
		|| s_hasExtension("GL_NV_depth_clamp") || (!gl_es && (gl_major > 3 || (gl_major == 3 && gl_minor >= 2)));
	const bool mirror_clamp_ext = s_hasExtension("GL_ARB_texture_mirror_clamp_to_edge")
		|| s_hasExtension("GL_EXT_texture_mirror_clamp") || s_hasExtension("GL_EXT_texture_mirror_clamp_to_edge");
	const bool arb_fbo = s_hasExtension("GL_ARB_framebuffer_object");
	const bool ext_fbo = s_hasExtension("GL_EXT_framebuffer_object") && s_hasExtension("GL_EXT_framebuffer_blit")
		&& s_hasExtension("GL_EXT_framebuffer_multisample");
	// The loader falls back to the EXT names by itself.
	if (gl_major >= 3 || arb_fbo || ext_fbo) {
		gfx_gl_load_group(GFX_GL_FRAMEBUFFER, gl_load_proc);
	}
	gl_framebuffer_objects = (gl_major >= 3 || arb_fbo || ext_fbo) && glGenFramebuffers && glBindFramebuffer
		&& glFramebufferTexture2D && glGenRenderbuffers && glRenderbufferStorage;

	// 4.
	s_debugGl = sysArgCheck("--debug-gl");
	if (s_debugGl) {
		const bool khr_debug =
			s_hasExtension("GL_KHR_debug") || (gl_es ? (gl_major > 3 || (gl_major == 3 && gl_minor >= 2))
													 : (gl_major > 4 || (gl_major == 4 && gl_minor >= 3)));
		if (khr_debug) {
			gfx_gl_load_group(GFX_GL_DEBUG, gl_load_proc);
			s_enableDebugOutput();
		}
		const char *glsl = s_glString(GL_SHADING_LANGUAGE_VERSION);
		const char *vendor = s_glString(GL_VENDOR);
		const char *renderer = s_glString(GL_RENDERER);
		sysLogPrintf(LOG_NOTE, "GL: version: %s", version ? version : "unknown");
		sysLogPrintf(LOG_NOTE, "GL: vendor: %s", vendor ? vendor : "unknown");
		sysLogPrintf(LOG_NOTE, "GL: renderer: %s", renderer ? renderer : "unknown");
		sysLogPrintf(LOG_NOTE, "GL: GLSL version: %s", glsl ? glsl : "unknown");
		sysLogPrintf(LOG_NOTE, "GL: ARB_framebuffer_object: %s", gl_framebuffer_objects ? "yes" : "no");
		sysLogPrintf(LOG_NOTE, "GL: ARB_depth_clamp: %s", gl_depth_clamp ? "yes" : "no");
		sysLogPrintf(LOG_NOTE, "GL: ARB_texture_mirror_clamp_to_edge: %s", mirror_clamp_ext ? "yes" : "no");
	}

	// 5.
	if (gl_major < 2 || (gl_major == 2 && gl_minor < 1)) {
		sysFatalError("Could not load OpenGL 2.1.\nReported version: %d.%d (%s)", gl_major, gl_minor,
			version ? version : "unknown");
	}

	// 6.
	bool shaders = gl_major >= 3;
	if (!shaders) {
		int glsl_major = 0, glsl_minor = 0;
		const char *glsl = s_glString(GL_SHADING_LANGUAGE_VERSION);
		if (glsl && sscanf(glsl, "%d.%d", &glsl_major, &glsl_minor) == 2) {
			shaders = glsl_major * 100 + glsl_minor > 120;
		} else {
			shaders = s_hasExtension("GL_EXT_gpu_shader4");
		}
	}
	if (!shaders) {
		sysLogPrintf(LOG_WARNING, "GL: GLSL 1.30 may be unsupported");
	}

	// 7.
	if (!gfx_framebuffers_enabled) {
		sysLogPrintf(LOG_WARNING, "GL: framebuffer effects disabled by user");
	} else if (!gl_framebuffer_objects || !glBlitFramebuffer || !glRenderbufferStorageMultisample) {
		sysLogPrintf(LOG_WARNING, "GL: GL_ARB_framebuffer_object unsupported, framebuffer effects disabled");
		gfx_framebuffers_enabled = false;
	}
	gl_max_samples = 1;
	if (gfx_framebuffers_enabled) {
		glGetIntegerv(GL_MAX_SAMPLES, &gl_max_samples);
		if (gl_max_samples < 1) {
			gl_max_samples = 1;
		}
	}

	// 8.
	gl_mirror_clamp = GL_MIRROR_CLAMP_TO_EDGE;
	if ((gl_major < 4 || gl_minor <= 3) && !mirror_clamp_ext) {
		gl_mirror_clamp = GL_MIRRORED_REPEAT;
	}

	// 9. A core context below 3.2 has no "NNN core" language: 3.0 speaks 130, 3.1 speaks 140.
	if (gl_es) {
		gl_glsl_version = 300;
		snprintf(gl_glsl_version_str, sizeof(gl_glsl_version_str), "%d es", gl_glsl_version);
	} else if (gl_core_profile && (gl_major > 3 || (gl_major == 3 && gl_minor >= 2))) {
		gl_glsl_version = (gl_major == 3 && gl_minor == 2) ? 150 : gl_major * 100 + gl_minor * 10;
		snprintf(gl_glsl_version_str, sizeof(gl_glsl_version_str), "%d core", gl_glsl_version);
	} else if (gl_core_profile && gl_major == 3 && gl_minor == 1) {
		gl_glsl_version = 140;
		snprintf(gl_glsl_version_str, sizeof(gl_glsl_version_str), "140");
	} else {
		gl_glsl_version = 130;
		snprintf(gl_glsl_version_str, sizeof(gl_glsl_version_str), "130");
	}
	sysLogPrintf(LOG_NOTE, "GL: using GLSL version %s", gl_glsl_version_str);

	// 10.
	if (!glBufferSubData) {
		qvgl_glBufferSubData = (PFNGLBUFFERSUBDATAPROC)gl_load_proc("glBufferSubData");
	}
	glGenBuffers(1, &opengl_vbo);
	glBindBuffer(GL_ARRAY_BUFFER, opengl_vbo);
	glGenBuffers(1, &opengl_ibo);
	s_vtxStream = Stream{0, 0, true};
	s_idxStream = Stream{0, 0, true};
	if (gl_core_profile || gl_es) {
		sysLogPrintf(LOG_WARNING, "GL: using core profile or ES, watch out for errors");
		if (glGenVertexArrays && glBindVertexArray) {
			glGenVertexArrays(1, &opengl_vao);
			glBindVertexArray(opengl_vao);
		}
	}

	// 11.
	if (gl_depth_clamp) {
		glEnable(GL_DEPTH_CLAMP);
	}
	glDepthFunc(GL_LEQUAL);
	glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
	glGetIntegerv(GL_MAX_TEXTURE_SIZE, &gl_max_texture_size);

	// 12.
	framebuffers.clear();
	framebuffers.push_back(Framebuffer{});
	current_framebuffer = 0;
	current_depth_mask = true;
	s_forgetState();
	s_started = true;
}

// [SECTION] programs

static void gfx_opengl_unload_shader(struct ShaderProgram *old_prg)
{
	// A program with its own vertex array takes its arrays with it.
	if (!old_prg || old_prg->vao) {
		return;
	}
	for (int i = 0; i < old_prg->num_attribs; i++) {
		if (old_prg->attrib_locations[i] >= 0) {
			glDisableVertexAttribArray((GLuint)old_prg->attrib_locations[i]);
		}
	}
}

/* Points the program's attributes at the streaming buffer (offset 0: each
 * batch's indices are rebased onto where its vertices start). */
static void s_pointAttributes(const struct ShaderProgram *prg)
{
	glBindBuffer(GL_ARRAY_BUFFER, opengl_vbo);
	size_t offset = 0;
	for (int i = 0; i < prg->num_attribs; i++) {
		if (prg->attrib_locations[i] >= 0) {
			const GLuint loc = (GLuint)prg->attrib_locations[i];
			glEnableVertexAttribArray(loc);
			glVertexAttribPointer(loc, prg->attrib_sizes[i], GL_FLOAT, GL_FALSE,
				(GLsizei)(prg->num_floats * sizeof(float)), (const void *)(offset * sizeof(float)));
		}
		offset += prg->attrib_sizes[i];
	}
}

/* Makes the program and its vertex layout current; what is already current
 * is left as it is. */
static void s_bindProgram(struct ShaderProgram *prg)
{
	s_useProgram(prg->opengl_program_id);
	if (prg->vao) {
		if (s_gl.vao != prg->vao) {
			glBindVertexArray(prg->vao);
			s_gl.vao = prg->vao;
		}
	} else if (current_program != prg) {
		s_pointAttributes(prg);
	}
	current_program = prg;
}

static void gfx_opengl_load_shader(struct ShaderProgram *new_prg)
{
	if (!new_prg->vao) {
		// Arrays of the previous program were disabled by its unload.
		current_program = nullptr;
	}
	s_bindProgram(new_prg);
	const bool unset = new_prg->uniforms_unset;
	new_prg->uniforms_unset = false;
	if (new_prg->frame_count_location >= 0 && (unset || new_prg->frame_count_set != frame_count)) {
		glUniform1i(new_prg->frame_count_location, (GLint)frame_count);
		new_prg->frame_count_set = frame_count;
	}
	if (new_prg->noise_scale_location >= 0 && (unset || !(new_prg->noise_scale_set == current_noise_scale))) {
		glUniform1f(new_prg->noise_scale_location, current_noise_scale);
		new_prg->noise_scale_set = current_noise_scale;
	}
	for (int i = 0; i < 2; i++) {
		const int8_t linear = current_textures_linear_filter[i] ? 1 : 0;
		if (new_prg->three_point_filter_locations[i] >= 0 && (unset || new_prg->three_point_filter_set[i] != linear)) {
			glUniform1i(new_prg->three_point_filter_locations[i], linear);
			new_prg->three_point_filter_set[i] = linear;
		}
	}
}

namespace {

GLuint s_compile(GLenum kind, const char *text, size_t len, uint64_t id0, uint32_t id1)
{
	const bool vertex = kind == GL_VERTEX_SHADER;
	if (len == 0) {
		sysFatalError("%s shader compilation failed:\nthe program text does not fit its buffer",
			vertex ? "Vertex" : "Fragment");
	}
	const GLuint shader = glCreateShader(kind);
	const GLchar *sources[1] = {text};
	const GLint lengths[1] = {(GLint)len};
	glShaderSource(shader, 1, sources, lengths);
	glCompileShader(shader);
	GLint ok = GL_FALSE;
	glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
	if (!ok) {
		char log[1024];
		GLsizei log_len = 0;
		glGetShaderInfoLog(shader, sizeof(log), &log_len, log);
		log[log_len > 0 && log_len < (GLsizei)sizeof(log) ? log_len : (GLsizei)sizeof(log) - 1] = '\0';
		if (vertex) {
			sysLogPrintf(LOG_ERROR, "Failed to compile this vertex shader (ID %llx, %x):\n%s", (unsigned long long)id0,
				id1, text);
			sysFatalError("Vertex shader compilation failed:\n%s", log);
		}
		sysLogPrintf(LOG_ERROR, "Failed to compile this fragment shader (ID %llx, %x):\n%s", (unsigned long long)id0,
			id1, text);
		sysFatalError("Fragment shader compilation failed:\n%s", log);
	}
	return shader;
}

} // namespace

/* Compiles and links the program of the id pair into the pool. It is left
 * in use (as the record says) with its vertex array bound, but not loaded. */
static struct ShaderProgram *s_buildProgram(uint64_t shader_id0, uint32_t shader_id1)
{
	CCFeatures cc;
	gfx_cc_get_features(shader_id0, shader_id1, &cc);
	const GfxShaderTarget target = {gl_glsl_version, gl_glsl_version_str, gl_es,
		current_filter_mode == FILTER_THREE_POINT, gl_depth_clamp};
	static char vs_buf[GFX_VERTEX_SHADER_MAX];
	static char fs_buf[GFX_FRAGMENT_SHADER_MAX];
	const size_t vs_len = gfx_cc_vertex_shader(vs_buf, sizeof(vs_buf), &cc, &target);
	const size_t fs_len = gfx_cc_fragment_shader(fs_buf, sizeof(fs_buf), &cc, &target);

	const GLuint vs = s_compile(GL_VERTEX_SHADER, vs_buf, vs_len, shader_id0, shader_id1);
	const GLuint fs = s_compile(GL_FRAGMENT_SHADER, fs_buf, fs_len, shader_id0, shader_id1);
	const GLuint program = glCreateProgram();
	glAttachShader(program, vs);
	glAttachShader(program, fs);
	glLinkProgram(program);
	GLint linked = GL_FALSE;
	glGetProgramiv(program, GL_LINK_STATUS, &linked);
	if (!linked) {
		// As fatal as a failed compile: drawing with it would show nothing.
		char log[1024];
		GLsizei log_len = 0;
		glGetProgramInfoLog(program, sizeof(log), &log_len, log);
		log[log_len > 0 && log_len < (GLsizei)sizeof(log) ? log_len : (GLsizei)sizeof(log) - 1] = '\0';
		sysLogPrintf(LOG_ERROR, "Failed to link this shader program (ID %llx, %x):\n%s\n%s",
			(unsigned long long)shader_id0, shader_id1, vs_buf, fs_buf);
		sysFatalError("Shader program link failed:\n%s", log);
	}
	glDetachShader(program, vs);
	glDetachShader(program, fs);
	glDeleteShader(vs);
	glDeleteShader(fs);

	ShaderProgram &prg = shader_program_pool[{shader_id0, shader_id1}];
	memset(&prg, 0, sizeof(prg));
	prg.opengl_program_id = program;
	GfxShaderAttrib attribs[GFX_MAX_ATTRIBS];
	const int n = gfx_cc_vertex_attributes(&cc, attribs);
	int floats = 0;
	for (int i = 0; i < n; i++) {
		prg.attrib_locations[i] = glGetAttribLocation(program, attribs[i].name);
		prg.attrib_sizes[i] = attribs[i].size;
		floats += attribs[i].size;
	}
	prg.num_attribs = (uint8_t)n;
	prg.num_floats = (uint8_t)floats;
	prg.num_inputs = (uint8_t)cc.num_inputs;
	prg.used_textures[0] = cc.used_textures[0];
	prg.used_textures[1] = cc.used_textures[1];

	s_useProgram(program);
	if (cc.used_textures[0]) {
		glUniform1i(glGetUniformLocation(program, "uTex0"), 0);
	}
	if (cc.used_textures[1]) {
		glUniform1i(glGetUniformLocation(program, "uTex1"), 1);
	}
	prg.frame_count_location = glGetUniformLocation(program, "frame_count");
	prg.noise_scale_location = glGetUniformLocation(program, "noise_scale");
	prg.three_point_filter_locations[0] = glGetUniformLocation(program, "three_point_filter0");
	prg.three_point_filter_locations[1] = glGetUniformLocation(program, "three_point_filter1");
	prg.uniforms_unset = true;
	prg.noise_scale_set = __builtin_nanf("");
	prg.three_point_filter_set[0] = prg.three_point_filter_set[1] = -1;
	if (opengl_vao && glGenVertexArrays && glBindVertexArray) {
		glGenVertexArrays(1, &prg.vao);
		glBindVertexArray(prg.vao);
		s_gl.vao = prg.vao;
		s_pointAttributes(&prg);
		glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, opengl_ibo);
	}
	s_programsBuilt.fetch_add(1, std::memory_order_relaxed);
	return &prg;
}

static struct ShaderProgram *gfx_opengl_create_and_load_new_shader(uint64_t shader_id0, uint32_t shader_id1)
{
	// One made ahead is taken as it is: its text came from the same ids and mode.
	auto it = shader_program_pool.find({shader_id0, shader_id1});
	ShaderProgram *prg = it != shader_program_pool.end() ? &it->second : nullptr;
	if (!prg) {
		sysLogPrintf(LOG_VERBOSE, "R3D: program %llx, %x made on first use", (unsigned long long)shader_id0,
			shader_id1);
		prg = s_buildProgram(shader_id0, shader_id1);
	}
	gfx_opengl_load_shader(prg);
	return prg;
}

bool gfx_opengl_prepare_program(uint64_t shader_id0, uint32_t shader_id1)
{
	if (!s_started || shader_program_pool.count({shader_id0, shader_id1})) {
		return false;
	}
	const GLuint program = s_gl.program, vao = s_gl.vao;
	const ShaderProgram *prg = s_buildProgram(shader_id0, shader_id1);
	sysLogPrintf(LOG_VERBOSE, "R3D: program %llx, %x made ahead", (unsigned long long)shader_id0, shader_id1);
	// Whatever draws next finds the program and vertex array it left.
	if (program != kUnknown) {
		s_useProgram(program);
	}
	if (prg->vao && vao != kUnknown) {
		glBindVertexArray(vao);
		s_gl.vao = vao;
	}
	return true;
}

std::vector<GfxProgramId> gfx_opengl_program_ids(void)
{
	std::vector<GfxProgramId> ids;
	for (const auto &entry : shader_program_pool) {
		ids.push_back({entry.first.first, entry.first.second});
	}
	return ids;
}

uint32_t gfx_opengl_programs_built(void)
{
	return s_programsBuilt.load(std::memory_order_relaxed);
}

namespace {

/* What the title's first frames draw with (the combiner's id pairs, clamp
 * bits included), in the order they first appear, then what the first
 * stage's first frames add. Compiling them on first use held up the first
 * game frame by tens of milliseconds. */
const GfxProgramId kFirstFramePrograms[] = {
	{0x10001000ull, 0x0},
	{0x10001000ull, 0x1},
	{0x1081000ull, 0x301},
	{0x1080108ull, 0x301},
	{0x10000108ull, 0x1},
};

} // namespace

const GfxProgramId *gfx_opengl_first_frame_programs(size_t *count)
{
	*count = sizeof(kFirstFramePrograms) / sizeof(kFirstFramePrograms[0]);
	return kFirstFramePrograms;
}

void gfx_opengl_prepare_programs(const GfxProgramId *ids, size_t count)
{
	if (gfx_opengl_thread_running()) {
		gfx_opengl_thread_prepare(ids, count);
		return;
	}
	for (size_t i = 0; i < count; i++) {
		gfx_opengl_prepare_program(ids[i].id0, ids[i].id1);
	}
}

static struct ShaderProgram *gfx_opengl_lookup_shader(uint64_t shader_id0, uint32_t shader_id1)
{
	auto it = shader_program_pool.find({shader_id0, shader_id1});
	return it == shader_program_pool.end() ? nullptr : &it->second;
}

static void gfx_opengl_shader_get_info(struct ShaderProgram *prg, uint8_t *num_inputs, bool used_textures[2])
{
	*num_inputs = prg->num_inputs;
	used_textures[0] = prg->used_textures[0];
	used_textures[1] = prg->used_textures[1];
}

static void gfx_opengl_clear_shaders(void)
{
	glUseProgram(0);
	s_gl.program = 0;
	current_program = nullptr;
	for (auto &entry : shader_program_pool) {
		glDeleteProgram(entry.second.opengl_program_id);
		if (entry.second.vao) {
			glDeleteVertexArrays(1, &entry.second.vao);
		}
	}
	// A deleted vertex array that was bound leaves none bound.
	if (opengl_vao) {
		glBindVertexArray(opengl_vao);
		s_gl.vao = opengl_vao;
	}
	shader_program_pool.clear();
}

// [SECTION] textures

static uint32_t gfx_opengl_new_texture(void)
{
	GLuint name = 0;
	glGenTextures(1, &name);
	return name;
}

/* Remembers whether the unit's texture is to be filtered. The program in use
 * hears of it at once: a texture's filter is often set after its program
 * was loaded, and three-point filtering happens in the program. */
void gfx_opengl_remember_linear(int unit, bool linear)
{
	current_textures_linear_filter[unit & 1] = linear;
	ShaderProgram *prg = current_program;
	const int8_t value = linear ? 1 : 0;
	if (prg && prg->three_point_filter_locations[unit & 1] >= 0 && prg->three_point_filter_set[unit & 1] != value) {
		// A uniform is set on the program in use, which others may have changed.
		s_useProgram(prg->opengl_program_id);
		glUniform1i(prg->three_point_filter_locations[unit & 1], value);
		prg->three_point_filter_set[unit & 1] = value;
	}
}

void gfx_opengl_bind_texture(int unit, uint32_t texture_id)
{
	s_activeUnit(unit);
	if (unit < 0 || unit > 1) {
		glBindTexture(GL_TEXTURE_2D, texture_id);
	} else if (s_gl.texture[unit] != texture_id) {
		glBindTexture(GL_TEXTURE_2D, texture_id);
		s_gl.texture[unit] = texture_id;
	}
}

bool gfx_opengl_bound_texture(GLuint *name)
{
	if (s_gl.active_unit != GL_TEXTURE0 && s_gl.active_unit != GL_TEXTURE1) {
		return false;
	}
	*name = s_gl.texture[s_gl.active_unit - GL_TEXTURE0];
	return *name != kUnknown;
}

static void gfx_opengl_select_texture(int unit, uint32_t texture_id, bool linear)
{
	gfx_opengl_bind_texture(unit, texture_id);
	gfx_opengl_remember_linear(unit, linear);
}

static void gfx_opengl_upload_texture(const uint8_t *rgba32_buf, uint32_t width, uint32_t height)
{
	glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, (GLsizei)width, (GLsizei)height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
		rgba32_buf);
}

namespace {

GLint s_wrapMode(uint32_t cm)
{
	switch (cm) {
	case 1:
		return GL_MIRRORED_REPEAT;
	case 2:
		return GL_CLAMP_TO_EDGE;
	case 3:
		return (GLint)gl_mirror_clamp;
	default:
		return GL_REPEAT;
	}
}

} // namespace

static void gfx_opengl_set_sampler_parameters(int unit, bool linear_filter, uint32_t cms, uint32_t cmt)
{
	// Three-point filtering samples the nearest texels and filters in the shader.
	const GLint filter = (linear_filter && current_filter_mode == FILTER_LINEAR) ? GL_LINEAR : GL_NEAREST;
	s_activeUnit(unit);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, s_wrapMode(cms));
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, s_wrapMode(cmt));
	gfx_opengl_remember_linear(unit, linear_filter);
}

static void gfx_opengl_delete_texture(uint32_t texture_id)
{
	const GLuint name = texture_id;
	glDeleteTextures(1, &name);
	// The units it was bound to fall back to no texture; a later name may be the same.
	for (GLuint &bound : s_gl.texture) {
		if (bound == name) {
			bound = kUnknown;
		}
	}
}

static void gfx_opengl_set_texture_filter(FilteringMode mode)
{
	if (mode != current_filter_mode) {
		current_filter_mode = mode;
		// The program texts depend on the mode.
		gfx_opengl_clear_shaders();
	}
}

static FilteringMode gfx_opengl_get_texture_filter(void)
{
	return current_filter_mode;
}

static int gfx_opengl_get_max_texture_size(void)
{
	return gl_max_texture_size;
}

// [SECTION] depth, blending and drawing

static void gfx_opengl_set_depth_mode(bool test, bool update, bool compare, bool primitive, uint16_t depth_mode)
{
	if (!test) {
		s_enable(GL_DEPTH_TEST, false, &s_gl.depth_test);
		return;
	}
	s_enable(GL_DEPTH_TEST, true, &s_gl.depth_test);
	s_depthMask(update);
	current_depth_mask = update;
	if (!compare) {
		s_depthFunc(GL_ALWAYS);
		s_enable(GL_POLYGON_OFFSET_FILL, false, &s_gl.offset_fill);
		s_polygonOffset(0.0f, 0.0f);
		return;
	}
	switch (depth_mode) {
	case 0x400: // interpenetrating
		s_depthFunc(GL_LEQUAL);
		s_enable(GL_POLYGON_OFFSET_FILL, false, &s_gl.offset_fill);
		break;
	case 0xc00: // decal: drawn over the surface it lies on
		s_depthFunc(GL_LEQUAL);
		s_enable(GL_POLYGON_OFFSET_FILL, true, &s_gl.offset_fill);
		s_polygonOffset(-2.0f, -2.0f);
		break;
	default: // opaque and translucent
		s_depthFunc(primitive ? GL_LEQUAL : GL_LESS);
		s_enable(GL_POLYGON_OFFSET_FILL, false, &s_gl.offset_fill);
		break;
	}
}

static void gfx_opengl_set_depth_range(float znear, float zfar)
{
	if (glDepthRange) {
		glDepthRange(znear, zfar);
	} else if (glDepthRangef) {
		glDepthRangef(znear, zfar);
	}
}

static bool s_sameRect(GLint *known, bool *valid, int x, int y, int width, int height)
{
	if (*valid && known[0] == x && known[1] == y && known[2] == width && known[3] == height) {
		return true;
	}
	known[0] = x;
	known[1] = y;
	known[2] = width;
	known[3] = height;
	*valid = true;
	return false;
}

static void gfx_opengl_set_viewport(int x, int y, int width, int height)
{
	if (!s_sameRect(s_gl.viewport, &s_gl.viewport_known, x, y, width, height)) {
		glViewport(x, y, width, height);
	}
}

static void gfx_opengl_set_scissor(int x, int y, int width, int height)
{
	if (!s_sameRect(s_gl.scissor, &s_gl.scissor_known, x, y, width, height)) {
		glScissor(x, y, width, height);
	}
}

static void gfx_opengl_set_use_alpha(bool use_alpha, bool modulate, bool additive)
{
	s_enable(GL_BLEND, use_alpha, &s_gl.blend);
	if (additive) {
		s_blendFunc(GL_SRC_ALPHA, GL_ONE);
	} else if (modulate) {
		s_blendFunc(GL_DST_COLOR, GL_ZERO);
	} else {
		s_blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
	}
}

static void gfx_opengl_draw_triangles(float buf_vbo[], size_t buf_vbo_len, size_t buf_vbo_num_verts,
	const uint16_t buf_idx[], size_t buf_vbo_num_tris)
{
	// The debug views apply to the window only, never to render targets.
	const bool window = current_framebuffer == 0;
	const int cull = window ? s_DebugCullMode.load() : 0;
	s_enable(GL_CULL_FACE, cull != 0, &s_gl.cull);
	if (cull != 0) {
		const GLenum face = cull == 1 ? GL_BACK : GL_FRONT;
		if (s_gl.cull_face != face) {
			glCullFace(face);
			s_gl.cull_face = face;
		}
	}
	const bool line = window && s_DebugWireframe.load();
	if (glPolygonMode && s_gl.polygon_line != (int8_t)line) {
		glPolygonMode(GL_FRONT_AND_BACK, line ? GL_LINE : GL_FILL);
		s_gl.polygon_line = (int8_t)line;
	}

	// The batch was laid out for the program in use; make sure it is the
	// one the context draws with, whatever ran since it was loaded.
	GLsizeiptr stride = 0;
	if (current_program) {
		s_bindProgram(current_program);
		stride = (GLsizeiptr)current_program->num_floats * (GLsizeiptr)sizeof(float);
	}
	if (stride <= 0 && buf_vbo_num_verts > 0) {
		stride = (GLsizeiptr)(buf_vbo_len / buf_vbo_num_verts * sizeof(float));
	}
	if (stride <= 0) {
		stride = (GLsizeiptr)sizeof(float);
	}
	const GLsizeiptr vtx_bytes = (GLsizeiptr)(buf_vbo_len * sizeof(float));
	const size_t count = 3 * buf_vbo_num_tris;
	const GLsizeiptr idx_bytes = (GLsizeiptr)(count * sizeof(uint32_t));

	glBindBuffer(GL_ARRAY_BUFFER, opengl_vbo);
	const GLsizeiptr vtx_at = s_streamReserve(GL_ARRAY_BUFFER, &s_vtxStream, vtx_bytes, stride);
	s_upload(GL_ARRAY_BUFFER, vtx_at, vtx_bytes, buf_vbo);
	const uint32_t base = (uint32_t)(vtx_at / stride);
	if (s_indices.size() < count) {
		s_indices.resize(count);
	}
	for (size_t i = 0; i < count; i++) {
		s_indices[i] = base + buf_idx[i];
	}
	// Bound at each draw: the binding belongs to whichever vertex array is current.
	glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, opengl_ibo);
	const GLsizeiptr idx_at = s_streamReserve(GL_ELEMENT_ARRAY_BUFFER, &s_idxStream, idx_bytes, sizeof(uint32_t));
	s_upload(GL_ELEMENT_ARRAY_BUFFER, idx_at, idx_bytes, s_indices.data());
	glDrawElements(GL_TRIANGLES, (GLsizei)count, GL_UNSIGNED_INT, (const void *)(uintptr_t)idx_at);
}

static GfxClipParameters gfx_opengl_get_clip_parameters(void)
{
	GfxClipParameters p = {false, false};
	if (current_framebuffer >= 0 && (size_t)current_framebuffer < framebuffers.size()) {
		p.invert_y = framebuffers[current_framebuffer].invert_y;
	}
	return p;
}

// [SECTION] frames, overlay and debug switches

static const char *gfx_opengl_get_name(void)
{
	return "OpenGL";
}

static void gfx_opengl_on_resize(void)
{
}

static void gfx_opengl_start_frame(void)
{
	frame_count++;
	// Others drew between frames; the stream starts on fresh storage.
	s_forgetState();
	s_vtxStream.fresh = true;
	s_idxStream.fresh = true;
}

static void gfx_opengl_end_frame(void)
{
	glFlush();
}

static void gfx_opengl_finish_render(void)
{
}

void gfx_opengl_reset_for_overlay(uint32_t width, uint32_t height)
{
	if (!s_started) {
		return;
	}
	if (gfxGlRecording()) {
		gfx_opengl_thread_record_overlay_reset(width, height);
		return;
	}
	gfx_opengl_reset_for_overlay_now(width, height);
}

void gfx_opengl_reset_for_overlay_now(uint32_t width, uint32_t height)
{
	if (gl_framebuffer_objects) {
		glBindFramebuffer(GL_FRAMEBUFFER, 0);
	}
	glViewport(0, 0, (GLsizei)width, (GLsizei)height);
	glScissor(0, 0, (GLsizei)width, (GLsizei)height);
	glDisable(GL_SCISSOR_TEST);
	glDisable(GL_DEPTH_TEST);
	glDisable(GL_CULL_FACE);
	glDisable(GL_STENCIL_TEST);
	glDisable(GL_BLEND);
	glActiveTexture(GL_TEXTURE0);
	s_forgetState();
	// Errors queue up one per flag; a lost context keeps reporting, so bound
	// it. Only while debugging GL: asking a threaded driver for its errors
	// waits for the whole frame to be drawn.
	if (s_debugGl) {
		for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; i++) {
		}
	}
}

const char *gfx_opengl_glsl_version(void)
{
	return gl_glsl_version_str;
}

int gfxDebugCullModeGet(void)
{
	return s_DebugCullMode;
}

void gfxDebugCullModeSet(int mode)
{
	s_DebugCullMode = (mode < 0 || mode > 2) ? 0 : mode;
}

void gfxDebugCullModeCycle(void)
{
	s_DebugCullMode = (s_DebugCullMode.load() + 1) % 3;
}

const char *gfxDebugCullModeName(void)
{
	switch (s_DebugCullMode.load()) {
	case 1:
		return "Cull Back (default winding)";
	case 2:
		return "Cull Front (show backfaces)";
	default:
		return "Cull None";
	}
}

bool gfxDebugWireframeGet(void)
{
	return s_DebugWireframe;
}

void gfxDebugWireframeSet(int on)
{
	s_DebugWireframe = on != 0;
}

void gfxDebugWireframeToggle(void)
{
	s_DebugWireframe = !s_DebugWireframe.load();
}

// [SECTION] table

GfxRenderingAPI gfx_opengl_api = {
	gfx_opengl_get_name,
	gfx_opengl_get_max_texture_size,
	gfx_opengl_get_clip_parameters,
	gfx_opengl_unload_shader,
	gfx_opengl_load_shader,
	gfx_opengl_create_and_load_new_shader,
	gfx_opengl_lookup_shader,
	gfx_opengl_shader_get_info,
	gfx_opengl_clear_shaders,
	gfx_opengl_new_texture,
	gfx_opengl_select_texture,
	gfx_opengl_upload_texture,
	gfx_opengl_set_sampler_parameters,
	gfx_opengl_set_depth_mode,
	gfx_opengl_set_depth_range,
	gfx_opengl_set_viewport,
	gfx_opengl_set_scissor,
	gfx_opengl_set_use_alpha,
	gfx_opengl_draw_triangles,
	gfx_opengl_init,
	gfx_opengl_on_resize,
	gfx_opengl_start_frame,
	gfx_opengl_end_frame,
	gfx_opengl_finish_render,
	gfx_opengl_create_framebuffer,
	gfx_opengl_update_framebuffer_parameters,
	gfx_opengl_start_draw_to_framebuffer,
	gfx_opengl_copy_framebuffer,
	gfx_opengl_clear_framebuffer,
	gfx_opengl_resolve_msaa_color_buffer,
	gfx_opengl_get_framebuffer_texture_id,
	gfx_opengl_select_texture_fb,
	gfx_opengl_delete_texture,
	gfx_opengl_set_texture_filter,
	gfx_opengl_get_texture_filter,
};

// [SECTION] read-back

static u8 *s_captureFrame(s32 *w, s32 *h)
{
	const s32 width = (s32)gfx_current_window_dimensions.width;
	const s32 height = (s32)gfx_current_window_dimensions.height;
	if (!s_started || !qvgl_glReadPixels || width <= 0 || height <= 0) {
		return nullptr;
	}
	const size_t row = (size_t)width * 4;
	u8 *pixels = (u8 *)malloc(row * (size_t)height);
	u8 *swap = (u8 *)malloc(row);
	if (!pixels || !swap) {
		free(pixels);
		free(swap);
		return nullptr;
	}
	if (gl_framebuffer_objects) {
		glBindFramebuffer(GL_FRAMEBUFFER, 0);
	}
	if (qvgl_glReadBuffer) {
		glReadBuffer(GL_BACK);
	}
	glPixelStorei(GL_PACK_ALIGNMENT, 1);
	glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
	// GL's rows run bottom first; an image file's run top first.
	for (s32 y = 0; y < height / 2; y++) {
		u8 *top = pixels + (size_t)y * row;
		u8 *bottom = pixels + (size_t)(height - 1 - y) * row;
		memcpy(swap, top, row);
		memcpy(top, bottom, row);
		memcpy(bottom, swap, row);
	}
	free(swap);
	*w = width;
	*h = height;
	return pixels;
}

u8 *gfxCaptureFrame(s32 *w, s32 *h)
{
	// The picture as recorded so far, drawn: the read-back waits for it.
	u8 *pixels = nullptr;
	gfxGlWithContext([&] { pixels = s_captureFrame(w, h); });
	return pixels;
}
