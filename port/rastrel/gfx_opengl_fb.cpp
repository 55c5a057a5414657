/*
 * Framebuffers of the OpenGL back-end: render targets with a colour texture
 * (or, multisampled, a colour renderbuffer) and a depth-stencil renderbuffer,
 * clears, copies between targets and the window, and multisample resolves.
 *
 * Entry 0 is the window's default framebuffer. With framebuffers disabled
 * (by the user or for want of support) every operation but create and the
 * size bookkeeping is skipped, so the game draws into the window.
 *
 * The texture binding of the active unit belongs to the texture cache: the
 * operations that touch a colour texture put the previous binding back.
 */
#include "gfx_opengl_internal.h"
#include "gfx_pc.h"

namespace {

// Creates, sizes, binds, clears and copies the render targets held in the shared `framebuffers`
// table, where a target's id is its index. Creation makes the GL names with 1x1 storage, and the
// parameter update then gives a target its real size, sample count and depth attachment. Starting
// a draw records the target in `current_framebuffer`; creation, copies and resolves bind other
// framebuffers for a moment and return to that one through `s_bindCurrent`. The table must
// therefore already hold the entry `current_framebuffer` names.
bool s_valid(int fb_id)
{
	return fb_id >= 0 && (size_t)fb_id < framebuffers.size();
}

/* Runs fn with the colour texture bound, then binds back what was bound:
 * the back-end's record says what that is, the context only when the
 * record does not know (a resize right after others drew). */
template <typename Fn>
void s_withTexture(GLuint texture, Fn fn)
{
	GLuint previous = 0;
	if (!gfx_opengl_bound_texture(&previous)) {
		GLint name = 0;
		glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
		previous = (GLuint)name;
	}
	// Bound directly, not through gfx_opengl_bind_texture, so the record keeps naming the texture
	// that is bound back below.
	glBindTexture(GL_TEXTURE_2D, texture);
	fn();
	glBindTexture(GL_TEXTURE_2D, previous);
}

void s_bindCurrent(void)
{
	// GL_FRAMEBUFFER sets the read and the draw binding together, which also undoes the separate
	// bindings a blit needs.
	glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[current_framebuffer].fbo);
}

} // namespace

int gfx_opengl_create_framebuffer(void)
{
	Framebuffer fb = {};
	glGenTextures(1, &fb.clrbuf);
	s_withTexture(fb.clrbuf, [] {
		glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
		// GL's default minifying filter expects mipmaps; with only level 0 present the texture
		// would be incomplete and could not be sampled.
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
	});
	// When this is skipped, fbo, rbo and clrbuf_msaa stay 0, but the texture exists and its id can
	// still be asked for and selected.
	if (gfx_framebuffers_enabled) {
		glGenRenderbuffers(1, &fb.clrbuf_msaa);
		glGenRenderbuffers(1, &fb.rbo);
		glBindRenderbuffer(GL_RENDERBUFFER, fb.rbo);
		glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, 1, 1);
		glBindRenderbuffer(GL_RENDERBUFFER, 0);
		glGenFramebuffers(1, &fb.fbo);
		glBindFramebuffer(GL_FRAMEBUFFER, fb.fbo);
		glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, fb.clrbuf, 0);
		s_bindCurrent();
	}
	// Growing the vector may move its entries, so no reference to a Framebuffer may be held across
	// this call.
	framebuffers.push_back(fb);
	return (int)framebuffers.size() - 1;
}

void gfx_opengl_update_framebuffer_parameters(int fb_id, uint32_t width, uint32_t height, uint32_t msaa_level,
	bool invert_y, bool render_target, bool has_depth_buffer, bool can_extract_depth)
{
	(void)render_target;
	(void)can_extract_depth;
	if (!s_valid(fb_id)) {
		return;
	}
	width = width ? width : 1;
	height = height ? height : 1;
	msaa_level = msaa_level ? msaa_level : 1;
	// Clamped before the comparison below: with a limit of 4, a repeated request for 8 compares 4
	// with the stored 4 and reallocates nothing.
	if (msaa_level > (uint32_t)gl_max_samples) {
		msaa_level = (uint32_t)gl_max_samples;
	}
	Framebuffer &fb = framebuffers[fb_id];
	if (gfx_framebuffers_enabled) {
		glBindFramebuffer(GL_FRAMEBUFFER, fb.fbo);
		// The window's storage belongs to the window system, so for entry 0 just the bookkeeping
		// at the end applies.
		if (fb_id != 0) {
			// A new entry has width 0 and the width here is at least 1, so the first update
			// allocates storage even for a 1x1 target.
			const bool changed = fb.width != width || fb.height != height || fb.msaa_level != msaa_level;
			if (changed) {
				if (msaa_level <= 1) {
					s_withTexture(fb.clrbuf, [&] {
						glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, (GLsizei)width, (GLsizei)height, 0, GL_RGBA,
							GL_UNSIGNED_BYTE, nullptr);
					});
					// Attached again because the colour attachment may still be the multisampled
					// renderbuffer of an earlier setting.
					glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, fb.clrbuf, 0);
				} else {
					glBindRenderbuffer(GL_RENDERBUFFER, fb.clrbuf_msaa);
					glRenderbufferStorageMultisample(GL_RENDERBUFFER, (GLsizei)msaa_level, GL_RGBA8, (GLsizei)width,
						(GLsizei)height);
					glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, fb.clrbuf_msaa);
				}
			}
			// Depth storage must match the colour buffer in sample count. It is also remade when
			// depth is switched on again, as the size may have changed while it was off.
			if (has_depth_buffer && (changed || !fb.has_depth_buffer)) {
				glBindRenderbuffer(GL_RENDERBUFFER, fb.rbo);
				if (msaa_level > 1) {
					glRenderbufferStorageMultisample(GL_RENDERBUFFER, (GLsizei)msaa_level, GL_DEPTH24_STENCIL8,
						(GLsizei)width, (GLsizei)height);
				} else {
					glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, (GLsizei)width, (GLsizei)height);
				}
			}
			if (has_depth_buffer && !fb.has_depth_buffer) {
				glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, fb.rbo);
			} else if (!has_depth_buffer && fb.has_depth_buffer) {
				glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
			}
			glBindRenderbuffer(GL_RENDERBUFFER, 0);
		}
	} else {
		has_depth_buffer = false;
	}
	fb.width = width;
	fb.height = height;
	fb.has_depth_buffer = has_depth_buffer;
	fb.msaa_level = msaa_level;
	fb.invert_y = invert_y;
}

void gfx_opengl_start_draw_to_framebuffer(int fb_id, float noise_scale)
{
	if (!gfx_framebuffers_enabled || !s_valid(fb_id)) {
		return;
	}
	// Zero keeps the previous scale and avoids a division by zero; 2.0 stores 0.5.
	if (noise_scale != 0.0f) {
		current_noise_scale = 1.0f / noise_scale;
	}
	glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[fb_id].fbo);
	current_framebuffer = fb_id;
}

void gfx_opengl_clear_framebuffer(bool color, bool depth)
{
	// glClear obeys the scissor rectangle, so the test is off for the clear. It is switched on
	// afterwards unconditionally: the back-end counts on it being enabled.
	glDisable(GL_SCISSOR_TEST);
	GLbitfield mask = 0;
	if (color) {
		glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
		mask |= GL_COLOR_BUFFER_BIT;
	}
	if (depth) {
		// glClear leaves depth untouched while depth writes are masked; the mask in
		// `current_depth_mask` is put back after the clear.
		glDepthMask(GL_TRUE);
		mask |= GL_DEPTH_BUFFER_BIT;
	}
	glClear(mask);
	glDepthMask(current_depth_mask ? GL_TRUE : GL_FALSE);
	glEnable(GL_SCISSOR_TEST);
}

void gfx_opengl_resolve_msaa_color_buffer(int fb_id_dst, int fb_id_src)
{
	if (!gfx_framebuffers_enabled || !s_valid(fb_id_dst) || !s_valid(fb_id_src)) {
		return;
	}
	const Framebuffer &dst = framebuffers[fb_id_dst];
	const Framebuffer &src = framebuffers[fb_id_src];
	glDisable(GL_SCISSOR_TEST);
	glBindFramebuffer(GL_READ_FRAMEBUFFER, src.fbo);
	glBindFramebuffer(GL_DRAW_FRAMEBUFFER, dst.fbo);
	// GL rejects a blit from a multisampled source whose two rectangles differ in size, so both
	// targets need the same dimensions.
	glBlitFramebuffer(0, 0, (GLint)src.width, (GLint)src.height, 0, 0, (GLint)dst.width, (GLint)dst.height,
		GL_COLOR_BUFFER_BIT, GL_NEAREST);
	s_bindCurrent();
	glEnable(GL_SCISSOR_TEST);
}

void gfx_opengl_copy_framebuffer(int fb_dst, int fb_src, int left, int top, bool flip_y, bool use_back)
{
	if (!gfx_framebuffers_enabled || !s_valid(fb_dst) || !s_valid(fb_src)) {
		return;
	}
	const Framebuffer &dst = framebuffers[fb_dst];
	const Framebuffer &src = framebuffers[fb_src];
	GLint x0, y0, x1, y1;
	// A negative left or top takes the whole source, scaled to the destination. Otherwise a piece
	// of the destination's size is copied unscaled: left 10, top 20 into 320x240 reads x 10 to 330
	// and y 20 to 260.
	if (left < 0 || top < 0) {
		x0 = 0;
		y0 = 0;
		x1 = (GLint)src.width;
		y1 = (GLint)src.height;
	} else {
		x0 = left;
		y0 = top;
		x1 = left + (GLint)dst.width;
		y1 = top + (GLint)dst.height;
	}
	glDisable(GL_SCISSOR_TEST);
	glBindFramebuffer(GL_READ_FRAMEBUFFER, src.fbo);
	glBindFramebuffer(GL_DRAW_FRAMEBUFFER, dst.fbo);
	if (fb_src != 0) {
		glReadBuffer(GL_COLOR_ATTACHMENT0);
	} else {
		// OpenGL ES has no GL_FRONT read buffer for the window, so the back buffer is read there
		// whatever was asked.
		glReadBuffer((use_back || gl_es) ? GL_BACK : GL_FRONT);
	}
	if (flip_y) {
		// Swapping the destination's y ends mirrors the picture: at height 240, source row 0 lands
		// in row 239.
		glBlitFramebuffer(x0, y0, x1, y1, 0, (GLint)dst.height, (GLint)dst.width, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
	} else {
		glBlitFramebuffer(x0, y0, x1, y1, 0, 0, (GLint)dst.width, (GLint)dst.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
	}
	s_bindCurrent();
	// GL_BACK is valid just for the default framebuffer and GL_COLOR_ATTACHMENT0 just for
	// framebuffer objects, so the choice follows what was bound again above.
	glReadBuffer(current_framebuffer == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0);
	glEnable(GL_SCISSOR_TEST);
}

uint32_t gfx_opengl_get_framebuffer_texture_id(int fb_id)
{
	return s_valid(fb_id) ? framebuffers[fb_id].clrbuf : 0;
}

void gfx_opengl_select_texture_fb(int fb_id)
{
	if (!s_valid(fb_id)) {
		return;
	}
	// This binding is meant to last, so it goes through the record, and unit 0 becomes the active
	// one.
	gfx_opengl_bind_texture(0, framebuffers[fb_id].clrbuf);
	gfx_opengl_remember_linear(0, true);
}
