#ifndef QV_GFX_GL_LOADER_H
#define QV_GFX_GL_LOADER_H
/*
 * Our OpenGL entry-point loader. The types and constants come from the
 * system's Khronos header (GL/glcorearb.h declares no functions without
 * GL_GLEXT_PROTOTYPES); every entry point is a pointer of ours, resolved at
 * start through the window back-end's lookup, and each gl* name below is a
 * macro for that pointer, so no symbol clashes with a linked libGL.
 *
 * Entry points come in groups that the back-end loads as the context allows
 * (desktop or ES, version, extensions); a pointer of a group not loaded, or
 * one the driver lacks, stays null.
 */
#include <GL/glcorearb.h>

/* Constants of extensions and older versions that glcorearb.h lacks. */
#ifndef GL_DEPTH_CLAMP_NV
#define GL_DEPTH_CLAMP_NV 0x864F
#endif
#ifndef GL_MIRROR_CLAMP_TO_EDGE_EXT
#define GL_MIRROR_CLAMP_TO_EDGE_EXT 0x8743
#endif

enum GfxGlGroup {
	GFX_GL_BASE, /* always: GL 1.1 to 2.0 (shaders, buffers, textures) */
	GFX_GL_DESKTOP, /* desktop OpenGL only */
	GFX_GL_ES, /* OpenGL ES only */
	GFX_GL_VERSION3, /* OpenGL 3.0 and ES 3.0 */
	GFX_GL_FRAMEBUFFER, /* framebuffer objects, blits and multisampling */
	GFX_GL_DEBUG, /* debug output (KHR_debug) */
	GFX_GL_COMPUTE, /* compute shaders, storage buffers, images and fences (GL 4.3), with their uploads and readbacks */
	GFX_GL_GROUP_COUNT,
};

/* Looks one name up; null when the driver lacks it. */
typedef void *(*GfxGlProcLoader)(const char *name);

/* Resolves every entry point of a group; returns how many stayed null. */
int gfx_gl_load_group(enum GfxGlGroup group, GfxGlProcLoader load);
/* Sets every entry point back to null. */
void gfx_gl_unload(void);
/* The version of the context the back-end started on (0.0 before any, and
 * after gfx_gl_unload); 1 when one was recorded. */
void gfx_gl_set_context_version(int major, int minor);
int gfx_gl_context_version(int *major, int *minor);

// always: GL 1.1 to 2.0 (shaders, buffers, textures)
extern PFNGLGETSTRINGPROC qvgl_glGetString;
extern PFNGLGETINTEGERVPROC qvgl_glGetIntegerv;
extern PFNGLGETERRORPROC qvgl_glGetError;
extern PFNGLENABLEPROC qvgl_glEnable;
extern PFNGLDISABLEPROC qvgl_glDisable;
extern PFNGLISENABLEDPROC qvgl_glIsEnabled;
extern PFNGLBLENDFUNCPROC qvgl_glBlendFunc;
extern PFNGLDEPTHFUNCPROC qvgl_glDepthFunc;
extern PFNGLDEPTHMASKPROC qvgl_glDepthMask;
extern PFNGLPOLYGONOFFSETPROC qvgl_glPolygonOffset;
extern PFNGLCULLFACEPROC qvgl_glCullFace;
extern PFNGLVIEWPORTPROC qvgl_glViewport;
extern PFNGLSCISSORPROC qvgl_glScissor;
extern PFNGLCLEARPROC qvgl_glClear;
extern PFNGLCLEARCOLORPROC qvgl_glClearColor;
extern PFNGLFLUSHPROC qvgl_glFlush;
extern PFNGLFINISHPROC qvgl_glFinish;
extern PFNGLGENTEXTURESPROC qvgl_glGenTextures;
extern PFNGLDELETETEXTURESPROC qvgl_glDeleteTextures;
extern PFNGLBINDTEXTUREPROC qvgl_glBindTexture;
extern PFNGLTEXIMAGE2DPROC qvgl_glTexImage2D;
extern PFNGLTEXPARAMETERIPROC qvgl_glTexParameteri;
extern PFNGLREADPIXELSPROC qvgl_glReadPixels;
extern PFNGLPIXELSTOREIPROC qvgl_glPixelStorei;
extern PFNGLDRAWELEMENTSPROC qvgl_glDrawElements;
extern PFNGLREADBUFFERPROC qvgl_glReadBuffer;
extern PFNGLACTIVETEXTUREPROC qvgl_glActiveTexture;
extern PFNGLGENBUFFERSPROC qvgl_glGenBuffers;
extern PFNGLBINDBUFFERPROC qvgl_glBindBuffer;
extern PFNGLBUFFERDATAPROC qvgl_glBufferData;
extern PFNGLDELETEBUFFERSPROC qvgl_glDeleteBuffers;
extern PFNGLCREATESHADERPROC qvgl_glCreateShader;
extern PFNGLSHADERSOURCEPROC qvgl_glShaderSource;
extern PFNGLCOMPILESHADERPROC qvgl_glCompileShader;
extern PFNGLGETSHADERIVPROC qvgl_glGetShaderiv;
extern PFNGLGETSHADERINFOLOGPROC qvgl_glGetShaderInfoLog;
extern PFNGLDELETESHADERPROC qvgl_glDeleteShader;
extern PFNGLCREATEPROGRAMPROC qvgl_glCreateProgram;
extern PFNGLATTACHSHADERPROC qvgl_glAttachShader;
extern PFNGLLINKPROGRAMPROC qvgl_glLinkProgram;
extern PFNGLGETPROGRAMIVPROC qvgl_glGetProgramiv;
extern PFNGLGETPROGRAMINFOLOGPROC qvgl_glGetProgramInfoLog;
extern PFNGLDETACHSHADERPROC qvgl_glDetachShader;
extern PFNGLDELETEPROGRAMPROC qvgl_glDeleteProgram;
extern PFNGLUSEPROGRAMPROC qvgl_glUseProgram;
extern PFNGLGETATTRIBLOCATIONPROC qvgl_glGetAttribLocation;
extern PFNGLGETUNIFORMLOCATIONPROC qvgl_glGetUniformLocation;
extern PFNGLUNIFORM1IPROC qvgl_glUniform1i;
extern PFNGLUNIFORM1FPROC qvgl_glUniform1f;
extern PFNGLUNIFORMMATRIX4FVPROC qvgl_glUniformMatrix4fv;
extern PFNGLBINDATTRIBLOCATIONPROC qvgl_glBindAttribLocation;
extern PFNGLDRAWARRAYSPROC qvgl_glDrawArrays;
extern PFNGLENABLEVERTEXATTRIBARRAYPROC qvgl_glEnableVertexAttribArray;
extern PFNGLDISABLEVERTEXATTRIBARRAYPROC qvgl_glDisableVertexAttribArray;
extern PFNGLVERTEXATTRIBPOINTERPROC qvgl_glVertexAttribPointer;

// desktop OpenGL only
extern PFNGLDEPTHRANGEPROC qvgl_glDepthRange;
extern PFNGLPOLYGONMODEPROC qvgl_glPolygonMode;

// OpenGL ES only
extern PFNGLDEPTHRANGEFPROC qvgl_glDepthRangef;

// OpenGL 3.0 and ES 3.0
extern PFNGLGETSTRINGIPROC qvgl_glGetStringi;
extern PFNGLGENVERTEXARRAYSPROC qvgl_glGenVertexArrays;
extern PFNGLBINDVERTEXARRAYPROC qvgl_glBindVertexArray;
extern PFNGLDELETEVERTEXARRAYSPROC qvgl_glDeleteVertexArrays;

// framebuffer objects, blits and multisampling
extern PFNGLGENFRAMEBUFFERSPROC qvgl_glGenFramebuffers;
extern PFNGLBINDFRAMEBUFFERPROC qvgl_glBindFramebuffer;
extern PFNGLDELETEFRAMEBUFFERSPROC qvgl_glDeleteFramebuffers;
extern PFNGLFRAMEBUFFERTEXTURE2DPROC qvgl_glFramebufferTexture2D;
extern PFNGLFRAMEBUFFERRENDERBUFFERPROC qvgl_glFramebufferRenderbuffer;
extern PFNGLCHECKFRAMEBUFFERSTATUSPROC qvgl_glCheckFramebufferStatus;
extern PFNGLGENRENDERBUFFERSPROC qvgl_glGenRenderbuffers;
extern PFNGLBINDRENDERBUFFERPROC qvgl_glBindRenderbuffer;
extern PFNGLDELETERENDERBUFFERSPROC qvgl_glDeleteRenderbuffers;
extern PFNGLRENDERBUFFERSTORAGEPROC qvgl_glRenderbufferStorage;
extern PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC qvgl_glRenderbufferStorageMultisample;
extern PFNGLBLITFRAMEBUFFERPROC qvgl_glBlitFramebuffer;

// debug output (KHR_debug)
extern PFNGLDEBUGMESSAGECONTROLPROC qvgl_glDebugMessageControl;
extern PFNGLDEBUGMESSAGECALLBACKPROC qvgl_glDebugMessageCallback;

// compute shaders, storage buffers, images and fences (GL 4.3)
extern PFNGLBUFFERSUBDATAPROC qvgl_glBufferSubData;
extern PFNGLGETBUFFERSUBDATAPROC qvgl_glGetBufferSubData;
extern PFNGLTEXSUBIMAGE2DPROC qvgl_glTexSubImage2D;
extern PFNGLGETTEXIMAGEPROC qvgl_glGetTexImage;
extern PFNGLDISPATCHCOMPUTEPROC qvgl_glDispatchCompute;
extern PFNGLMEMORYBARRIERPROC qvgl_glMemoryBarrier;
extern PFNGLBINDBUFFERBASEPROC qvgl_glBindBufferBase;
extern PFNGLCOPYBUFFERSUBDATAPROC qvgl_glCopyBufferSubData;
extern PFNGLFENCESYNCPROC qvgl_glFenceSync;
extern PFNGLCLIENTWAITSYNCPROC qvgl_glClientWaitSync;
extern PFNGLDELETESYNCPROC qvgl_glDeleteSync;
extern PFNGLBINDIMAGETEXTUREPROC qvgl_glBindImageTexture;

#define glGetString qvgl_glGetString
#define glGetIntegerv qvgl_glGetIntegerv
#define glGetError qvgl_glGetError
#define glEnable qvgl_glEnable
#define glDisable qvgl_glDisable
#define glIsEnabled qvgl_glIsEnabled
#define glBlendFunc qvgl_glBlendFunc
#define glDepthFunc qvgl_glDepthFunc
#define glDepthMask qvgl_glDepthMask
#define glPolygonOffset qvgl_glPolygonOffset
#define glCullFace qvgl_glCullFace
#define glViewport qvgl_glViewport
#define glScissor qvgl_glScissor
#define glClear qvgl_glClear
#define glClearColor qvgl_glClearColor
#define glFlush qvgl_glFlush
#define glFinish qvgl_glFinish
#define glGenTextures qvgl_glGenTextures
#define glDeleteTextures qvgl_glDeleteTextures
#define glBindTexture qvgl_glBindTexture
#define glTexImage2D qvgl_glTexImage2D
#define glTexParameteri qvgl_glTexParameteri
#define glReadPixels qvgl_glReadPixels
#define glPixelStorei qvgl_glPixelStorei
#define glDrawElements qvgl_glDrawElements
#define glReadBuffer qvgl_glReadBuffer
#define glActiveTexture qvgl_glActiveTexture
#define glGenBuffers qvgl_glGenBuffers
#define glBindBuffer qvgl_glBindBuffer
#define glBufferData qvgl_glBufferData
#define glDeleteBuffers qvgl_glDeleteBuffers
#define glCreateShader qvgl_glCreateShader
#define glShaderSource qvgl_glShaderSource
#define glCompileShader qvgl_glCompileShader
#define glGetShaderiv qvgl_glGetShaderiv
#define glGetShaderInfoLog qvgl_glGetShaderInfoLog
#define glDeleteShader qvgl_glDeleteShader
#define glCreateProgram qvgl_glCreateProgram
#define glAttachShader qvgl_glAttachShader
#define glLinkProgram qvgl_glLinkProgram
#define glGetProgramiv qvgl_glGetProgramiv
#define glGetProgramInfoLog qvgl_glGetProgramInfoLog
#define glDetachShader qvgl_glDetachShader
#define glDeleteProgram qvgl_glDeleteProgram
#define glUseProgram qvgl_glUseProgram
#define glGetAttribLocation qvgl_glGetAttribLocation
#define glGetUniformLocation qvgl_glGetUniformLocation
#define glUniform1i qvgl_glUniform1i
#define glUniform1f qvgl_glUniform1f
#define glUniformMatrix4fv qvgl_glUniformMatrix4fv
#define glBindAttribLocation qvgl_glBindAttribLocation
#define glDrawArrays qvgl_glDrawArrays
#define glEnableVertexAttribArray qvgl_glEnableVertexAttribArray
#define glDisableVertexAttribArray qvgl_glDisableVertexAttribArray
#define glVertexAttribPointer qvgl_glVertexAttribPointer
#define glDepthRange qvgl_glDepthRange
#define glPolygonMode qvgl_glPolygonMode
#define glDepthRangef qvgl_glDepthRangef
#define glGetStringi qvgl_glGetStringi
#define glGenVertexArrays qvgl_glGenVertexArrays
#define glBindVertexArray qvgl_glBindVertexArray
#define glDeleteVertexArrays qvgl_glDeleteVertexArrays
#define glGenFramebuffers qvgl_glGenFramebuffers
#define glBindFramebuffer qvgl_glBindFramebuffer
#define glDeleteFramebuffers qvgl_glDeleteFramebuffers
#define glFramebufferTexture2D qvgl_glFramebufferTexture2D
#define glFramebufferRenderbuffer qvgl_glFramebufferRenderbuffer
#define glCheckFramebufferStatus qvgl_glCheckFramebufferStatus
#define glGenRenderbuffers qvgl_glGenRenderbuffers
#define glBindRenderbuffer qvgl_glBindRenderbuffer
#define glDeleteRenderbuffers qvgl_glDeleteRenderbuffers
#define glRenderbufferStorage qvgl_glRenderbufferStorage
#define glRenderbufferStorageMultisample qvgl_glRenderbufferStorageMultisample
#define glBlitFramebuffer qvgl_glBlitFramebuffer
#define glDebugMessageControl qvgl_glDebugMessageControl
#define glDebugMessageCallback qvgl_glDebugMessageCallback
#define glBufferSubData qvgl_glBufferSubData
#define glGetBufferSubData qvgl_glGetBufferSubData
#define glTexSubImage2D qvgl_glTexSubImage2D
#define glGetTexImage qvgl_glGetTexImage
#define glDispatchCompute qvgl_glDispatchCompute
#define glMemoryBarrier qvgl_glMemoryBarrier
#define glBindBufferBase qvgl_glBindBufferBase
#define glCopyBufferSubData qvgl_glCopyBufferSubData
#define glFenceSync qvgl_glFenceSync
#define glClientWaitSync qvgl_glClientWaitSync
#define glDeleteSync qvgl_glDeleteSync
#define glBindImageTexture qvgl_glBindImageTexture

#endif
