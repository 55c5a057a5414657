/*
 * Skin capture: the GUI's skin tools ask for the texture a character wears.
 * While a capture is requested, every texture imported inside a framebuffer
 * pass (the character preview draws into its own framebuffer) is offered as
 * a candidate; when the pass ends the largest one (the earliest on ties) is
 * the result, which the GUI polls and reads back itself.
 *
 * The same module hands out the preview's override skin: when the GUI has
 * one, it replaces the first texture imported in each framebuffer pass.
 */
#include "gfx_pc_internal.h"
#include "qvgui.h"
#include "system.h"

namespace {

struct skin_capture_candidate_t {
	uint32_t tex_id;
	int32_t width, height;
	int32_t fmt, siz, tile;
	uint64_t area;
};

#define SKIN_CAPTURE_MAX_CANDIDATES 32

bool s_SkinCaptureRequested;
bool s_SkinCaptureComplete;
bool s_SkinOverrideUsedThisFrame;
uint32_t s_SkinCapturedTexId;
int32_t s_SkinCapturedWidth;
int32_t s_SkinCapturedHeight;
int32_t s_SkinCaptureAttempts;
skin_capture_candidate_t s_SkinCaptureCandidates[SKIN_CAPTURE_MAX_CANDIDATES];
int32_t s_SkinCaptureCandidateCount;

void s_reset(bool requested)
{
	s_SkinCaptureRequested = requested;
	s_SkinCaptureAttempts = 0;
	s_SkinCapturedTexId = 0;
	s_SkinCapturedWidth = 0;
	s_SkinCapturedHeight = 0;
	s_SkinCaptureComplete = false;
	skinCaptureResetCandidates();
}

} // namespace

void skinCaptureResetCandidates(void)
{
	s_SkinCaptureCandidateCount = 0;
}

void skinCaptureObserveCandidate(uint32_t tex_id, int32_t width, int32_t height, int32_t fmt, int32_t siz, int32_t tile)
{
	if (tex_id == 0 || width <= 0 || height <= 0) {
		return;
	}
	const uint64_t area = (uint64_t)width * (uint64_t)height;
	for (int32_t i = 0; i < s_SkinCaptureCandidateCount; i++) {
		skin_capture_candidate_t &c = s_SkinCaptureCandidates[i];
		if (c.tex_id == tex_id) {
			if (area > c.area) {
				c.width = width;
				c.height = height;
				c.area = area;
			}
			return;
		}
	}
	if (s_SkinCaptureCandidateCount < SKIN_CAPTURE_MAX_CANDIDATES) {
		s_SkinCaptureCandidates[s_SkinCaptureCandidateCount++] = {tex_id, width, height, fmt, siz, tile, area};
	}
}

bool gfx_skin_capture_requested(void)
{
	return s_SkinCaptureRequested;
}

uint32_t gfx_skin_override_take(void)
{
	if (s_SkinOverrideUsedThisFrame || !qvguiCharPreviewHasSkinOverride()) {
		return 0;
	}
	const uint32_t id = qvguiCharPreviewGetSkinOverrideTexId();
	if (id != 0) {
		s_SkinOverrideUsedThisFrame = true;
	}
	return id;
}

void gfx_skin_capture_begin_pass(void)
{
	s_SkinOverrideUsedThisFrame = false;
	// Each pass is judged on its own textures.
	if (s_SkinCaptureRequested) {
		skinCaptureResetCandidates();
	}
}

void gfx_skin_capture_end_pass(void)
{
	if (!s_SkinCaptureRequested) {
		return;
	}
	if (s_SkinCaptureCandidateCount == 0) {
		s_SkinCaptureAttempts++;
		if (s_SkinCaptureAttempts <= 3 || s_SkinCaptureAttempts % 30 == 0) {
			sysLogPrintf(LOG_NOTE, "skin_capture.gfx: no capture candidates this pass (attempt=%d)",
				s_SkinCaptureAttempts);
		}
		return;
	}
	int32_t best = 0;
	for (int32_t i = 1; i < s_SkinCaptureCandidateCount; i++) {
		if (s_SkinCaptureCandidates[i].area > s_SkinCaptureCandidates[best].area) {
			best = i;
		}
	}
	const skin_capture_candidate_t &b = s_SkinCaptureCandidates[best];
	s_SkinCapturedTexId = b.tex_id;
	s_SkinCapturedWidth = b.width;
	s_SkinCapturedHeight = b.height;
	s_SkinCaptureComplete = true;
	s_SkinCaptureRequested = false;
	s_SkinCaptureAttempts = 0;
	sysLogPrintf(LOG_NOTE, "skin_capture.gfx: selected best tex=%u size=%dx%d area=%llu candidates=%d", b.tex_id,
		b.width, b.height, (unsigned long long)b.area, s_SkinCaptureCandidateCount);
	for (int32_t i = 0; i < s_SkinCaptureCandidateCount; i++) {
		const skin_capture_candidate_t &c = s_SkinCaptureCandidates[i];
		sysLogPrintf(LOG_NOTE, "skin_capture.gfx: candidate[%d] tex=%u size=%dx%d fmt=%d siz=%d tile=%d area=%llu", i,
			c.tex_id, c.width, c.height, c.fmt, c.siz, c.tile, (unsigned long long)c.area);
	}
}

void gfxSkinCaptureRequest(void)
{
	s_reset(true);
}

void gfxSkinCaptureClear(void)
{
	s_reset(false);
}

bool gfxSkinCaptureIsComplete(void)
{
	return s_SkinCaptureComplete;
}

void gfxSkinCaptureGetResult(uint32_t *tex_id, int32_t *width, int32_t *height)
{
	if (tex_id) {
		*tex_id = s_SkinCapturedTexId;
	}
	if (width) {
		*width = s_SkinCapturedWidth;
	}
	if (height) {
		*height = s_SkinCapturedHeight;
	}
}

void gfxSkinCaptureFinalizeFbo(void)
{
}
