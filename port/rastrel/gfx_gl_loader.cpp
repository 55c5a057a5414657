/*
 * The OpenGL entry-point loader: a table of names per group, resolved through
 * the caller's lookup into the pointers the gl* macros name.
 */
#include "gfx_gl_loader.h"

#include <stddef.h>

// These definitions are the storage behind the gl* macros, and the tables below pair each pointer
// with the name it is looked up by. A back-end clears everything with gfx_gl_unload, loads the
// base group, reads the context's version through it, records that version and then loads the
// further groups the context supports. The order matters because unloading also wipes the recorded
// version. The pointers and the version are process-wide state without locking, and a call through
// a pointer that is still null crashes, so optional entry points are tested before use.
PFNGLGETSTRINGPROC qvgl_glGetString;
PFNGLGETINTEGERVPROC qvgl_glGetIntegerv;
PFNGLGETERRORPROC qvgl_glGetError;
PFNGLENABLEPROC qvgl_glEnable;
PFNGLDISABLEPROC qvgl_glDisable;
PFNGLISENABLEDPROC qvgl_glIsEnabled;
PFNGLBLENDFUNCPROC qvgl_glBlendFunc;
PFNGLDEPTHFUNCPROC qvgl_glDepthFunc;
PFNGLDEPTHMASKPROC qvgl_glDepthMask;
PFNGLPOLYGONOFFSETPROC qvgl_glPolygonOffset;
PFNGLCULLFACEPROC qvgl_glCullFace;
PFNGLVIEWPORTPROC qvgl_glViewport;
PFNGLSCISSORPROC qvgl_glScissor;
PFNGLCLEARPROC qvgl_glClear;
PFNGLCLEARCOLORPROC qvgl_glClearColor;
PFNGLFLUSHPROC qvgl_glFlush;
PFNGLFINISHPROC qvgl_glFinish;
PFNGLGENTEXTURESPROC qvgl_glGenTextures;
PFNGLDELETETEXTURESPROC qvgl_glDeleteTextures;
PFNGLBINDTEXTUREPROC qvgl_glBindTexture;
PFNGLTEXIMAGE2DPROC qvgl_glTexImage2D;
PFNGLTEXPARAMETERIPROC qvgl_glTexParameteri;
PFNGLREADPIXELSPROC qvgl_glReadPixels;
PFNGLPIXELSTOREIPROC qvgl_glPixelStorei;
PFNGLDRAWELEMENTSPROC qvgl_glDrawElements;
PFNGLREADBUFFERPROC qvgl_glReadBuffer;
PFNGLACTIVETEXTUREPROC qvgl_glActiveTexture;
PFNGLGENBUFFERSPROC qvgl_glGenBuffers;
PFNGLBINDBUFFERPROC qvgl_glBindBuffer;
PFNGLBUFFERDATAPROC qvgl_glBufferData;
PFNGLDELETEBUFFERSPROC qvgl_glDeleteBuffers;
PFNGLCREATESHADERPROC qvgl_glCreateShader;
PFNGLSHADERSOURCEPROC qvgl_glShaderSource;
PFNGLCOMPILESHADERPROC qvgl_glCompileShader;
PFNGLGETSHADERIVPROC qvgl_glGetShaderiv;
PFNGLGETSHADERINFOLOGPROC qvgl_glGetShaderInfoLog;
PFNGLDELETESHADERPROC qvgl_glDeleteShader;
PFNGLCREATEPROGRAMPROC qvgl_glCreateProgram;
PFNGLATTACHSHADERPROC qvgl_glAttachShader;
PFNGLLINKPROGRAMPROC qvgl_glLinkProgram;
PFNGLGETPROGRAMIVPROC qvgl_glGetProgramiv;
PFNGLGETPROGRAMINFOLOGPROC qvgl_glGetProgramInfoLog;
PFNGLDETACHSHADERPROC qvgl_glDetachShader;
PFNGLDELETEPROGRAMPROC qvgl_glDeleteProgram;
PFNGLUSEPROGRAMPROC qvgl_glUseProgram;
PFNGLGETATTRIBLOCATIONPROC qvgl_glGetAttribLocation;
PFNGLGETUNIFORMLOCATIONPROC qvgl_glGetUniformLocation;
PFNGLUNIFORM1IPROC qvgl_glUniform1i;
PFNGLUNIFORM1FPROC qvgl_glUniform1f;
PFNGLUNIFORMMATRIX4FVPROC qvgl_glUniformMatrix4fv;
PFNGLBINDATTRIBLOCATIONPROC qvgl_glBindAttribLocation;
PFNGLDRAWARRAYSPROC qvgl_glDrawArrays;
PFNGLENABLEVERTEXATTRIBARRAYPROC qvgl_glEnableVertexAttribArray;
PFNGLDISABLEVERTEXATTRIBARRAYPROC qvgl_glDisableVertexAttribArray;
PFNGLVERTEXATTRIBPOINTERPROC qvgl_glVertexAttribPointer;
// The desktop pair and glDepthRangef further down are alternatives: gfx_opengl_init loads the
// desktop or the ES group, and gfx_opengl_set_depth_range calls whichever depth-range pointer is
// set. glPolygonMode has no ES counterpart here, so drawing tests it for null first.
PFNGLDEPTHRANGEPROC qvgl_glDepthRange;
PFNGLPOLYGONMODEPROC qvgl_glPolygonMode;
PFNGLDEPTHRANGEFPROC qvgl_glDepthRangef;
// Needed to list extensions one at a time. s_readExtensions uses it from version 3 on and
// otherwise splits the single GL_EXTENSIONS string.
PFNGLGETSTRINGIPROC qvgl_glGetStringi;
PFNGLGENVERTEXARRAYSPROC qvgl_glGenVertexArrays;
PFNGLBINDVERTEXARRAYPROC qvgl_glBindVertexArray;
PFNGLDELETEVERTEXARRAYSPROC qvgl_glDeleteVertexArrays;
// On a context below 3.0 these may be filled from ARB or EXT names, because the OpenGL back-end's
// lookup retries with those suffixes. The slot is the same either way, so callers need not know
// which name was found.
PFNGLGENFRAMEBUFFERSPROC qvgl_glGenFramebuffers;
PFNGLBINDFRAMEBUFFERPROC qvgl_glBindFramebuffer;
PFNGLDELETEFRAMEBUFFERSPROC qvgl_glDeleteFramebuffers;
PFNGLFRAMEBUFFERTEXTURE2DPROC qvgl_glFramebufferTexture2D;
PFNGLFRAMEBUFFERRENDERBUFFERPROC qvgl_glFramebufferRenderbuffer;
PFNGLCHECKFRAMEBUFFERSTATUSPROC qvgl_glCheckFramebufferStatus;
PFNGLGENRENDERBUFFERSPROC qvgl_glGenRenderbuffers;
PFNGLBINDRENDERBUFFERPROC qvgl_glBindRenderbuffer;
PFNGLDELETERENDERBUFFERSPROC qvgl_glDeleteRenderbuffers;
PFNGLRENDERBUFFERSTORAGEPROC qvgl_glRenderbufferStorage;
PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC qvgl_glRenderbufferStorageMultisample;
PFNGLBLITFRAMEBUFFERPROC qvgl_glBlitFramebuffer;
// Loaded only when GL debugging is requested and the context supports it; s_enableDebugOutput
// returns early if either one is null.
PFNGLDEBUGMESSAGECONTROLPROC qvgl_glDebugMessageControl;
PFNGLDEBUGMESSAGECALLBACKPROC qvgl_glDebugMessageCallback;
// Grouped with compute, yet the streaming vertex and index buffers need it too. gfx_opengl_init
// therefore resolves this one pointer by itself when it is still null, without loading the rest of
// the group.
PFNGLBUFFERSUBDATAPROC qvgl_glBufferSubData;
PFNGLGETBUFFERSUBDATAPROC qvgl_glGetBufferSubData;
PFNGLTEXSUBIMAGE2DPROC qvgl_glTexSubImage2D;
PFNGLGETTEXIMAGEPROC qvgl_glGetTexImage;
PFNGLDISPATCHCOMPUTEPROC qvgl_glDispatchCompute;
PFNGLMEMORYBARRIERPROC qvgl_glMemoryBarrier;
PFNGLBINDBUFFERBASEPROC qvgl_glBindBufferBase;
PFNGLCOPYBUFFERSUBDATAPROC qvgl_glCopyBufferSubData;
PFNGLFENCESYNCPROC qvgl_glFenceSync;
PFNGLCLIENTWAITSYNCPROC qvgl_glClientWaitSync;
PFNGLDELETESYNCPROC qvgl_glDeleteSync;
PFNGLBINDIMAGETEXTUREPROC qvgl_glBindImageTexture;

namespace {

// One row of a group: the name handed to the lookup and the address of the pointer that receives
// the result.
struct GlEntry {
	const char *name;
	// Points at a typed function pointer through void **, so one loop can fill slots of different
	// signatures. This relies on function and object pointers having the same size and
	// representation.
	void **slot;
};

// The names are string literals, which the gl* macros do not touch, so the lookup sees the real GL
// name. A new entry point needs a definition above, an extern and a macro in the header, and a row
// in one table; without the row its pointer stays null.
const GlEntry s_base[] = {
	{"glGetString", (void **)&qvgl_glGetString},
	{"glGetIntegerv", (void **)&qvgl_glGetIntegerv},
	{"glGetError", (void **)&qvgl_glGetError},
	{"glEnable", (void **)&qvgl_glEnable},
	{"glDisable", (void **)&qvgl_glDisable},
	{"glIsEnabled", (void **)&qvgl_glIsEnabled},
	{"glBlendFunc", (void **)&qvgl_glBlendFunc},
	{"glDepthFunc", (void **)&qvgl_glDepthFunc},
	{"glDepthMask", (void **)&qvgl_glDepthMask},
	{"glPolygonOffset", (void **)&qvgl_glPolygonOffset},
	{"glCullFace", (void **)&qvgl_glCullFace},
	{"glViewport", (void **)&qvgl_glViewport},
	{"glScissor", (void **)&qvgl_glScissor},
	{"glClear", (void **)&qvgl_glClear},
	{"glClearColor", (void **)&qvgl_glClearColor},
	{"glFlush", (void **)&qvgl_glFlush},
	{"glFinish", (void **)&qvgl_glFinish},
	{"glGenTextures", (void **)&qvgl_glGenTextures},
	{"glDeleteTextures", (void **)&qvgl_glDeleteTextures},
	{"glBindTexture", (void **)&qvgl_glBindTexture},
	{"glTexImage2D", (void **)&qvgl_glTexImage2D},
	{"glTexParameteri", (void **)&qvgl_glTexParameteri},
	{"glReadPixels", (void **)&qvgl_glReadPixels},
	{"glPixelStorei", (void **)&qvgl_glPixelStorei},
	{"glDrawElements", (void **)&qvgl_glDrawElements},
	{"glReadBuffer", (void **)&qvgl_glReadBuffer},
	{"glActiveTexture", (void **)&qvgl_glActiveTexture},
	{"glGenBuffers", (void **)&qvgl_glGenBuffers},
	{"glBindBuffer", (void **)&qvgl_glBindBuffer},
	{"glBufferData", (void **)&qvgl_glBufferData},
	{"glDeleteBuffers", (void **)&qvgl_glDeleteBuffers},
	{"glCreateShader", (void **)&qvgl_glCreateShader},
	{"glShaderSource", (void **)&qvgl_glShaderSource},
	{"glCompileShader", (void **)&qvgl_glCompileShader},
	{"glGetShaderiv", (void **)&qvgl_glGetShaderiv},
	{"glGetShaderInfoLog", (void **)&qvgl_glGetShaderInfoLog},
	{"glDeleteShader", (void **)&qvgl_glDeleteShader},
	{"glCreateProgram", (void **)&qvgl_glCreateProgram},
	{"glAttachShader", (void **)&qvgl_glAttachShader},
	{"glLinkProgram", (void **)&qvgl_glLinkProgram},
	{"glGetProgramiv", (void **)&qvgl_glGetProgramiv},
	{"glGetProgramInfoLog", (void **)&qvgl_glGetProgramInfoLog},
	{"glDetachShader", (void **)&qvgl_glDetachShader},
	{"glDeleteProgram", (void **)&qvgl_glDeleteProgram},
	{"glUseProgram", (void **)&qvgl_glUseProgram},
	{"glGetAttribLocation", (void **)&qvgl_glGetAttribLocation},
	{"glGetUniformLocation", (void **)&qvgl_glGetUniformLocation},
	{"glUniform1i", (void **)&qvgl_glUniform1i},
	{"glUniform1f", (void **)&qvgl_glUniform1f},
	{"glUniformMatrix4fv", (void **)&qvgl_glUniformMatrix4fv},
	{"glBindAttribLocation", (void **)&qvgl_glBindAttribLocation},
	{"glDrawArrays", (void **)&qvgl_glDrawArrays},
	{"glEnableVertexAttribArray", (void **)&qvgl_glEnableVertexAttribArray},
	{"glDisableVertexAttribArray", (void **)&qvgl_glDisableVertexAttribArray},
	{"glVertexAttribPointer", (void **)&qvgl_glVertexAttribPointer},
};

// Kept apart from the base group so that an ES context is never asked for them and does not count
// them as missing.
const GlEntry s_desktop[] = {
	{"glDepthRange", (void **)&qvgl_glDepthRange},
	{"glPolygonMode", (void **)&qvgl_glPolygonMode},
};

const GlEntry s_es[] = {
	{"glDepthRangef", (void **)&qvgl_glDepthRangef},
};

// Loaded once the parsed major version is 3 or more, and before the extensions are read, since
// that step prefers glGetStringi.
const GlEntry s_version3[] = {
	{"glGetStringi", (void **)&qvgl_glGetStringi},
	{"glGenVertexArrays", (void **)&qvgl_glGenVertexArrays},
	{"glBindVertexArray", (void **)&qvgl_glBindVertexArray},
	{"glDeleteVertexArrays", (void **)&qvgl_glDeleteVertexArrays},
};

// Loading this group does not prove that framebuffers work: gfx_opengl_init still checks the
// pointers it needs, and tests the blit and multisample ones separately before it allows
// framebuffer effects.
const GlEntry s_framebuffer[] = {
	{"glGenFramebuffers", (void **)&qvgl_glGenFramebuffers},
	{"glBindFramebuffer", (void **)&qvgl_glBindFramebuffer},
	{"glDeleteFramebuffers", (void **)&qvgl_glDeleteFramebuffers},
	{"glFramebufferTexture2D", (void **)&qvgl_glFramebufferTexture2D},
	{"glFramebufferRenderbuffer", (void **)&qvgl_glFramebufferRenderbuffer},
	{"glCheckFramebufferStatus", (void **)&qvgl_glCheckFramebufferStatus},
	{"glGenRenderbuffers", (void **)&qvgl_glGenRenderbuffers},
	{"glBindRenderbuffer", (void **)&qvgl_glBindRenderbuffer},
	{"glDeleteRenderbuffers", (void **)&qvgl_glDeleteRenderbuffers},
	{"glRenderbufferStorage", (void **)&qvgl_glRenderbufferStorage},
	{"glRenderbufferStorageMultisample", (void **)&qvgl_glRenderbufferStorageMultisample},
	{"glBlitFramebuffer", (void **)&qvgl_glBlitFramebuffer},
};

const GlEntry s_debug[] = {
	{"glDebugMessageControl", (void **)&qvgl_glDebugMessageControl},
	{"glDebugMessageCallback", (void **)&qvgl_glDebugMessageCallback},
};

const GlEntry s_compute[] = {
	{"glBufferSubData", (void **)&qvgl_glBufferSubData},
	{"glGetBufferSubData", (void **)&qvgl_glGetBufferSubData},
	{"glTexSubImage2D", (void **)&qvgl_glTexSubImage2D},
	{"glGetTexImage", (void **)&qvgl_glGetTexImage},
	{"glDispatchCompute", (void **)&qvgl_glDispatchCompute},
	{"glMemoryBarrier", (void **)&qvgl_glMemoryBarrier},
	{"glBindBufferBase", (void **)&qvgl_glBindBufferBase},
	{"glCopyBufferSubData", (void **)&qvgl_glCopyBufferSubData},
	{"glFenceSync", (void **)&qvgl_glFenceSync},
	{"glClientWaitSync", (void **)&qvgl_glClientWaitSync},
	{"glDeleteSync", (void **)&qvgl_glDeleteSync},
	{"glBindImageTexture", (void **)&qvgl_glBindImageTexture},
};

// Version recorded by the back-end. Static storage starts it at 0.0, which stands for no context.
int s_ctxMajor, s_ctxMinor;

// A table with its length, since the groups differ in size: the desktop group has 2 rows, the ES
// group 1.
struct GlGroup {
	const GlEntry *entries;
	size_t count;
};

// Indexed directly by GfxGlGroup, so the rows must keep the enum's order. An enum value added
// without a row would get a zero-filled one, with count 0, and loading it would report nothing
// missing.
const GlGroup s_groups[GFX_GL_GROUP_COUNT] = {
	{s_base, sizeof(s_base) / sizeof(s_base[0])},
	{s_desktop, sizeof(s_desktop) / sizeof(s_desktop[0])},
	{s_es, sizeof(s_es) / sizeof(s_es[0])},
	{s_version3, sizeof(s_version3) / sizeof(s_version3[0])},
	{s_framebuffer, sizeof(s_framebuffer) / sizeof(s_framebuffer[0])},
	{s_debug, sizeof(s_debug) / sizeof(s_debug[0])},
	{s_compute, sizeof(s_compute) / sizeof(s_compute[0])},
};

} // namespace

// Walks the group's table and stores each lookup result in its slot. Loading a group again
// overwrites its pointers, including with null when a name is no longer found.
int gfx_gl_load_group(enum GfxGlGroup group, GfxGlProcLoader load)
{
	// The cast catches a negative value even where the enum's underlying type is unsigned. An
	// invalid group returns 0, the same as a complete load, so the result cannot tell the two
	// apart.
	if ((int)group < 0 || group >= GFX_GL_GROUP_COUNT) {
		return 0;
	}
	int missing = 0;
	const GlGroup &g = s_groups[group];
	for (size_t i = 0; i < g.count; i++) {
		*g.entries[i].slot = load(g.entries[i].name);
		// A miss does not end the loop; later names are still resolved and the count covers the
		// whole group.
		if (!*g.entries[i].slot) {
			missing++;
		}
	}
	// For example, a desktop driver that offers glDepthRange but not glPolygonMode gives 1, with
	// the first pointer usable and the second null.
	return missing;
}

// Stores the numbers as given, without checking them. Call it after gfx_gl_unload, which would
// reset them to 0.0.
void gfx_gl_set_context_version(int major, int minor)
{
	s_ctxMajor = major;
	s_ctxMinor = minor;
}

// Both outputs are written even when the result is 0, so neither pointer may be null.
int gfx_gl_context_version(int *major, int *minor)
{
	*major = s_ctxMajor;
	*minor = s_ctxMinor;
	// Only the major number decides: 2.1 and 3.0 count as recorded, while 0.0, left by a failed
	// version parse, does not.
	return s_ctxMajor > 0;
}

// Returns the loader to its start-up state, so that pointers from an earlier context are not
// mistaken for those of the next.
void gfx_gl_unload(void)
{
	s_ctxMajor = s_ctxMinor = 0;
	// Covers all groups, loaded or not, because no record is kept of which ones were; clearing a
	// null slot again changes nothing.
	for (const GlGroup &g : s_groups) {
		for (size_t i = 0; i < g.count; i++) {
			*g.entries[i].slot = nullptr;
		}
	}
}
