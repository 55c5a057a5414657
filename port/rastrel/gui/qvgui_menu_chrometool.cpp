/*
 * The modding hub's "Menu Style" tool: an ordinary image becomes a UI
 * chrome frame, the nine-slice the GUI draws around menu panels.
 *
 * The order of the work: the source is decoded once (sized first, so a
 * small file cannot make the decoder allocate a huge image); every change
 * of trims, centre cut, scale or desaturation reruns the processing, which
 * builds the output on the CPU by nearest-neighbour sampling (a big output
 * by rows on a few threads) and only then uploads it through the renderer's
 * GL loader (no GL in a headless run: the pixels still exist and the save
 * still works). The insets are kept in output pixels and, with proportional
 * insets, follow percentages of the output size. Saving writes
 * "ui_chrome_frame.tga" and "mod.json" into "<mods>/UI Chrome/<slug>/" (each
 * atomically), registers and activates the folder as a chrome style and
 * enables the mod.
 *
 * Every way into the tool (the hub activating it, the hub closing) runs
 * chromeToolReset, so the player always starts from the defaults; the
 * source, output and texture exist only while an image is loaded.
 *
 * Index:
 *   [SECTION] state
 *   [SECTION] pixels
 *   [SECTION] image and preview
 *   [SECTION] insets, presets and nine-slice
 *   [SECTION] files
 *   [SECTION] save
 *   [SECTION] page
 */
#include "qvgui_chrometool.h"

#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <stb_image.h>

#include "fs.h"
#include "gfx_gl_loader.h"
#include "gfx_opengl.h"
#include "modmgr.h"
#include "platform.h"
#include "qvgui_chrome.h"
#include "qvgui_filebrowser.h"
#include "qvgui_imgui.h"
#include "qvgui_mainmenu.h"
#include "qvgui_moddinghub_tools.h"
#include "qvgui_uitex.h"
#include "qvgui_widgets.h"
#include "system.h"

// The GUI library also links into test programs without the mod manager: there a save writes and registers the
// folder but has no mod to enable.
#pragma weak modmgrGetModsDir
#pragma weak modmgrSaveConfig

// [SECTION] state

char s_ChromeImgPath[1024];
// The buffer holds 95 characters plus the terminator. The folder name made from it keeps at most
// 63, so a long name survives in full only in mod.json.
char s_ChromeModName[96] = "my-ui-chrome";
char s_ChromeStatus[192];
bool s_ChromeStatusOk = true;
bool s_ChromeLrSymmetry = true;
bool s_ChromeTbSymmetry = true;
bool s_ChromeCenterTile = true;
bool s_ChromeEdgeTile = false;
bool s_ChromeDesaturate = false;
int s_ChromeDesaturatePct = 100;
// Trims count source pixels from each edge. They are stored as entered and may add up to more than
// the image; s_layout clamps them when they are used.
int s_ChromeTrimL, s_ChromeTrimR, s_ChromeTrimT, s_ChromeTrimB;
int s_ChromeScaleXPct = 100, s_ChromeScaleYPct = 100;
// The axis is an index into cutAxes: 0 leaves the image whole, 1 removes a band of rows, 2 a band
// of columns. The percentage is of the trimmed size, not of the source.
int s_ChromeCenterCutAxis, s_ChromeCenterCutPct;
int s_ChromeInsetL = 16, s_ChromeInsetR = 16, s_ChromeInsetT = 16, s_ChromeInsetB = 16;
bool s_ChromeProportionalInsets = true;
// With proportional insets on, these percentages are the master values and the pixel insets are
// worked out from them. With it off the direction reverses and the settings page recomputes these
// from the pixels.
float s_ChromeInsetLPct = 25.0f, s_ChromeInsetRPct = 25.0f, s_ChromeInsetTPct = 25.0f, s_ChromeInsetBPct = 25.0f;
float s_ChromeBorderScale = 1.0f;
int s_ChromeImgW, s_ChromeImgH;
// Size of the processed picture. It describes s_ChromePreviewPixels and changes together with that
// buffer.
int s_ChromeOutW, s_ChromeOutH;
// Decoder memory, four bytes a pixel, to be given back with stbi_image_free. The processing only
// reads it, so each change starts again from the untouched source.
u8 *s_ChromePixels;
// Grown and shrunk with realloc and so released with free, unlike the source pixels. This buffer
// is what the save writes out.
u8 *s_ChromePreviewPixels;
u32 s_ChromePreviewTex;
// Size of the storage the texture currently has. A mismatch with the output size makes s_upload
// allocate again instead of updating in place.
int s_ChromePreviewTexW, s_ChromePreviewTexH;

static const char *const cutAxes[] = { "None", "Vertical (height)", "Horizontal (width)" };

static void s_status(bool ok, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
// Text beyond 191 bytes is cut off by vsnprintf. The format attribute on the declaration lets the
// compiler check the arguments against the format.
static void s_status(bool ok, const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	vsnprintf(s_ChromeStatus, sizeof(s_ChromeStatus), fmt, ap);
	va_end(ap);
	s_ChromeStatusOk = ok;
	// One line per player action: the status says what happened and what to change.
	sysLogPrintf(ok ? LOG_NOTE : LOG_WARNING, "MODHUB: menu style: %s", s_ChromeStatus);
}

// [SECTION] pixels

namespace {

// The geometry between source and output: what the trims leave, what the centre cut takes out of
// that, and the size once the two remaining halves are joined. A 100 pixel width with 10 trimmed
// on both sides gives cropW 80; a horizontal cut of 40% gives cutX 32 and stitchedW 48.
struct ChromeLayout {
	int cropW, cropH, cutX, cutY, stitchedW, stitchedH;
};

// Both the size calculation and the pixel loop take their geometry from here, so the buffer a
// caller sizes and the columns and rows that are read follow the same clamping.
ChromeLayout s_layout(int w, int h, const ChromeProcessParams *p)
{
	ChromeLayout l{};
	const int tl = std::clamp(p->trimL, 0, std::max(0, w - 1));
	const int tr = std::clamp(p->trimR, 0, std::max(0, w - 1));
	const int tt = std::clamp(p->trimT, 0, std::max(0, h - 1));
	const int tb = std::clamp(p->trimB, 0, std::max(0, h - 1));
	// Each trim is limited on its own, so a pair can still exceed the width: trims of 9 and 9 on a
	// 10 pixel image give -8, and the floor makes that 1.
	l.cropW = std::max(1, w - tl - tr);
	l.cropH = std::max(1, h - tt - tb);
	// At most 90% goes, and the clamps below stop the cut at one pixel less than the crop. The
	// stitched size is therefore at least 1 on both axes, and the axis not being cut keeps its
	// full size.
	const int pct = std::clamp(p->cutPct, 0, 90);
	if (p->cutAxis == 1) {
		l.cutY = std::clamp(l.cropH * pct / 100, 0, l.cropH - 1);
	} else if (p->cutAxis == 2) {
		l.cutX = std::clamp(l.cropW * pct / 100, 0, l.cropW - 1);
	}
	l.stitchedW = l.cropW - l.cutX;
	l.stitchedH = l.cropH - l.cutY;
	return l;
}

// The result rounds down, with a floor of 1 and a ceiling of CHROME_MAX_DIM: 48 at 150% gives 72,
// 33 at 50% gives 16, and 1 at 10% gives 1 rather than an empty picture.
int s_outDim(int stitched, int scalePct)
{
	const long long prod = (long long)stitched * std::clamp(scalePct, 10, 400);
	const long long v = prod >= 100 ? prod / 100 : 1;
	return (int)std::min<long long>(v, CHROME_MAX_DIM);
}

} // namespace

// Call this first and allocate outW * outH * 4 bytes; chromeToolProcessPixels writes that many to
// its destination and cannot check the buffer's size itself.
void chromeToolOutputSize(int w, int h, const ChromeProcessParams *p, int *outW, int *outH)
{
	const ChromeLayout l = s_layout(w, h, p);
	*outW = s_outDim(l.stitchedW, p->scaleXPct);
	*outH = s_outDim(l.stitchedH, p->scaleYPct);
}

namespace {

// A pixel read as one word: where its R, G, B and A bytes land in it.
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
constexpr int kShiftR = 24, kShiftG = 16, kShiftB = 8, kShiftA = 0;
#else
// On a little-endian machine the first byte in memory, red, is the lowest byte of the word. Wrong
// shifts here would weight the wrong channels and alter alpha.
constexpr int kShiftR = 0, kShiftG = 8, kShiftB = 16, kShiftA = 24;
#endif

/* Desaturates a row already sampled into place. Whole contiguous pixels (not read through the column table) let the
 * loop vectorise; the arithmetic is the same, in double, so every pixel comes out as before. */
inline __attribute__((always_inline)) void s_desaturateRowBody(u8 *row, int n, double t)
{
	for (int x = 0; x < n; x++) {
		u32 v;
		// Copying through memcpy keeps the word access valid for a byte buffer of any alignment,
		// and compilers turn it into a plain load.
		memcpy(&v, row + (size_t)x * 4, 4);
		const double r = (int)((v >> kShiftR) & 0xffu);
		const double g = (int)((v >> kShiftG) & 0xffu);
		const double b = (int)((v >> kShiftB) & 0xffu);
		// The weights add up to 1, so each result lies between the old channel and the grey value
		// and needs no clamp. For (200, 100, 50) the luma is 124.2; with t = 0.5 the channels
		// become 162.1, 112.1 and 87.1, stored as 162, 112 and 87.
		const double luma = 0.299 * r + 0.587 * g + 0.114 * b;
		const u32 outR = (u32)(int)((luma - r) * t + r);
		const u32 outG = (u32)(int)((luma - g) * t + g);
		const u32 outB = (u32)(int)((luma - b) * t + b);
		// Alpha is carried over as it was; only the three colour bytes are replaced.
		v = (v & (0xffu << kShiftA)) | (outR << kShiftR) | (outG << kShiftG) | (outB << kShiftB);
		memcpy(row + (size_t)x * 4, &v, 4);
	}
}

typedef void (*DesaturateRowFn)(u8 *row, int n, double t);

// The build's baseline instruction set, used where no wider variant applies. The body is forced
// inline so that each wrapper compiles it for its own target.
void s_desaturateRow(u8 *row, int n, double t)
{
	s_desaturateRowBody(row, n, t);
}

#if defined(__x86_64__) || defined(__i386__)
/* The same loop on wider vectors: doubles two to a register are most of the processing's time. Each lane rounds as
 * the scalar code does (no fused multiply-adds: the build turns contraction off), so the pixels stay the same. */
__attribute__((target("avx2"))) void s_desaturateRowAvx2(u8 *row, int n, double t)
{
	s_desaturateRowBody(row, n, t);
}

// Must run only after the CPU check in s_desaturateRowFn; on a processor without these
// instructions it would stop with an illegal instruction.
__attribute__((target("avx512f"))) void s_desaturateRowAvx512(u8 *row, int n, double t)
{
	s_desaturateRowBody(row, n, t);
}
#endif

// The choice is made at run time, widest first: processors with AVX-512 also report AVX2, so the
// opposite order would leave the wider variant unused.
DesaturateRowFn s_desaturateRowFn(void)
{
#if defined(__x86_64__) || defined(__i386__)
	if (__builtin_cpu_supports("avx512f")) {
		return s_desaturateRowAvx512;
	}
	if (__builtin_cpu_supports("avx2")) {
		return s_desaturateRowAvx2;
	}
#endif
	return s_desaturateRow;
}

/* A 4096 x 4096 output is redone at every slider step: big outputs are shared out by rows over a few threads. */
int s_rowSlices(int outW, int outH)
{
	// One slice for each 262144 output pixels, up to 8. A 1024 x 1024 output gets 4 slices, and a
	// 512 x 256 one gets 0, which the last line raises to 1.
	constexpr long long kSlicePixels = 1 << 18;
	const unsigned cores = std::thread::hardware_concurrency();
	long long slices = std::min<long long>((long long)outW * outH / kSlicePixels, 8);
	// With no more slices than rows, every slice has at least one row to do.
	slices = std::min<long long>(slices, outH);
	// hardware_concurrency may return 0 when the count is unknown; the limit is then skipped
	// instead of bringing the slices down to zero.
	if (cores && slices > cores) {
		slices = cores;
	}
	return (int)std::max<long long>(slices, 1);
}

} // namespace

// Works on plain buffers and touches none of the tool's state. The output size is passed in, not
// recomputed, and src and dst must not overlap because the threads read one while writing the
// other.
void chromeToolProcessPixels(const u8 *src, int w, int h, const ChromeProcessParams *p, u8 *dst, int outW,
	int outH)
{
	if (!src || !dst || w <= 0 || h <= 0 || outW <= 0 || outH <= 0) {
		return;
	}
	const ChromeLayout l = s_layout(w, h, p);
	// The stored trims may exceed the image; the read offsets are the clamped ones, as in the crop size.
	const int tl = std::clamp(p->trimL, 0, w - 1);
	const int tt = std::clamp(p->trimT, 0, h - 1);
	const double t = std::clamp(p->desat, 0.0, 1.0);
	// Held as 64-bit values so that the products with x and y in the sampling cannot overflow an
	// int.
	const long long sw = std::max(l.stitchedW, 1), sh = std::max(l.stitchedH, 1);
	// The source column of each output column is the same on every row: worked out once.
	std::vector<u32> col((size_t)outW);
	for (int x = 0; x < outW; x++) {
		// Nearest neighbour, rounding down: an output 96 wide from 48 columns reads each column
		// twice, and one 24 wide reads every second column.
		int sx = (int)(sw * x / outW);
		// The cut band sits in the middle, so columns from half the stitched width onward jump
		// over it. With cropW 80, cutX 32 and an output of 48, x = 23 reads crop column 23, x = 24
		// reads column 56, and x = 47 reads column 79, the last one.
		if (p->cutAxis == 2 && l.cutX > 0 && sx >= l.stitchedW / 2) {
			sx += l.cutX;
		}
		sx = std::min(sx, l.cropW - 1);
		// The table holds byte offsets into a row, not column numbers: crop column 56 after a left
		// trim of 10 is source column 66, stored as 264.
		col[(size_t)x] = (u32)std::clamp(tl + sx, 0, w - 1) * 4;
	}
	// Looked up once a call, so the CPU check is not repeated for each row.
	const DesaturateRowFn desaturateRow = s_desaturateRowFn();
	// Each slice writes only its own rows of dst and reads what no one writes.
	const int slices = s_rowSlices(outW, outH);
	auto rows = [&](int slice) {
		// Each slice ends where the next begins, so rows are neither skipped nor done twice. Ten
		// rows in three slices fall as 0-2, 3-5 and 6-9.
		const int y0 = (int)((long long)outH * slice / slices), y1 = (int)((long long)outH * (slice + 1) / slices);
		for (int y = y0; y < y1; y++) {
			int sy = (int)(sh * y / outH);
			// The same jump as for the columns, now for the rows of a vertical cut. cutX and cutY
			// are not both set, as there is only one axis.
			if (p->cutAxis == 1 && l.cutY > 0 && sy >= l.stitchedH / 2) {
				sy += l.cutY;
			}
			sy = std::min(sy, l.cropH - 1);
			const int ry = std::clamp(tt + sy, 0, h - 1);
			const u8 *row = src + (size_t)ry * w * 4;
			u8 *out = dst + (size_t)y * outW * 4;
			for (int x = 0; x < outW; x++) {
				memcpy(out + (size_t)x * 4, row + col[(size_t)x], 4);
			}
			// Desaturation runs on the row just copied, in dst, while it is still in the cache. At
			// zero it is skipped and the row stays a byte-for-byte copy of the sampled pixels.
			if (t > 0.0) {
				desaturateRow(out, outW, t);
			}
		}
	};
	std::vector<std::thread> helpers;
	// Reserved before any thread starts, so emplace_back has no need to reallocate and cannot fail
	// for that reason with threads already running.
	helpers.reserve((size_t)slices - 1);
	// Equal to slices means nothing is left over for the caller. If starting slice 5 of 8 fails,
	// this becomes 5: helpers do 1 to 4, and the caller does 0, then 5, 6 and 7.
	int inlineFrom = slices;
	for (int s = 1; s < slices; s++) {
		try {
			helpers.emplace_back(rows, s);
		} catch (const std::system_error &) {
			// No thread to be had: the caller does the rest.
			inlineFrom = s;
			break;
		}
	}
	// The calling thread takes slice 0 itself, so a small output with one slice starts no threads
	// at all.
	rows(0);
	for (int s = inlineFrom; s < slices; s++) {
		rows(s);
	}
	// The helpers use this function's locals by reference, so it must not return before they
	// finish. Destroying a std::thread that has not been joined would also terminate the program.
	for (std::thread &th : helpers) {
		th.join();
	}
}

// [SECTION] image and preview

static ChromeProcessParams s_params(void)
{
	ChromeProcessParams p{};
	p.trimL = s_ChromeTrimL;
	p.trimR = s_ChromeTrimR;
	p.trimT = s_ChromeTrimT;
	p.trimB = s_ChromeTrimB;
	p.scaleXPct = s_ChromeScaleXPct;
	p.scaleYPct = s_ChromeScaleYPct;
	p.cutAxis = s_ChromeCenterCutAxis;
	p.cutPct = s_ChromeCenterCutPct;
	// The percentage becomes 0.0 to 1.0. With the checkbox off the amount is 0 whatever the slider
	// holds, so the slider's value is still there when it is switched on again.
	p.desat = s_ChromeDesaturate ? std::min(1.0, std::max(0, s_ChromeDesaturatePct) / 100.0) : 0.0;
	return p;
}

// Clears the pointers, the handle and the sizes along with the memory, so a second call finds
// nothing to release. Trims, insets and the other settings are left for the caller to reset.
void chromeToolReleaseImage(void)
{
	if (s_ChromePreviewTex) {
		const GLuint t = s_ChromePreviewTex;
		gfxGlWithContext([&] {
			// The GL entry points are function pointers that stay null when no GL was loaded,
			// hence the test before the call.
			if (glDeleteTextures) {
				glDeleteTextures(1, &t);
			}
		});
	}
	s_ChromePreviewTex = 0;
	if (s_ChromePixels) {
		stbi_image_free(s_ChromePixels);
	}
	s_ChromePixels = nullptr;
	free(s_ChromePreviewPixels);
	s_ChromePreviewPixels = nullptr;
	s_ChromeImgW = s_ChromeImgH = 0;
	s_ChromeOutW = s_ChromeOutH = 0;
	s_ChromePreviewTexW = s_ChromePreviewTexH = 0;
}

// Adding 0.5 before the cast rounds to the nearest pixel: 25% of an output 130 wide is 32.5, which
// becomes 33. It needs a current output size, so it runs after s_ChromeOutW and s_ChromeOutH are
// set.
static void s_insetsFromPct(void)
{
	s_ChromeInsetL = (int)(s_ChromeOutW * s_ChromeInsetLPct / 100.0f + 0.5f);
	s_ChromeInsetR = (int)(s_ChromeOutW * s_ChromeInsetRPct / 100.0f + 0.5f);
	s_ChromeInsetT = (int)(s_ChromeOutH * s_ChromeInsetTPct / 100.0f + 0.5f);
	s_ChromeInsetB = (int)(s_ChromeOutH * s_ChromeInsetBPct / 100.0f + 0.5f);
}

static void s_upload(void)
{
	const int w = s_ChromeOutW, h = s_ChromeOutH;
	const u8 *px = s_ChromePreviewPixels;
	GLuint tex = s_ChromePreviewTex;
	// An update in place is valid only for storage of the same size; any change of trims, cut or
	// scale that alters the output size asks for new storage.
	bool full = w != s_ChromePreviewTexW || h != s_ChromePreviewTexH;
	bool uploaded = false;
	// The render thread holds the context while it runs: the upload waits for it.
	gfxGlWithContext([&] {
		if (!glGenTextures || !glBindTexture || !glTexImage2D || !glTexParameteri) {
			return; // no GL (a headless run): the pixels are all the save needs
		}
		if (!tex) {
			glGenTextures(1, &tex);
			if (!tex) {
				return;
			}
			// A new texture name has no storage yet, so its first upload must be a full one even
			// if the remembered size happens to match.
			full = true;
		}
		glBindTexture(GL_TEXTURE_2D, tex);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
		if (glPixelStorei) {
			// Rows of four-byte pixels end on a multiple of 4, so this alignment matches the
			// tightly packed buffer. Setting it here overrides whatever value other code left in
			// the context.
			glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
		}
		// The in-place update comes with a later group of entry points; without it every upload is a full one.
		if (full || !glTexSubImage2D) {
			glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
		} else {
			glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px);
		}
		glBindTexture(GL_TEXTURE_2D, 0);
		uploaded = true;
	});
	s_ChromePreviewTex = tex;
	// The size is recorded only after an upload that took place. When GL was not available, the
	// next call still sees a mismatch and tries a full upload.
	if (uploaded && full) {
		s_ChromePreviewTexW = w;
		s_ChromePreviewTexH = h;
	}
}

// Call this after changing any setting that affects the pixels. The order matters: size, buffer,
// insets, pixels, upload, and last the inset limits, which depend on the new output size.
void chromeToolUpdatePreviewTexture(void)
{
	if (!s_ChromePixels || s_ChromeImgW <= 0 || s_ChromeImgH <= 0) {
		return;
	}
	const ChromeProcessParams p = s_params();
	int w = 0, h = 0;
	chromeToolOutputSize(s_ChromeImgW, s_ChromeImgH, &p, &w, &h);
	const size_t bytes = (size_t)w * h * 4;
	// If realloc fails, the old buffer stays valid. Returning before the sizes change keeps that
	// buffer and s_ChromeOutW and s_ChromeOutH in agreement, so the previous preview remains
	// usable.
	u8 *buf = (u8 *)realloc(s_ChromePreviewPixels, bytes);
	if (!buf) {
		s_status(false, "Preview alloc failed (%dx%d, %.1f MB) — reduce scale or image size", w, h,
			bytes / 1048576.0);
		return;
	}
	s_ChromePreviewPixels = buf;
	s_ChromeOutW = w;
	s_ChromeOutH = h;
	// This is how the borders follow the scale: an output going from 200 to 400 wide at 25% moves
	// the left inset from 50 to 100. With the option off, the pixel insets stay put and are only
	// limited at the end.
	if (s_ChromeProportionalInsets) {
		s_ChromeInsetLPct = std::clamp(s_ChromeInsetLPct, 0.0f, 50.0f);
		s_ChromeInsetRPct = std::clamp(s_ChromeInsetRPct, 0.0f, 50.0f);
		s_ChromeInsetTPct = std::clamp(s_ChromeInsetTPct, 0.0f, 50.0f);
		s_ChromeInsetBPct = std::clamp(s_ChromeInsetBPct, 0.0f, 50.0f);
		s_insetsFromPct();
	}
	chromeToolProcessPixels(s_ChromePixels, s_ChromeImgW, s_ChromeImgH, &p, buf, w, h);
	s_upload();
	chromeToolKeepInsetsDrawable();
}

bool chromeToolLoadImageMemory(const u8 *data, size_t len)
{
	int w = 0, h = 0, comp = 0;
	// The length limit also keeps the casts to int for the decoder in range.
	if (!data || !len || len > CHROME_MAX_FILE_BYTES) {
		s_status(false, "Load failed: %s", !data || !len ? "empty file" : "file larger than 64 MB");
		return false;
	}
	// The size first: a small file must not make the decoder allocate a huge image.
	const bool known = stbi_info_from_memory(data, (int)len, &w, &h, &comp) != 0;
	// A top-down BMP reports a negative height here (the decoder itself gives the size).
	w = w == INT_MIN ? 0 : abs(w);
	// INT_MIN has no positive counterpart, so abs would overflow on it; it becomes 0 and is
	// refused below with the other invalid sizes.
	h = h == INT_MIN ? 0 : abs(h);
	if (!known || w <= 0 || h <= 0) {
		const char *why = stbi_failure_reason();
		s_status(false, "Load failed: %s", why ? why : "unknown");
		return false;
	}
	if (w > CHROME_MAX_DIM || h > CHROME_MAX_DIM) {
		s_status(false, "Image too large (%dx%d). Max %d x %d — downscale in an editor first.", w, h, CHROME_MAX_DIM,
			CHROME_MAX_DIM);
		return false;
	}
	// The final 4 asks for RGBA whatever the file contains, which is the layout all the later
	// steps assume. The decoder overwrites w and h with its own values, so they are checked again.
	u8 *px = stbi_load_from_memory(data, (int)len, &w, &h, &comp, 4);
	if (!px || w <= 0 || h <= 0) {
		const char *why = stbi_failure_reason();
		if (px) {
			stbi_image_free(px);
		}
		s_status(false, "Load failed: %s", why ? why : "unknown");
		return false;
	}
	// The old image goes only now that the new one has been decoded, so a failed load leaves the
	// current work in place. After this the module owns px.
	chromeToolReleaseImage();
	s_ChromePixels = px;
	s_ChromeImgW = w;
	s_ChromeImgH = h;
	s_ChromeInsetLPct = s_ChromeInsetRPct = s_ChromeInsetTPct = s_ChromeInsetBPct = 25.0f;
	s_ChromeInsetL = s_ChromeInsetR = w / 4;
	s_ChromeInsetT = s_ChromeInsetB = h / 4;
	// Settings tied to the old image's size start over. Desaturation, symmetry, tile modes, border
	// scale and the mod name carry over to the next image.
	s_ChromeTrimL = s_ChromeTrimR = s_ChromeTrimT = s_ChromeTrimB = 0;
	s_ChromeScaleXPct = s_ChromeScaleYPct = 100;
	s_ChromeCenterCutAxis = 0;
	s_ChromeCenterCutPct = 0;
	chromeToolUpdatePreviewTexture();
	s_status(true, "Loaded %dx%d image", w, h);
	return true;
}

// An empty path returns false without touching the status line. Other failures explain themselves
// through s_status.
bool chromeToolLoadImage(const char *path)
{
	if (!path || !path[0]) {
		return false;
	}
	// The size is checked before the file is read, so an oversized file does not get loaded into
	// memory just to be refused.
	const s32 size = fsFileSize(path);
	if (size < 0 || size > CHROME_MAX_FILE_BYTES) {
		s_status(false, "Load failed: %s", size < 0 ? "cannot read file" : "file larger than 64 MB");
		return false;
	}
	u32 len = 0;
	u8 *data = (u8 *)fsFileLoad(path, &len);
	if (!data) {
		s_status(false, "Load failed: %s", "cannot read file");
		return false;
	}
	const bool ok = chromeToolLoadImageMemory(data, len);
	// The decoded pixels are separate memory, so the file's bytes can go whether or not the load
	// worked.
	free(data);
	return ok;
}

// [SECTION] insets, presets and nine-slice

void chromeToolKeepInsetsDrawable(void)
{
	s_ChromeInsetL = std::max(0, s_ChromeInsetL);
	s_ChromeInsetR = std::max(0, s_ChromeInsetR);
	s_ChromeInsetT = std::max(0, s_ChromeInsetT);
	s_ChromeInsetB = std::max(0, s_ChromeInsetB);
	// A column must remain between the two borders for the centre. The left inset is kept and the
	// right one gives way: insets of 50 and 50 on an output 100 wide become 50 and 49. Top and
	// bottom follow the same rule, with the bottom giving way.
	if (s_ChromeInsetL + s_ChromeInsetR >= s_ChromeOutW) {
		s_ChromeInsetR = std::max(0, s_ChromeOutW - s_ChromeInsetL - 1);
	}
	if (s_ChromeInsetT + s_ChromeInsetB >= s_ChromeOutH) {
		s_ChromeInsetB = std::max(0, s_ChromeOutH - s_ChromeInsetT - 1);
	}
}

// Cuts the middle of the longer side until it about equals the shorter one, measured after the
// trims. A crop of 100 x 150 gives 50 * 100 / 150 = 33%, which removes 49 rows and leaves 100 x
// 101; the whole percentage is why it is only nearly square.
void chromeToolApplySquarePreset(void)
{
	if (!s_ChromePixels) {
		return;
	}
	const int cropW = std::max(1, s_ChromeImgW - s_ChromeTrimL - s_ChromeTrimR);
	const int cropH = std::max(1, s_ChromeImgH - s_ChromeTrimT - s_ChromeTrimB);
	if (cropW < cropH) {
		s_ChromeCenterCutAxis = 1;
		s_ChromeCenterCutPct = (int)((long long)(cropH - cropW) * 100 / cropH);
	} else if (cropH < cropW) {
		s_ChromeCenterCutAxis = 2;
		s_ChromeCenterCutPct = (int)((long long)(cropW - cropH) * 100 / cropW);
	} else {
		s_ChromeCenterCutAxis = 0;
		s_ChromeCenterCutPct = 0;
	}
	// Shapes longer than about 10 to 1 reach this limit and stay oblong.
	s_ChromeCenterCutPct = std::clamp(s_ChromeCenterCutPct, 0, 90);
	chromeToolUpdatePreviewTexture();
}

// The frame preview and mod.json both take the scale from here, so the corners on screen and the
// saved ones are computed from the same number.
static float s_borderScale(void)
{
	return std::clamp(s_ChromeBorderScale, 0.25f, 4.0f);
}

// Describes the frame as currently set. The source insets are in output pixels and so match the
// processed picture, not the loaded one. The destination insets are those times the border scale,
// rounded: 25 at 1.5 is 37.5 and becomes 38. Fields not set here stay zero from the memset.
void chromeToolBuildDef(nineslice_def *out)
{
	memset(out, 0, sizeof(*out));
	const float bs = s_borderScale();
	out->src_left = s_ChromeInsetL;
	out->src_right = s_ChromeInsetR;
	out->src_top = s_ChromeInsetT;
	out->src_bottom = s_ChromeInsetB;
	out->dst_left = (s32)(s_ChromeInsetL * bs + 0.5f);
	out->dst_right = (s32)(s_ChromeInsetR * bs + 0.5f);
	out->dst_top = (s32)(s_ChromeInsetT * bs + 0.5f);
	out->dst_bottom = (s32)(s_ChromeInsetB * bs + 0.5f);
	out->has_split = 1;
	out->has_per_edge_mode = 1;
	// 1 means tile and 0 means stretch, the same choice that chromeToolBuildModJson writes as
	// words. The four edges share one setting.
	const s32 edge = s_ChromeEdgeTile ? 1 : 0;
	out->top_mode = out->bottom_mode = out->left_mode = out->right_mode = edge;
	out->center_mode = s_ChromeCenterTile ? 1 : 0;
}

// [SECTION] files

void chromeToolSanitizeSlug(const char *name, char *out, size_t outSize)
{
	if (!out || !outSize) {
		return;
	}
	// At most 63 characters, matching the 64 byte buffer in chromeToolSaveMod. Characters outside
	// letters, digits, space, hyphen and underscore are dropped, including dots and slashes, so
	// the result is a single folder name: "My Chrome!" becomes "my-chrome". A name with nothing
	// usable gives an empty string, which the save refuses.
	const size_t cap = std::min<size_t>(outSize - 1, 63);
	size_t n = 0;
	for (const char *c = name ? name : ""; *c && n < cap; c++) {
		const char ch = *c;
		if (ch == ' ') {
			out[n++] = '-';
		} else if (ch >= 'A' && ch <= 'Z') {
			out[n++] = (char)(ch - 'A' + 'a');
		} else if ((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-' || ch == '_') {
			out[n++] = ch;
		}
	}
	out[n] = '\0';
}

void chromeToolJsonEscape(const char *in, char *out, size_t outSize)
{
	if (!out || !outSize) {
		return;
	}
	size_t n = 0;
	// Read as unsigned so that UTF-8 bytes from 0x80 up do not look negative and fall under the
	// control character test; they are copied as they are.
	for (const unsigned char *c = (const unsigned char *)(in ? in : ""); *c; c++) {
		// The longest escape is six characters and needs a terminator after it. Stopping with
		// fewer than 8 bytes left means the text can be cut short but an escape is not cut in
		// half.
		if (outSize - n < 8) {
			break;
		}
		switch (*c) {
		case '"': n += (size_t)snprintf(out + n, outSize - n, "\\\""); break;
		case '\\': n += (size_t)snprintf(out + n, outSize - n, "\\\\"); break;
		case '\b': n += (size_t)snprintf(out + n, outSize - n, "\\b"); break;
		case '\t': n += (size_t)snprintf(out + n, outSize - n, "\\t"); break;
		case '\n': n += (size_t)snprintf(out + n, outSize - n, "\\n"); break;
		case '\f': n += (size_t)snprintf(out + n, outSize - n, "\\f"); break;
		case '\r': n += (size_t)snprintf(out + n, outSize - n, "\\r"); break;
		default:
			if (*c < 0x20) {
				n += (size_t)snprintf(out + n, outSize - n, "\\u00%02x", *c);
			} else {
				out[n++] = (char)*c;
			}
		}
	}
	out[n] = '\0';
}

bool chromeToolWriteTga(const char *path, const u8 *rgba, int w, int h)
{
	// A TGA header stores width and height as 16-bit numbers, which sets the upper limit.
	if (!path || !rgba || w < 1 || h < 1 || w > 65535 || h > 65535) {
		return false;
	}
	u32 size = 0;
	u8 *tga = qvguiUiTexTgaEncode(rgba, (u32)w, (u32)h, &size);
	if (!tga) {
		return false;
	}
	char full[FS_PATH_MAX + 1];
	fsFullPath(path, full, sizeof(full));
	// fsFullPath can leave an empty string, in which case nothing is written. platWriteFileAtomic
	// reports success as 0, the reverse of the bool returned here.
	const bool ok = full[0] && platWriteFileAtomic(full, tga, size) == 0;
	free(tga);
	return ok;
}

// Writes the current settings as text. The slug goes in unescaped and must come from
// chromeToolSanitizeSlug, whose characters need no escaping; the display name may contain anything
// and is escaped first. The id built here must stay the same as the one chromeToolSaveMod enables.
bool chromeToolBuildModJson(const char *slug, char *out, size_t outSize)
{
	char name[384];
	chromeToolJsonEscape(s_ChromeModName, name, sizeof(name));
	const float bs = s_borderScale();
	const char *edge = s_ChromeEdgeTile ? "tile" : "stretch";
	const char *center = s_ChromeCenterTile ? "tile" : "stretch";
	// Rounds the same way as chromeToolBuildDef. A change to one must be made to the other, or the
	// saved frame will differ from the preview.
	auto dst = [bs](int inset) { return std::max(0, (int)(inset * bs + 0.5f)); };
	const int n = snprintf(out, outSize,
		"{\n"
		"  \"id\": \"user.%s.ui-chrome\",\n"
		"  \"name\": \"%s\",\n"
		"  \"version\": \"1.0.0\",\n"
		"  \"description\": \"Created in-game with Menu Style tool.\",\n"
		"  \"author\": \"Player\",\n"
		"  \"tags\": [\"chrome\", \"ui\", \"user\"],\n"
		"  \"enabled\": true,\n"
		"  \"chrome_authoring\": {\n"
		"    \"output_w\": %d,\n"
		"    \"output_h\": %d,\n"
		"    \"border_scale\": %.3f,\n"
		"    \"proportional_insets\": %s,\n"
		"    \"inset_pct\": { \"top\": %.3f, \"bottom\": %.3f, \"left\": %.3f, \"right\": %.3f }\n"
		"  },\n"
		"  \"components\": {\n"
		"    \"textures\": [\n"
		"      { \"id\": \"mod:%s_ui_chrome_frame\", \"file\": \"ui_chrome_frame.tga\" }\n"
		"    ],\n"
		"    \"nineslice\": [\n"
		"      {\n"
		"        \"id\": \"mod:%s_ui_chrome_frame\",\n"
		"        \"texture\": \"mod:%s_ui_chrome_frame\",\n"
		"        \"src_inset\": { \"top\": %d, \"bottom\": %d, \"left\": %d, \"right\": %d },\n"
		"        \"dst_corner_px\": { \"top\": %d, \"bottom\": %d, \"left\": %d, \"right\": %d },\n"
		"        \"top_mode\": \"%s\",\n"
		"        \"bottom_mode\": \"%s\",\n"
		"        \"left_mode\": \"%s\",\n"
		"        \"right_mode\": \"%s\",\n"
		"        \"center_mode\": \"%s\"\n"
		"      }\n"
		"    ]\n"
		"  }\n"
		"}\n",
		slug, name, s_ChromeOutW, s_ChromeOutH, bs, s_ChromeProportionalInsets ? "true" : "false",
		s_ChromeInsetTPct, s_ChromeInsetBPct, s_ChromeInsetLPct, s_ChromeInsetRPct, slug, slug, slug, s_ChromeInsetT,
		s_ChromeInsetB, s_ChromeInsetL, s_ChromeInsetR, dst(s_ChromeInsetT), dst(s_ChromeInsetB), dst(s_ChromeInsetL),
		dst(s_ChromeInsetR), edge, edge, edge, edge, center);
	// snprintf returns the length the whole text needs, so a value of outSize or more means the
	// JSON was cut off and must not be written.
	return n > 0 && (size_t)n < outSize;
}

// [SECTION] save

static bool s_makeDir(const char *path)
{
	// The second test accepts a folder that is already there, whatever fsCreateDir reports for it,
	// so saving again under the same name works.
	return fsCreateDir(path) || platIsDir(path);
}

// Steps run from the least to the most lasting: process, check the name, make the folders, write
// the files, then register and enable. Each failure sets a status and returns before the later
// steps.
bool chromeToolSaveMod(void)
{
	if (!s_ChromePixels) {
		s_status(false, "No image loaded");
		return false;
	}
	// Processed again so that the file matches the settings at this moment, not the last preview.
	chromeToolUpdatePreviewTexture();
	if (!s_ChromePreviewPixels || s_ChromeOutW <= 0 || s_ChromeOutH <= 0) {
		s_status(false, "Image processing failed");
		return false;
	}
	char slug[64];
	chromeToolSanitizeSlug(s_ChromeModName, slug, sizeof(slug));
	if (!slug[0]) {
		s_status(false, "Invalid mod name");
		return false;
	}
	// The mod manager's mods folder, never the working directory.
	const char *modsDir = modmgrGetModsDir ? modmgrGetModsDir() : nullptr;
	// Without a folder from the mod manager, "mods" is resolved through fsFullPath. The folders
	// are then made one level at a time, parent first.
	char mods[FS_PATH_MAX + 1];
	fsFullPath(modsDir && modsDir[0] ? modsDir : "mods", mods, sizeof(mods));
	if (!mods[0] || !s_makeDir(mods)) {
		s_status(false, "Could not create mods/");
		return false;
	}
	const std::string category = std::string(mods) + "/UI Chrome";
	if (!s_makeDir(category.c_str())) {
		s_status(false, "Could not create mods/UI Chrome/");
		return false;
	}
	const std::string folder = category + "/" + slug;
	if (!s_makeDir(folder.c_str())) {
		s_status(false, "Could not create %s", folder.c_str());
		return false;
	}
	// The picture is written before mod.json, so a new mod.json does not refer to a picture that
	// is yet to be written.
	if (!chromeToolWriteTga((folder + "/ui_chrome_frame.tga").c_str(), s_ChromePreviewPixels, s_ChromeOutW,
			s_ChromeOutH)) {
		s_status(false, "Failed writing TGA (dims %dx%d)", s_ChromeOutW, s_ChromeOutH);
		return false;
	}
	// Static to keep 4 KB off the stack, which means two saves must not run at the same time.
	static char json[4096];
	if (!chromeToolBuildModJson(slug, json, sizeof(json))) {
		s_status(false, "Failed writing mod.json");
		return false;
	}
	if (platWriteFileAtomic((folder + "/mod.json").c_str(), json, strlen(json)) != 0) {
		s_status(false, "Failed writing mod.json");
		return false;
	}
	sysLogPrintf(LOG_NOTE, "MODHUB: menu style saved to %s (%dx%d)", folder.c_str(), s_ChromeOutW, s_ChromeOutH);
	(void)qvguiThemeRegisterChromeModDir(folder.c_str(), 1);
	char id[128];
	snprintf(id, sizeof(id), "user.%s.ui-chrome", slug);
	// The config is saved only if the mod was found and enabled and the mod manager is linked in.
	// The files are already written by now, so the save counts as successful either way.
	if (hubRescanAndEnableMod(id) >= 0 && modmgrSaveConfig) {
		modmgrSaveConfig();
	}
	qvguiModManagerRefreshSnapshot();
	s_status(true, "Saved & activated: %s%s", slug, s_ChromeDesaturate ? " (desaturated for tinting)" : "");
	return true;
}

// [SECTION] page

void chromeToolReset(void)
{
	// Must precede the assignments only in that it clears the image state; the values below repeat
	// the initialisers at the top, and the two lists have to be kept alike.
	chromeToolReleaseImage();
	s_ChromeImgPath[0] = '\0';
	snprintf(s_ChromeModName, sizeof(s_ChromeModName), "%s", "my-ui-chrome");
	s_ChromeStatus[0] = '\0';
	s_ChromeStatusOk = true;
	s_ChromeLrSymmetry = s_ChromeTbSymmetry = true;
	s_ChromeCenterTile = true;
	s_ChromeEdgeTile = false;
	s_ChromeDesaturate = false;
	s_ChromeDesaturatePct = 100;
	s_ChromeTrimL = s_ChromeTrimR = s_ChromeTrimT = s_ChromeTrimB = 0;
	s_ChromeScaleXPct = s_ChromeScaleYPct = 100;
	s_ChromeCenterCutAxis = s_ChromeCenterCutPct = 0;
	s_ChromeInsetL = s_ChromeInsetR = s_ChromeInsetT = s_ChromeInsetB = 16;
	s_ChromeProportionalInsets = true;
	s_ChromeInsetLPct = s_ChromeInsetRPct = s_ChromeInsetTPct = s_ChromeInsetBPct = 25.0f;
	s_ChromeBorderScale = 1.0f;
}

static float s_fontScale(void)
{
	// A scale of zero or less would give the preset buttons no width, so 1 stands in for it.
	const float s = ImGui::GetIO().FontGlobalScale;
	return s > 0.0f ? s : 1.0f;
}

/* A change to one of a symmetric pair copies it to the other. */
template <typename T>
static void s_pair(bool changedA, bool changedB, bool sym, T *a, T *b)
{
	// If both report a change in the same frame, the first of the pair wins. Nothing is copied
	// while neither moves, so ticking the symmetry box does not even out the two sides until one
	// is next edited.
	if (sym && changedA) {
		*b = *a;
	} else if (sym && changedB) {
		*a = *b;
	}
}

void chromeToolRenderSettings(void)
{
	qvguiInputText("Mod Name", s_ChromeModName, sizeof(s_ChromeModName), 0);
	qvguiCheckbox("L/R symmetry", &s_ChromeLrSymmetry);
	qvguiCheckbox("T/B symmetry", &s_ChromeTbSymmetry);
	qvguiCheckbox("Center tile mode", &s_ChromeCenterTile);
	qvguiCheckbox("Edge tile mode", &s_ChromeEdgeTile);
	// Collects the changes of the whole frame so that the pixels are processed once, however many
	// controls moved. The |= matters: with a short-circuiting || the controls after the first
	// change would not be drawn.
	bool changed = false;
	// The upper limit leaves at least one column between the trims: on an image 100 wide with 30
	// trimmed right, the left slider ends at 69. The floor of 1 keeps the slider's range from
	// being empty.
	changed |= qvguiSliderInt("Trim Left", &s_ChromeTrimL, 0, std::max(1, s_ChromeImgW - s_ChromeTrimR - 1), "%d");
	changed |= qvguiSliderInt("Trim Right", &s_ChromeTrimR, 0, std::max(1, s_ChromeImgW - s_ChromeTrimL - 1), "%d");
	changed |= qvguiSliderInt("Trim Top", &s_ChromeTrimT, 0, std::max(1, s_ChromeImgH - s_ChromeTrimB - 1), "%d");
	changed |= qvguiSliderInt("Trim Bottom", &s_ChromeTrimB, 0, std::max(1, s_ChromeImgH - s_ChromeTrimT - 1), "%d");
	if (ImGui::CollapsingHeader("Advanced")) {
		changed |= qvguiSliderInt("Scale X", &s_ChromeScaleXPct, 10, 400, "%d%%");
		changed |= qvguiSliderInt("Scale Y", &s_ChromeScaleYPct, 10, 400, "%d%%");
		changed |= qvguiCombo("Center Cut Axis", &s_ChromeCenterCutAxis, cutAxes, 3);
		if (s_ChromeCenterCutAxis != 0) {
			changed |= qvguiSliderInt("Center Cut %", &s_ChromeCenterCutPct, 0, 90, "%d%%");
		} else if (s_ChromeCenterCutPct != 0) {
			// With no axis the percentage has no effect; clearing it means a newly chosen axis
			// starts without a cut.
			s_ChromeCenterCutPct = 0;
			changed = true;
		}
		changed |= qvguiCheckbox("Desaturate for tint-friendly chrome", &s_ChromeDesaturate);
		if (s_ChromeDesaturate) {
			changed |= qvguiSliderInt("Desaturate %", &s_ChromeDesaturatePct, 0, 100, "%d%%");
		}
		ImGui::TextDisabled("Quick Presets");
		const float fs = s_fontScale();
		if (QvButton("Square Auto", 110 * fs, 0)) {
			// The preset updates the preview itself, so it leaves changed alone and avoids
			// processing twice.
			chromeToolApplySquarePreset();
		}
		ImGui::SameLine();
		if (QvButton("Cut 40% V", 95 * fs, 0)) {
			s_ChromeCenterCutAxis = 1;
			s_ChromeCenterCutPct = 40;
			changed = true;
		}
		ImGui::SameLine();
		if (QvButton("Cut 40% H", 95 * fs, 0)) {
			s_ChromeCenterCutAxis = 2;
			s_ChromeCenterCutPct = 40;
			changed = true;
		}
		ImGui::SameLine();
		if (QvButton("Tint Gray", 90 * fs, 0)) {
			s_ChromeDesaturate = true;
			s_ChromeDesaturatePct = 100;
			changed = true;
		}
	}
	if (changed) {
		chromeToolUpdatePreviewTexture();
	}
	// Border scale and the insets only change how the frame is drawn, not its pixels, so they come
	// after the update and do not trigger one.
	qvguiSliderFloat("Border Scale", &s_ChromeBorderScale, 0.25f, 4.0f, "%.2fx");
	qvguiCheckbox("Proportional Insets (%% of output)", &s_ChromeProportionalInsets);
	ImGui::SameLine();
	ImGui::TextDisabled("(%%)");
	if (ImGui::IsItemHovered()) {
		ImGui::SetTooltip("When on, inset sliders are percentages of the output dims\nand track Scale X/Y, keeping "
						  "borders proportional.\nWhen off, sliders are absolute pixels in the output.");
	}
	if (s_ChromeProportionalInsets) {
		const bool l = qvguiSliderFloat("Left %", &s_ChromeInsetLPct, 0.0f, 50.0f, "%.2f%%");
		const bool r = qvguiSliderFloat("Right %", &s_ChromeInsetRPct, 0.0f, 50.0f, "%.2f%%");
		const bool t = qvguiSliderFloat("Top %", &s_ChromeInsetTPct, 0.0f, 50.0f, "%.2f%%");
		const bool b = qvguiSliderFloat("Bottom %", &s_ChromeInsetBPct, 0.0f, 50.0f, "%.2f%%");
		s_pair(l, r, s_ChromeLrSymmetry, &s_ChromeInsetLPct, &s_ChromeInsetRPct);
		s_pair(t, b, s_ChromeTbSymmetry, &s_ChromeInsetTPct, &s_ChromeInsetBPct);
		if (l || r || t || b) {
			// Runs after s_pair so that the side copied by symmetry gets its pixel value too.
			s_insetsFromPct();
		}
		ImGui::Text("  = %d / %d / %d / %d px (L/R/T/B at current output %dx%d)", s_ChromeInsetL, s_ChromeInsetR,
			s_ChromeInsetT, s_ChromeInsetB, s_ChromeOutW, s_ChromeOutH);
	} else {
		const int maxW = std::max(1, s_ChromeOutW - 1), maxH = std::max(1, s_ChromeOutH - 1);
		const bool l = qvguiSliderInt("Left", &s_ChromeInsetL, 0, maxW, "%d");
		const bool r = qvguiSliderInt("Right", &s_ChromeInsetR, 0, maxW, "%d");
		const bool t = qvguiSliderInt("Top", &s_ChromeInsetT, 0, maxH, "%d");
		const bool b = qvguiSliderInt("Bottom", &s_ChromeInsetB, 0, maxH, "%d");
		s_pair(l, r, s_ChromeLrSymmetry, &s_ChromeInsetL, &s_ChromeInsetR);
		s_pair(t, b, s_ChromeTbSymmetry, &s_ChromeInsetT, &s_ChromeInsetB);
		if (s_ChromeOutW > 0) {
			// Keeps the percentages in step with the pixels, 50 of 200 being 25%, so turning
			// proportional insets back on continues from the current borders instead of old
			// percentages.
			s_ChromeInsetLPct = s_ChromeInsetL * 100.0f / s_ChromeOutW;
			s_ChromeInsetRPct = s_ChromeInsetR * 100.0f / s_ChromeOutW;
		}
		if (s_ChromeOutH > 0) {
			s_ChromeInsetTPct = s_ChromeInsetT * 100.0f / s_ChromeOutH;
			s_ChromeInsetBPct = s_ChromeInsetB * 100.0f / s_ChromeOutH;
		}
	}
	// Needed last, because either branch can leave two insets that meet or overlap, and the
	// preview and the save use these values directly.
	chromeToolKeepInsetsDrawable();
}

void chromeToolRenderSidebarPreview(float sidebarW, float sidebarH, float scale)
{
	const ImGuiStyle &style = ImGui::GetStyle();
	// The two previews share the sidebar's height after three item gaps, but neither area drops
	// below 100 scaled units.
	const float previewH = std::max(100.0f * scale, (sidebarH - 3.0f * style.ItemSpacing.y) / 2.0f);
	// The tighter side decides, which keeps the proportions: an output of 200 x 100 in a space 300
	// wide and 120 high takes min(1.2, 1.5) = 1.2 and is drawn 240 x 120.
	float s = s_ChromeOutW > 0 && s_ChromeOutH > 0
		? std::min(previewH / (float)s_ChromeOutH, sidebarW / (float)s_ChromeOutW)
		: 1.0f;
	// Written as a negated comparison so that NaN is caught as well as zero and negative values.
	if (!(s > 0.0f)) {
		s = 1.0f;
	}
	ImGui::TextDisabled("Source Preview (with rulers)");
	const ImVec2 origin = ImGui::GetCursorScreenPos();
	const float iw = s_ChromeOutW * s, ih = s_ChromeOutH * s;
	const float left = origin.x + (sidebarW - iw) / 2.0f, top = origin.y;
	ImDrawList *dl = ImGui::GetWindowDrawList();
	if (s_ChromePreviewTex) {
		dl->AddImage((ImTextureID)(uintptr_t)s_ChromePreviewTex, ImVec2(left, top), ImVec2(left + iw, top + ih));
	}
	const ImU32 red = IM_COL32(255, 80, 80, 220), green = IM_COL32(80, 255, 80, 220);
	const float xl = left + s_ChromeInsetL * s, xr = left + iw - s_ChromeInsetR * s;
	const float yt = top + s_ChromeInsetT * s, yb = top + ih - s_ChromeInsetB * s;
	dl->AddLine(ImVec2(xl, top), ImVec2(xl, top + ih), red, 2.0f);
	dl->AddLine(ImVec2(xr, top), ImVec2(xr, top + ih), red, 2.0f);
	dl->AddLine(ImVec2(left, yt), ImVec2(left + iw, yt), green, 2.0f);
	dl->AddLine(ImVec2(left, yb), ImVec2(left + iw, yb), green, 2.0f);
	// Drawing through the draw list does not move ImGui's cursor; the dummy item reserves the
	// space so that the next label lands below the picture.
	ImGui::Dummy(ImVec2(sidebarW, ih));
	ImGui::Spacing();
	ImGui::TextDisabled("Frame Preview (assembled nine-slice)");
	const ImVec2 box = ImGui::GetCursorScreenPos();
	dl->AddRectFilled(box, ImVec2(box.x + sidebarW, box.y + previewH), IM_COL32(18, 22, 28, 255), 3.0f);
	dl->AddRect(box, ImVec2(box.x + sidebarW, box.y + previewH), ImGui::GetColorU32(qvguiVec4TitleGlow(220)), 3.0f);
	if (s_ChromePreviewTex) {
		nineslice_def def;
		chromeToolBuildDef(&def);
		const float pad = 10.0f * scale;
		qvguiNinesliceDrawEx(s_ChromePreviewTex, s_ChromeOutW, s_ChromeOutH, &def, box.x + pad, box.y + pad,
			sidebarW - 2.0f * pad, previewH - 2.0f * pad, 0xFFFFFFFFu);
	}
	ImGui::Dummy(ImVec2(sidebarW, previewH));
}

void renderChromeTool(float contentW, float contentH, float scale)
{
	// An open file browser takes over the whole page, and the tool draws nothing else until it is
	// closed.
	if (qvguiFileBrowserIsOpen()) {
		if (qvguiFileBrowserRender()) {
			const char *chosen = qvguiFileBrowserGetPath();
			// The path is copied out before the browser closes, and the load then reads the copy.
			// It also fills the image field, so the Load button can read the same file again.
			snprintf(s_ChromeImgPath, sizeof(s_ChromeImgPath), "%s", chosen ? chosen : "");
			qvguiFileBrowserClose();
			chromeToolLoadImage(s_ChromeImgPath);
		}
		return;
	}
	const ImGuiStyle &style = ImGui::GetStyle();
	ImGui::TextDisabled("Menu Style -- import image, set rulers, save as mod");
	ImGui::Spacing();
	ImGui::TextUnformatted("Image:");
	// Room for both buttons after the field, so "Load" stays on the page.
	ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - 170.0f * scale - 2.0f * style.ItemSpacing.x);
	ImGui::InputText("##chrome_img", s_ChromeImgPath, sizeof(s_ChromeImgPath));
	ImGui::SameLine();
	if (QvButton("Browse", 90.0f * scale, 0)) {
		qvguiFileBrowserOpen("Import Nine-Slice Image", "mods", ".png;.jpg;.bmp;.tga");
	}
	ImGui::SameLine();
	if (QvButton("Load", 80.0f * scale, 0)) {
		chromeToolLoadImage(s_ChromeImgPath);
	}
	const ImVec4 statusColour = s_ChromeStatusOk ? ImVec4(0.2f, 1.0f, 0.4f, 1.0f) : ImVec4(1.0f, 0.3f, 0.3f, 1.0f);
	// Without GL (a headless run) there is no texture, but the image and its settings still work.
	if (!s_ChromePixels) {
		ImGui::Spacing();
		ImGui::TextUnformatted("Load an image to edit nine-slice rulers.");
		if (s_ChromeStatus[0]) {
			ImGui::TextColored(statusColour, "%s", s_ChromeStatus);
		}
		return;
	}
	ImGui::Separator();
	// The status line sits below the panes, so its height is taken from them in advance and the
	// button row keeps its place.
	const float statusH = s_ChromeStatus[0] ? ImGui::GetTextLineHeightWithSpacing() : 0.0f;
	const float paneH = std::max(80.0f * scale,
		contentH - ImGui::GetCursorPosY() - 34.0f * scale - statusH - 2.0f * style.ItemSpacing.y);
	// 42% of the page, held between 220 and 420 scaled units: at scale 1 a page 800 wide gives
	// 336. The settings pane takes the rest of the width.
	const float sidebarW = std::max(220.0f * scale, std::min(0.42f * contentW, 420.0f * scale));
	if (ImGui::BeginChild("##chrome_sidebar", ImVec2(sidebarW, paneH), true, ImGuiWindowFlags_NoScrollbar |
				ImGuiWindowFlags_NoScrollWithMouse)) {
		chromeToolRenderSidebarPreview(ImGui::GetContentRegionAvail().x, ImGui::GetContentRegionAvail().y, scale);
	}
	// EndChild stands outside the if because ImGui requires it after every BeginChild, even one
	// that returned false.
	ImGui::EndChild();
	ImGui::SameLine();
	if (ImGui::BeginChild("##chrome_settings", ImVec2(contentW - sidebarW - 2.0f * style.ItemSpacing.x, paneH),
			true)) {
		chromeToolRenderSettings();
	}
	ImGui::EndChild();
	if (s_ChromeStatus[0]) {
		ImGui::TextColored(statusColour, "%s", s_ChromeStatus);
	}
	// Moves the buttons down to the bottom of the page but not up, so when the panes are at their
	// minimum height the row follows them instead of covering them.
	if (ImGui::GetCursorPosY() < contentH - 34.0f * scale) {
		ImGui::SetCursorPosY(contentH - 34.0f * scale);
	}
	ImGui::Separator();
	if (QvButton("Save as Mod", 160.0f * scale, 28.0f * scale)) {
		chromeToolSaveMod();
	}
	ImGui::SameLine();
	if (QvButton("Reset", 90.0f * scale, 28.0f * scale)) {
		chromeToolReset();
	}
}
