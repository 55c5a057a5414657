/*
 * The GUI's model preview. Screens cannot draw game models themselves, so
 * one requested model a frame goes through the console menu model renderer
 * into a 512 x 512 framebuffer of the renderer, whose texture the screens
 * show. The renderer's model memory is the weapon code's gun memory, which
 * the first-person weapon also uses: while gameplay holds it a request is
 * dropped, and repeated failures to take it give the request up.
 *
 * Requests, the render pass and the drop all use menu 0's model, whoever the
 * current menu player is.
 *
 * The model preview panel on top of it is the framed widget screens place on
 * their layout: background, border, the render or a placeholder, the names.
 */
#include "qvgui_charpreview.h"

#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "imgui.h"

#include "assetcatalog.h"
#include "game/bgun_mem.h"
#include "game/menu.h"
#include "game/menumodel.h"
#include "game/player.h"
#include "gbi.h"
#include "gfx_gl_loader.h"
#include "gfx_opengl.h"
#include "gfx_pc.h"
#include "gfx_sdl2_gl.h"
#include "gfx_rendering_api.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "qvgui_style.h"
#include "system.h"
#include "video.h"

namespace {

constexpr s32 kSize = QVGUI_CHARPREVIEW_SIZE;
// Counted in render passes, not in time: the delay goes 3, 2, 1, 0, and the third pass that
// reaches the countdown starts the capture.
constexpr s32 kSkinCaptureDelay = 3;
/* Skin readbacks past this many bytes are refused (a 4096 x 4096 texture). */
constexpr u64 kReadbackCap = 4096ull * 4096ull * 4ull;

// [SECTION] state

s32 s_PreviewFb = -1;
u32 s_PreviewTexId;
// Set by charPreviewSubmitParams. A finished render, a drop for gameplay or giving up on the gun
// memory clears it.
s32 s_PreviewRequested;
// Stays set while a newer request is still loading, so screens go on showing the last picture
// until the new one is drawn. A bake clears it.
s32 s_PreviewReady;
s32 s_PreviewType;
u8 s_PreviewHeadnum;
u8 s_PreviewBodynum;
// The file number of the request, or the key that takes its place for a handle; 0 for a character.
u32 s_PreviewFilenum;
f32 s_PreviewRotY;
f32 s_PreviewAspect = 1.0f;
// Static because the display list stores its address and not a copy, so it has to outlive the call
// that builds the list.
Vp s_PreviewVp;

u32 s_SkinOverrideTexId;
s32 s_SkinOverrideWidth;
s32 s_SkinOverrideHeight;
s32 s_SkinOverrideActive;

// 0 is idle, 1 waits out the delay, 2 has asked the renderer to capture, and 3 has pixels ready.
// The render pass moves 1 to 2 and the poll moves 2 to 3, or back to 0 when it fails.
s32 s_SkinCaptureState;
s32 s_SkinCaptureDelay;
// Allocated with malloc and owned here. Callers borrow it until s_freeCapturePixels runs.
u8 *s_SkinCapturePixels;
s32 s_SkinCaptureSrcW;
s32 s_SkinCaptureSrcH;

// Failures in a row to take the gun memory; a success or giving up sets it back to 0.
s32 s_AcquireFailures;

/* The lines of the current request, as last written. */
enum RequestLine {
	LINE_BODY_FAILED,
	LINE_HEAD_FAILED,
	LINE_RIG_MISMATCH,
	LINE_CHARACTER,
	LINE_MODEL,
	LINE_MODEL_FAILED,
	LINE_COUNT
};
std::string s_RequestKey;
std::string s_RequestLines[LINE_COUNT];

// Panel memory.
s32 s_LastKind = -1;
char s_LastId1[64];
char s_LastId2[64];
f32 s_IdleAngle;
// Where the last panel placed its picture, kept for the probe.
f32 s_ImageX, s_ImageY, s_ImageW, s_ImageH;

// [SECTION] gun memory and the menu models

/* Requests and the render pass share menu 0's model whoever the current menu player is: the pass always renders that
 * one, so a request written into another player's model would never be drawn. */
menumodel *s_previewModel(void)
{
	return &g_Menus[0].menumodel;
}

s32 s_currentMenuIsActive(void)
{
	// Without a current player the menu counts as closed.
	return g_Vars.currentplayer ? (s32)g_Vars.currentplayer->menuisactive : 0;
}

/* Gameplay holds the gun memory while the first player has a body and the GUI is not driving its menu. */
bool charPreviewGameplayOwnsGunMem(void)
{
	const player *p0 = g_Vars.players[0];
	if (!p0 || !p0->haschrbody) {
		return false;
	}
	// With a body present, the preview may use the memory only when the GUI is active and the
	// current player's menu is too. An active GUI over a closed menu still leaves it to gameplay.
	return !qvguiIsActive() || !s_currentMenuIsActive();
}

void charPreviewDropGameplayRequest(const char *source)
{
	sysLogPrintf(LOG_NOTE,
		"LOG.WPN.DIAG: charpreview GAMEPLAY-BAIL source=%s haschrbody=1 qvgui=%d menu=%d mp=%u -- request dropped "
		"to avoid master-loader race",
		source, qvguiIsActive() ? 1 : 0, s_currentMenuIsActive(), g_Vars.normmplayerisrunning ? 1u : 0u);
	// Both halves of the request go: the flag that makes the render pass run and the parameters
	// waiting in the shared model.
	s_PreviewRequested = 0;
	s_previewModel()->newparams = 0;
}

// The last step of every request. Nothing is written to the model while gameplay holds the gun
// memory; otherwise the parameters and the stored turn go in and the render pass picks them up.
void charPreviewSubmitParams(s32 type, u32 params)
{
	if (charPreviewGameplayOwnsGunMem()) {
		charPreviewDropGameplayRequest("request");
		return;
	}
	s_PreviewType = type;
	s_PreviewRequested = 1;
	menumodel *m = s_previewModel();
	m->newparams = params;
	// The current and the new turn get the same angle, so the model has no rotation left to make
	// up.
	m->curroty = s_PreviewRotY;
	m->newroty = s_PreviewRotY;
	// Weapons keep the zoom the model already has.
	if (type != QVGUI_PREVIEW_WEAPON) {
		m->zoom = 185.0f;
	}
}

// [SECTION] request lines

void s_forgetRequestLines(void)
{
	s_RequestKey.clear();
	for (std::string &line : s_RequestLines) {
		line.clear();
	}
}

/* Screens ask for their preview every frame, since the turn changes each time: the request's lines are written
 * when the request changes or what it resolves to does, not once a frame. */
void s_requestLinesFor(s32 type, const char *id1, const char *id2)
{
	// The line breaks keep the parts apart, so "ab" with "c" and "a" with "bc" give different
	// keys. A null id counts as an empty one.
	std::string key = std::to_string(type);
	key += '\n';
	key += id1 ? id1 : "";
	key += '\n';
	key += id2 ? id2 : "";
	if (key != s_RequestKey) {
		// A new request starts with no remembered lines, so its messages are logged even when an
		// earlier request wrote the same text.
		s_forgetRequestLines();
		s_RequestKey = std::move(key);
	}
}

// The format string is parameter 3 and its arguments start at 4.
void s_requestLine(RequestLine which, s32 level, const char *fmt, ...) __attribute__((format(printf, 3, 4)));
void s_requestLine(RequestLine which, s32 level, const char *fmt, ...)
{
	char line[512];
	va_list ap;
	va_start(ap, fmt);
	// Formatted once just to compare with the line last written. Only the first 511 characters
	// take part in that.
	vsnprintf(line, sizeof(line), fmt, ap);
	va_end(ap);
	if (s_RequestLines[which] == line) {
		return;
	}
	s_RequestLines[which] = line;
	// vsnprintf has used the argument list up, so it must be started again before the log can read
	// it.
	va_start(ap, fmt);
	sysLogVPrintf(level, fmt, ap);
	va_end(ap);
}

// [SECTION] catalog

struct Resolved {
	const asset_entry *e;
	s32 num; // the multiplayer index, -1 when unresolved
};

// Accepts an entry only if it has the wanted type and a multiplayer index of 0 or more. An empty
// id gives -1 without a message, since having no head or body is a normal request; an id that
// fails is logged under its own line.
Resolved s_resolveMp(const char *id, asset_type_e type, const char *what, RequestLine failedLine)
{
	Resolved r = { nullptr, -1 };
	if (!id || !id[0]) {
		return r;
	}
	const asset_entry *e = assetCatalogResolve(id);
	if (e && e->type == type && e->mp_index >= 0) {
		r.e = e;
		r.num = e->mp_index;
		return r;
	}
	s_requestLine(failedLine, LOG_WARNING,
		"qvgui_charpreview: %s resolve failed id='%s' (entry=%p type=%d mp_index=%d)", what, id, (const void *)e,
		e ? (s32)e->type : -1, e ? (s32)e->mp_index : -1);
	return r;
}

const char *s_rigText(const char *rig)
{
	return rig && rig[0] ? rig : "(empty)";
}

// "base:guard" becomes "guard", an id without ':' stays whole, and an empty one reads "None".
void s_displayName(const char *id, char *out, size_t len)
{
	if (!id || !id[0]) {
		snprintf(out, len, "None");
		return;
	}
	const char *colon = strchr(id, ':');
	snprintf(out, len, "%s", colon ? colon + 1 : id);
}

// [SECTION] read-back

/* The renderer loads the texture read-back only with its compute group; desktop GL always has it. */
PFNGLGETTEXIMAGEPROC s_getTexImage(void)
{
	// Kept after the first success. A failed lookup leaves it null, so a call made once a context
	// exists tries again.
	static PFNGLGETTEXIMAGEPROC s_Fn;
	int major = 0, minor = 0;
	if (!s_Fn && qvgl_glGetTexImage) {
		s_Fn = qvgl_glGetTexImage;
	} else if (!s_Fn && gfx_gl_context_version(&major, &minor)) {
		s_Fn = (PFNGLGETTEXIMAGEPROC)gfx_sdl_gl_get_proc_address("glGetTexImage");
	}
	return s_Fn;
}

/* Reads an RGBA texture into pixels (its size); false when GL cannot. */
bool s_readTexture(u32 tex, u8 *pixels)
{
	// Stays false when there is no GL context function, no texture or no read-back, and pixels is
	// then untouched. GL writes the whole of level 0 at 4 bytes a pixel, so the caller must have
	// sized the buffer for it.
	bool ok = false;
	gfxGlWithContext([&] {
		PFNGLGETTEXIMAGEPROC getTexImage = glBindTexture && tex ? s_getTexImage() : nullptr;
		if (!getTexImage) {
			return;
		}
		glBindTexture(GL_TEXTURE_2D, tex);
		// Rows follow each other without padding, which is what the byte counts of the callers
		// assume.
		glPixelStorei(GL_PACK_ALIGNMENT, 1);
		getTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
		glBindTexture(GL_TEXTURE_2D, 0);
		ok = true;
	});
	return ok;
}

// Makes a new texture that belongs to the caller, who gives it back through
// qvguiCharPreviewFreeTexture. 0 means GL could not make one.
u32 s_uploadTexture(const u8 *pixels, s32 w, s32 h)
{
	GLuint tex = 0;
	gfxGlWithContext([&] {
		if (!glGenTextures) {
			return;
		}
		glGenTextures(1, &tex);
		if (!tex) {
			return;
		}
		glBindTexture(GL_TEXTURE_2D, tex);
		// GL's default filter for shrinking expects mipmaps. There is just one level here, so
		// without this line the texture would be incomplete.
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
		glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
		glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
		glBindTexture(GL_TEXTURE_2D, 0);
	});
	return tex;
}

// Can be called with nothing held, as free accepts null. The capture state is left to the caller.
void s_freeCapturePixels(void)
{
	free(s_SkinCapturePixels);
	s_SkinCapturePixels = nullptr;
	s_SkinCaptureSrcW = 0;
	s_SkinCaptureSrcH = 0;
}

// [SECTION] display list

Gfx *s_emit(Gfx *gdl, uintptr_t w0, uintptr_t w1)
{
	// Writes one command and returns the slot after it; the caller must carry the returned pointer
	// on.
	gdl->words.w0 = w0;
	gdl->words.w1 = w1;
	return gdl + 1;
}

/* A scissor over (x1, y1)-(x2, y2) in pixels, in the 10.2 fixed-point form. */
Gfx *s_scissor(Gfx *gdl, s32 x1, s32 y1, s32 x2, s32 y2)
{
	// Each coordinate gets 12 bits after the multiplication by 4. For a corner at 512, 512 that is
	// 2048 twice, so the second word is 0x00800800.
	return s_emit(gdl, (uintptr_t)GBI_SETSCISSOR << 24 | (u32)(x1 * 4) << 12 | (u32)(y1 * 4),
		(u32)(x2 * 4) << 12 | (u32)(y2 * 4));
}

// The command holds the address of vp, so the struct must still be there with the right values
// when the list is run.
Gfx *s_viewport(Gfx *gdl, Vp *vp)
{
	return s_emit(gdl, 0x03800010, (uintptr_t)vp);
}

void s_setPreviewVp(Vp *vp)
{
	for (s32 i = 0; i < 4; i++) {
		// Viewports count in quarter pixels: 512 x 2 is 1024, or 256 pixels. Used as both half
		// size and centre, it covers 0 to 512 on each axis.
		static const s16 v[4] = { kSize * 2, kSize * 2, 511, 0 };
		vp->vp.vscale[i] = v[i];
		vp->vp.vtrans[i] = v[i];
	}
}

// [SECTION] panel

u32 s_colour(u32 rgba, s32 paletteIndex, s32 alpha)
{
	// A colour of 0 in the options means the theme's palette colour; the alpha applies to that
	// case alone.
	return rgba ? qvguiRgbaToImU32(rgba, -1) : qvguiPalImU32(paletteIndex, alpha);
}

void s_remember(char *dst, const char *id)
{
	// dst must have 64 bytes; a longer id is cut to 63 characters.
	snprintf(dst, 64, "%s", id ? id : "");
}

bool s_sameId(const char *remembered, const char *id)
{
	// An id of more than 63 characters cannot equal its cut copy and counts as changed. That keeps
	// two long ids with the same beginning from being taken for one.
	return strncmp(remembered, id ? id : "", 63) == 0 && strlen(id ? id : "") <= 63;
}

// For a character id1 is the head and id2 the body. Other kinds have one id.
void s_request(s32 kind, const char *id1, const char *id2)
{
	if (kind == QVGUI_MP_CHARACTER) {
		qvguiCharPreviewRequest(id1 ? id1 : "", id2 ? id2 : "");
	} else {
		qvguiCharPreviewRequestEx(kind, id1 ? id1 : "", "");
	}
}

// Draws one panel and keeps its model requested. The remembered kind and ids are shared by all
// panels, so they describe whichever was drawn last.
void drawPanelImpl(s32 kind, const char *id1, const char *id2, f32 x, f32 y, f32 w, f32 h, const ModelPreviewOpts *o)
{
	const ModelPreviewOpts opts = o ? *o : qvguiModelPreviewDefaultOpts();
	ImDrawList *dl = ImGui::GetWindowDrawList();

	dl->AddRectFilled(ImVec2(x, y), ImVec2(x + w, y + h), s_colour(opts.bgColor, 4, 240), opts.cornerRadius);
	dl->AddRect(ImVec2(x, y), ImVec2(x + w, y + h), s_colour(opts.borderColor, 0, 200), opts.cornerRadius, 0, 2.0f);

	f32 footer = 0.0f;
	if (opts.showBodyName) {
		footer += 16.0f;
	}
	if (opts.showHeadName) {
		footer += 14.0f;
	}
	// Two pixels of border on each side, and the name lines off the height. A 200 x 260 panel with
	// both names has a footer of 30 and a picture of 196 x 226.
	const f32 ix = x + 2.0f, iy = y + 2.0f, iw = w - 4.0f, ih = h - 4.0f - footer;
	s_ImageX = ix;
	s_ImageY = iy;
	s_ImageW = iw;
	s_ImageH = ih;
	// Set before the request, so the render is made for this panel's shape. A picture with hardly
	// any height uses 1 and avoids dividing by zero.
	qvguiCharPreviewSetAspect(ih > 0.5f ? iw / ih : 1.0f);

	const bool changed = kind != s_LastKind || !s_sameId(s_LastId1, id1) || !s_sameId(s_LastId2, id2);
	if (changed) {
		s_LastKind = kind;
		s_remember(s_LastId1, id1);
		s_remember(s_LastId2, id2);
		s_IdleAngle = 0.0f;
		s_request(kind, id1, id2);
	} else if (opts.idleRotation) {
		const f32 twoPi = 6.2831853f;
		// Radians per second times the frame's time. At the default 0.3 a full turn takes about 21
		// seconds.
		s_IdleAngle += opts.idleRotSpeed * ImGui::GetIO().DeltaTime;
		if (s_IdleAngle > twoPi) {
			s_IdleAngle -= twoPi;
		}
		// The turn has to be stored before the request, which copies it into the model. The
		// picture changes only with a new render, so a turning model asks for one each frame.
		qvguiCharPreviewSetRotY(s_IdleAngle);
		s_request(kind, s_LastId1, s_LastId2);
	}

	const u32 tex = qvguiCharPreviewGetTextureId();
	if (tex) {
		// The v coordinates run from 1 to 0 because a GL framebuffer's first row is its bottom
		// one.
		dl->AddImage((ImTextureID)(uintptr_t)tex, ImVec2(ix, iy), ImVec2(ix + iw, iy + ih), ImVec2(0, 1), ImVec2(1, 0),
			IM_COL32_WHITE);
	} else {
		const u32 col = qvguiPalImU32(0, 160);
		const f32 cx = ix + iw * 0.5f, cy = iy + ih * 0.4f;
		const f32 r = 0.15f * iw;
		// A character gets a simple head and shoulders, any other kind an outlined box, both sized
		// from the picture area.
		if (kind == QVGUI_MP_CHARACTER) {
			dl->AddCircleFilled(ImVec2(cx, cy), r, col, 24);
			dl->AddRectFilled(ImVec2(cx - iw * 0.25f, cy + 0.8f * r), ImVec2(cx + iw * 0.25f, cy + 0.8f * r + ih * 0.25f),
				col, 0.5f * r);
		} else {
			dl->AddRect(ImVec2(cx - iw * 0.25f, cy - ih * 0.15f), ImVec2(cx + iw * 0.25f, cy + ih * 0.15f), col,
				0.3f * r, 0, 2.0f);
		}
		// "Loading..." says no more than that an id was given; it does not depend on whether the
		// id was found.
		const bool any = (id1 && id1[0]) || (id2 && id2[0]);
		const char *text = any ? "Loading..." : "No model";
		const ImVec2 ts = ImGui::CalcTextSize(text);
		dl->AddText(ImVec2(cx - ts.x * 0.5f, iy + ih * 0.75f - ts.y * 0.5f), qvguiPalImU32(7, 180), text);
	}

	char name[64];
	const f32 mid = x + w * 0.5f;
	const char *bodyLabel = kind == QVGUI_MP_CHARACTER ? id2 : id1;
	if (opts.showBodyName && bodyLabel && bodyLabel[0]) {
		s_displayName(bodyLabel, name, sizeof(name));
		const ImVec2 ts = ImGui::CalcTextSize(name);
		dl->AddText(ImVec2(mid - ts.x * 0.5f, y + h - footer), qvguiPalImU32(6, 200), name);
	}
	if (kind == QVGUI_MP_CHARACTER && opts.showHeadName && id1 && id1[0]) {
		s_displayName(id1, name, sizeof(name));
		const ImVec2 ts = ImGui::CalcTextSize(name);
		dl->AddText(ImVec2(mid - ts.x * 0.5f, y + h - 14.0f), qvguiPalImU32(7, 160), name);
	}
}

} // namespace

// [SECTION] setup and output

extern "C" void qvguiCharPreviewInit(void)
{
	// A second call does nothing once there is a framebuffer. When creation was not possible, a
	// later call tries again.
	if (s_PreviewFb >= 0 || !videoFramebuffersSupported()) {
		return;
	}
	const s32 fb = videoCreateFramebuffer(kSize, kSize, 0, 0);
	// 0 is the screen's own framebuffer, which the render pass returns to, so it cannot serve as
	// the preview's.
	if (fb <= 0) {
		return;
	}
	s_PreviewFb = fb;
	s_PreviewTexId = gfx_rapi ? gfx_rapi->get_framebuffer_texture_id(fb) : 0;
	sysLogPrintf(LOG_NOTE, "qvgui_charpreview: Created FBO %d (%dx%d) texId=%u", fb, kSize, kSize, s_PreviewTexId);
}

extern "C" u32 qvguiCharPreviewGetTextureId(void)
{
	return s_PreviewReady && s_PreviewFb >= 0 ? s_PreviewTexId : 0;
}

extern "C" s32 qvguiCharPreviewIsReady(void)
{
	return s_PreviewReady;
}

extern "C" void qvguiCharPreviewGetSize(s32 *w, s32 *h)
{
	if (w) {
		*w = kSize;
	}
	if (h) {
		*h = kSize;
	}
}

extern "C" void qvguiCharPreviewSetRotY(f32 rotY)
{
	// Has no effect by itself: the next submitted request copies the angle into the model.
	s_PreviewRotY = rotY;
}

extern "C" void qvguiCharPreviewSetAspect(f32 aspect)
{
	// Anything outside the range from above 0.05 up to 20 becomes 1, so the projection does not
	// get a zero or extreme aspect.
	s_PreviewAspect = aspect <= 0.05f || aspect > 20.0f ? 1.0f : aspect;
}

// Copies the current picture into a texture of its own, so that it survives the next render. The
// caller owns the result. 0 means there was no finished render or no memory, or that GL failed.
extern "C" u32 qvguiCharPreviewBakeToTexture(void)
{
	if (!s_PreviewReady || s_PreviewFb < 0) {
		return 0;
	}
	// 512 x 512 x 4, which is 1,048,576 bytes.
	const size_t bytes = (size_t)kSize * kSize * 4;
	u8 *pixels = (u8 *)malloc(bytes);
	if (!pixels) {
		return 0;
	}
	u32 tex = 0;
	if (s_readTexture(s_PreviewTexId, pixels)) {
		tex = s_uploadTexture(pixels, kSize, kSize);
	}
	free(pixels);
	// The next bake needs a new render.
	s_PreviewReady = 0;
	return tex;
}

extern "C" void qvguiCharPreviewFreeTexture(u32 texId)
{
	if (!texId) {
		return;
	}
	gfxGlWithContext([&] {
		// glDeleteTextures takes a pointer to GLuint values, hence the local copy.
		GLuint t = texId;
		if (glDeleteTextures) {
			glDeleteTextures(1, &t);
		}
	});
}

// [SECTION] requests

extern "C" void qvguiCharPreviewRequest(const char *headId, const char *bodyId)
{
	qvguiCharPreviewRequestEx(QVGUI_PREVIEW_CHARACTER, headId, bodyId);
}

extern "C" void qvguiCharPreviewRequestEx(s32 type, const char *id1, const char *id2)
{
	// The second id matters for characters alone. Leaving it out otherwise keeps a different id2
	// from looking like a new request.
	s_requestLinesFor(type, id1, type == QVGUI_PREVIEW_CHARACTER ? id2 : nullptr);
	if (type != QVGUI_PREVIEW_CHARACTER) {
		const asset_entry *e = id1 && id1[0] ? assetCatalogResolve(id1) : nullptr;
		// An entry with a file number is requested by that number; one without is tried through
		// its data handle next.
		if (e && e->source_filenum > 0) {
			s_requestLine(LINE_MODEL, LOG_NOTE, "qvgui_charpreview: request non-character type=%d id='%s' filenum=%u",
				type, id1, (u32)e->source_filenum);
			qvguiCharPreviewRequestFilenum(type, e->source_filenum);
			return;
		}
		// Without an entry the handle is value-initialised, so its provider reads as empty.
		const asset_data_handle_t handle = e ? catalogEffectiveHandle(e) : asset_data_handle_t{};
		if (e && handle.provider) {
			s_requestLine(LINE_MODEL, LOG_NOTE, "qvgui_charpreview: request non-character type=%d id='%s' filenum=%u",
				type, id1, (u32)QVGUI_CHARPREVIEW_HANDLE_KEY);
			qvguiCharPreviewRequestHandle(type, handle, QVGUI_CHARPREVIEW_HANDLE_KEY);
			return;
		}
		s_requestLine(LINE_MODEL_FAILED, LOG_WARNING,
			"qvgui_charpreview: request non-character resolve failed type=%d id='%s'", type, id1 ? id1 : "");
		return;
	}

	const Resolved body = s_resolveMp(id2, ASSET_BODY, "body", LINE_BODY_FAILED);
	Resolved head = s_resolveMp(id1, ASSET_HEAD, "head", LINE_HEAD_FAILED);
	// An unresolved head or body falls back to index 0, and the request still goes ahead.
	s32 headnum = head.num >= 0 ? head.num : 0;
	const s32 bodynum = body.num >= 0 ? body.num : 0;
	if (body.e && bodynum != 0) {
		// A complete body brings its own head, so the asked-for head is replaced by 0. The lookup
		// goes by runtime index, while the parameters below use the multiplayer index.
		if (catalogGetBodyIsComplete(body.e->runtime_index)) {
			headnum = 0;
		} else if (head.e && headnum != 0) {
			const char *bodyRig = body.e->ext.body.rig_class;
			const char *headRig = head.e->ext.head.rig_class;
			// An empty rig class on either side counts as a mismatch, even when both are empty.
			if (!bodyRig[0] || !headRig[0] || strcmp(bodyRig, headRig) != 0) {
				const char *def = catalogGetBodyDefaultHead(body.e->id);
				s_requestLine(LINE_RIG_MISMATCH, LOG_WARNING,
					"qvgui_charpreview: rig mismatch body='%s' (rig='%s') vs head='%s' (rig='%s'); falling back to body "
					"default head '%s'",
					body.e->id, s_rigText(bodyRig), head.e->id, s_rigText(headRig), def ? def : "(none)");
				const asset_entry *d = def ? assetCatalogResolve(def) : nullptr;
				// The default head must itself be a head with a multiplayer index; otherwise 0 is
				// used.
				headnum = d && d->type == ASSET_HEAD && d->mp_index >= 0 ? d->mp_index : 0;
			}
		}
	}
	s_PreviewHeadnum = (u8)headnum;
	s_PreviewBodynum = (u8)bodynum;
	s_PreviewFilenum = 0;
	// Body in the top byte, head in the next, and all low 16 bits set. Body 5 with head 18 gives
	// 0x0512ffff.
	const u32 params = (u32)(bodynum & 0xff) << 24 | (u32)(headnum & 0xff) << 16 | 0xffffu;
	s_requestLine(LINE_CHARACTER, LOG_NOTE,
		"qvgui_charpreview: request character head_id='%s' body_id='%s' -> headnum=%u bodynum=%u params=0x%08x",
		id1 ? id1 : "", id2 ? id2 : "", (u32)s_PreviewHeadnum, (u32)s_PreviewBodynum, params);
	charPreviewSubmitParams(QVGUI_PREVIEW_CHARACTER, params);
}

extern "C" void qvguiCharPreviewRequestFilenum(s32 type, s32 filenum)
{
	// 0 stands for no file: the call is ignored and an earlier request stays as it was.
	if (filenum == 0) {
		return;
	}
	s_PreviewHeadnum = 0;
	s_PreviewBodynum = 0;
	s_PreviewFilenum = (u32)filenum;
	charPreviewSubmitParams(type, (u32)filenum);
}

// Previews data that has no file number. requestKey takes the number's place in the parameters and
// must not be 0.
extern "C" void qvguiCharPreviewRequestHandle(s32 type, asset_data_handle_t handle, u32 requestKey)
{
	if (!handle.provider || requestKey == 0) {
		return;
	}
	s_PreviewHeadnum = 0;
	s_PreviewBodynum = 0;
	s_PreviewFilenum = requestKey;
	// The handle is stored in the model under the key before the parameters name that key.
	menuSetModelFileHandle(s_previewModel(), (s32)requestKey, handle);
	charPreviewSubmitParams(type, requestKey);
}

// [SECTION] skin override and capture

extern "C" void qvguiCharPreviewSetSkinOverride(u32 glTexId, s32 texWidth, s32 texHeight)
{
	// Only the id and size are kept. Nothing here deletes the texture, so it stays with whoever
	// made it.
	s_SkinOverrideTexId = glTexId;
	s_SkinOverrideWidth = texWidth;
	s_SkinOverrideHeight = texHeight;
	s_SkinOverrideActive = glTexId != 0;
}

extern "C" void qvguiCharPreviewClearSkinOverride(void)
{
	qvguiCharPreviewSetSkinOverride(0, 0, 0);
}

extern "C" s32 qvguiCharPreviewHasSkinOverride(void)
{
	return s_SkinOverrideActive;
}

extern "C" u32 qvguiCharPreviewGetSkinOverrideTexId(void)
{
	return s_SkinOverrideTexId;
}

// Starts over from any state. Pixels of an earlier capture are freed, so a pointer handed out
// before is no longer valid.
extern "C" void qvguiCharPreviewRequestSkinCapture(void)
{
	s_freeCapturePixels();
	s_SkinCaptureState = 1;
	s_SkinCaptureDelay = kSkinCaptureDelay;
	gfxSkinCaptureClear();
	sysLogPrintf(LOG_NOTE, "skin_capture: capture requested, waiting %d frames", kSkinCaptureDelay);
}

extern "C" void qvguiCharPreviewSkinCapturePoll(void)
{
	// Does nothing until the render pass has started the capture and the renderer reports it
	// complete, so it can be called every frame.
	if (s_SkinCaptureState != 2 || !gfxSkinCaptureIsComplete()) {
		return;
	}
	u32 tex = 0;
	s32 w = 0, h = 0;
	gfxSkinCaptureGetResult(&tex, &w, &h);
	if (!tex || w <= 0 || h <= 0) {
		sysLogPrintf(LOG_WARNING, "skin_capture: invalid capture result tex=%u size=%dx%d", tex, w, h);
		s_SkinCaptureState = 0;
		gfxSkinCaptureClear();
		return;
	}
	// Sized in 64 bits: a renderer's width x height x 4 can pass 32.
	const u64 bytes = (u64)w * (u64)h * 4u;
	// The cap is 67,108,864 bytes. A texture of 8192 x 4096 would need twice that, so it gets no
	// buffer and ends in the same message as a failed malloc.
	u8 *pixels = bytes <= kReadbackCap ? (u8 *)malloc((size_t)bytes) : nullptr;
	if (!pixels) {
		sysLogPrintf(LOG_WARNING, "skin_capture: malloc failed for %dx%d readback", w, h);
		s_SkinCaptureState = 0;
		gfxSkinCaptureClear();
		return;
	}
	if (!s_readTexture(tex, pixels)) {
		// No GL to read it with: not pixels to hand out.
		free(pixels);
		sysLogPrintf(LOG_WARNING, "skin_capture: invalid capture result tex=%u size=%dx%d", tex, w, h);
		s_SkinCaptureState = 0;
		gfxSkinCaptureClear();
		return;
	}
	// Must come before the assignments, since it also sets the pointer and both sizes to zero.
	s_freeCapturePixels();
	s_SkinCapturePixels = pixels;
	s_SkinCaptureSrcW = w;
	s_SkinCaptureSrcH = h;
	s_SkinCaptureState = 3;
	// The pixels are copied by now, so the renderer's own result can go.
	gfxSkinCaptureClear();
	sysLogPrintf(LOG_NOTE, "skin_capture: texture readback complete tex=%u size=%dx%d", tex, w, h);
}

extern "C" s32 qvguiCharPreviewSkinCaptureReady(void)
{
	return s_SkinCaptureState == 3;
}

// Tightly packed RGBA, 4 bytes a pixel, or null with a size of 0 x 0 when nothing is ready. The
// pointer is borrowed: consuming the capture or asking for another one frees it.
extern "C" const u8 *qvguiCharPreviewSkinCaptureGetPixels(s32 *outW, s32 *outH)
{
	const bool ready = s_SkinCaptureState == 3 && s_SkinCapturePixels;
	if (outW) {
		*outW = ready ? s_SkinCaptureSrcW : 0;
	}
	if (outH) {
		*outH = ready ? s_SkinCaptureSrcH : 0;
	}
	return ready ? s_SkinCapturePixels : nullptr;
}

// Ends a capture in any state, so it also cancels one that is still waiting.
extern "C" void qvguiCharPreviewSkinCaptureConsume(void)
{
	s_freeCapturePixels();
	s_SkinCaptureState = 0;
	gfxSkinCaptureClear();
}

// [SECTION] render pass

extern "C" s32 qvguiCharPreviewNeedsMenuModel(void)
{
	// A capture needs render passes to count its delay down and to draw the model, so states 1 and
	// 2 ask for the menu model even without a request.
	return s_PreviewRequested || s_SkinCaptureState == 1 || s_SkinCaptureState == 2;
}

// Appends the preview's commands to gdl and returns its new end; with nothing to draw it returns
// gdl unchanged. While the model is loading the request stays set, so later frames come back here
// until a picture is done.
extern "C" Gfx *qvguiCharPreviewRenderGBI(Gfx *gdl, struct menu *menu)
{
	(void)menu;
	if (!s_PreviewRequested || s_PreviewFb < 0) {
		return gdl;
	}
	// Checked again because gameplay may have taken the memory since the request was made.
	if (charPreviewGameplayOwnsGunMem()) {
		charPreviewDropGameplayRequest("render");
		return gdl;
	}
	menumodel *m = s_previewModel();
	// The memory is taken once and then kept in the model; later passes find allocstart set and
	// skip this.
	if (!m->allocstart) {
		if (bgunChangeGunMem(1)) {
			m->allocstart = bgunGetGunMem();
			m->alloclen = bgunCalculateGunMemCapacity();
			// Failures count in a row, one a pass. On giving up the count starts again too, so a
			// later request gets its full number of tries.
			s_AcquireFailures = 0;
		} else if (++s_AcquireFailures >= QVGUI_CHARPREVIEW_GIVE_UP) {
			sysLogPrintf(LOG_NOTE,
				"LOG.WPN.DIAG: charpreview ACQUIRE-GIVE-UP retries=%d -- pool contention; preview request dropped",
				s_AcquireFailures);
			s_PreviewRequested = 0;
			s_AcquireFailures = 0;
			return gdl;
		}
	}
	if (s_SkinCaptureState == 1 && --s_SkinCaptureDelay <= 0) {
		s_SkinCaptureDelay = 0;
		s_SkinCaptureState = 2;
		gfxSkinCaptureRequest();
		sysLogPrintf(LOG_NOTE, "skin_capture: delay elapsed, capture pass active");
	}
	const s32 mode = s_PreviewType == QVGUI_PREVIEW_WEAPON ? 1 : 0;
	// The return leaves both flags alone, so an older picture stays visible and the next frame
	// tries again.
	if (m->curparams == 0) {
		// Still loading: the renderer advances it on the normal list.
		return menuRenderModel(gdl, m, mode);
	}

	m->zoomtimer60 = 240;
	if (gfx_rapi) {
		// Cleared directly through the rendering API, not by a command in the list. The target
		// then goes back to the screen, and the list switches to the preview by itself below.
		gfx_rapi->start_draw_to_framebuffer(s_PreviewFb, 1.0f);
		gfx_rapi->clear_framebuffer(true, true);
		gfx_rapi->start_draw_to_framebuffer(0, 1.0f);
	}

	// The menu scissor, the player's viewport and the view settings are shared with the rest of
	// the frame. All are saved here and put back after the model, or what follows would be laid
	// out for a 512 x 512 screen.
	const s32 sx1 = g_MenuScissorX1, sx2 = g_MenuScissorX2, sy1 = g_MenuScissorY1, sy2 = g_MenuScissorY2;
	Vp *pvp = viGetCurrentPlayerViewport();
	Vp savedVp = {};
	if (pvp) {
		savedVp = *pvp;
	}
	const s16 left = viGetViewLeft(), top = viGetViewTop();
	const s16 vw = viGetViewWidth(), vh = viGetViewHeight();
	const f32 fovy = viGetFovY(), aspect = viGetAspect();

	g_MenuScissorX1 = 0;
	g_MenuScissorX2 = kSize;
	g_MenuScissorY1 = 0;
	g_MenuScissorY2 = kSize;
	s_setPreviewVp(&s_PreviewVp);
	if (pvp) {
		s_setPreviewVp(pvp);
	}
	viSetViewPosition(0, 0);
	// The framebuffer is square, but the panel stretches it over its own rectangle. Projecting
	// with the panel's aspect, such as 0.867 for 196 x 226, cancels that stretch.
	viSetFovAspectAndSize(fovy, s_PreviewAspect, kSize, kSize);

	// From here the commands go into the list in order: target first, then viewport, scissor and
	// depth testing, so that the model's own commands find them in force.
	gdl = s_emit(gdl, (uintptr_t)GBI_SETFRAMEBUFFER_EXT << 24, (uintptr_t)s_PreviewFb);
	gdl = s_viewport(gdl, &s_PreviewVp);
	gdl = s_scissor(gdl, 0, 0, kSize, kSize);
	gdl = s_emit(gdl, (uintptr_t)GBI_SETGEOMETRYMODE << 24, GBI_G_ZBUFFER);
	// The menus ask their next model (after the HUD piece) to prepare the screen's z-buffer, which scissors to the
	// screen buffer: here that box would clip this framebuffer and hide the figure. Their next model still gets it.
	const bool screenZbuf = g_MenuData.usezbuf;
	g_MenuData.usezbuf = 0;
	gdl = menuRenderModel(gdl, m, mode);
	g_MenuData.usezbuf = screenZbuf;
	// Takes the depth test and the target back inside the list. The variables restored below do
	// not affect commands already written.
	gdl = s_emit(gdl, (uintptr_t)GBI_CLEARGEOMETRYMODE << 24, GBI_G_ZBUFFER);
	gdl = s_emit(gdl, (uintptr_t)GBI_SETFRAMEBUFFER_EXT << 24, 0);

	g_MenuScissorX1 = sx1;
	g_MenuScissorX2 = sx2;
	g_MenuScissorY1 = sy1;
	g_MenuScissorY2 = sy2;
	if (pvp) {
		*pvp = savedVp;
	}
	viSetViewPosition(left, top);
	viSetFovAspectAndSize(fovy, aspect, vw, vh);
	// Opens the scissor to the whole screen again, since the list still has the 512 x 512 box in
	// force.
	gdl = s_scissor(gdl, 0, 0, viGetWidth(), viGetHeight());
	if (pvp) {
		// Points the list at the player's own viewport, whose values were put back above.
		gdl = s_viewport(gdl, pvp);
	}

	// Just a log line: the preview still counts as ready, with the cleared framebuffer as its
	// picture.
	if (!m->bodymodeldef) {
		sysLogPrintf(LOG_WARNING,
			"PREVIEW.FBO.BLACK: type=%d head=%u body=%u file=0x%08x params=0x%08x -- model render skipped, FBO will "
			"display black",
			s_PreviewType, (u32)s_PreviewHeadnum, (u32)s_PreviewBodynum, s_PreviewFilenum, m->curparams);
	}
	s_PreviewReady = 1;
	s_PreviewRequested = 0;
	return gdl;
}

extern "C" Gfx *qvguiCharPreviewRenderDirect(Gfx *gdl)
{
	return qvguiCharPreviewRenderGBI(gdl, nullptr);
}

// [SECTION] model preview panel

extern "C" ModelPreviewOpts qvguiModelPreviewDefaultOpts(void)
{
	// Both colours stay 0, which s_colour reads as the theme's own.
	ModelPreviewOpts o = {};
	o.showBodyName = 1;
	o.showHeadName = 0;
	o.idleRotation = 1;
	o.idleRotSpeed = 0.3f;
	o.cornerRadius = 4.0f;
	return o;
}

extern "C" void qvguiModelPreviewDraw(const char *headId, const char *bodyId, f32 x, f32 y, f32 w, f32 h,
	const ModelPreviewOpts *opts)
{
	drawPanelImpl(QVGUI_MP_CHARACTER, headId, bodyId, x, y, w, h, opts);
}

extern "C" void qvguiModelPreviewDrawEx(s32 kind, const char *id1, const char *id2, f32 x, f32 y, f32 w, f32 h,
	const ModelPreviewOpts *opts)
{
	// Other kinds have no second id; passing null keeps a stray one from counting as a change.
	drawPanelImpl(kind, id1, kind == QVGUI_MP_CHARACTER ? id2 : nullptr, x, y, w, h, opts);
}

// Forgets the last panel, so the next one drawn counts as changed and sends its request again with
// the turn back at 0.
extern "C" void qvguiModelPreviewInvalidate(void)
{
	s_LastKind = -1;
	s_LastId1[0] = '\0';
	s_LastId2[0] = '\0';
	s_IdleAngle = 0.0f;
}

// [SECTION] tests

extern "C" QvguiCharPreviewProbe qvguiCharPreviewProbe(void)
{
	QvguiCharPreviewProbe p = {};
	p.requested = s_PreviewRequested;
	p.ready = s_PreviewReady;
	p.type = s_PreviewType;
	p.headnum = s_PreviewHeadnum;
	p.bodynum = s_PreviewBodynum;
	p.filenum = s_PreviewFilenum;
	p.rotY = s_PreviewRotY;
	p.aspect = s_PreviewAspect;
	p.acquireFailures = s_AcquireFailures;
	p.skinCaptureState = s_SkinCaptureState;
	p.skinCaptureDelay = s_SkinCaptureDelay;
	p.imageX = s_ImageX;
	p.imageY = s_ImageY;
	p.imageW = s_ImageW;
	p.imageH = s_ImageH;
	p.idleAngle = s_IdleAngle;
	return p;
}

// Clears requests, captures and panel memory, but keeps the framebuffer and its texture id, as
// well as whatever the shared menu model holds.
extern "C" void qvguiCharPreviewResetForTests(void)
{
	s_PreviewRequested = 0;
	s_PreviewReady = 0;
	s_PreviewType = 0;
	s_PreviewHeadnum = 0;
	s_PreviewBodynum = 0;
	s_PreviewFilenum = 0;
	s_PreviewRotY = 0.0f;
	s_PreviewAspect = 1.0f;
	s_AcquireFailures = 0;
	s_freeCapturePixels();
	s_SkinCaptureState = 0;
	s_SkinCaptureDelay = 0;
	qvguiCharPreviewClearSkinOverride();
	qvguiModelPreviewInvalidate();
	s_forgetRequestLines();
}

// Lets the render pass run without qvguiCharPreviewInit, which does nothing once fb is 0 or more.
// A negative fb stands for no framebuffer.
extern "C" void qvguiCharPreviewSetFramebufferForTests(s32 fb, u32 texId)
{
	s_PreviewFb = fb;
	s_PreviewTexId = texId;
}
