// Feeds arbitrary bytes to the Menu Style tool as an image file, with the
// settings taken from the input's first bytes: the load must either refuse
// the bytes or produce a source within the size caps, and the processing
// (trims, centre cut, scale, desaturation, insets, square preset) must give
// an output within 1..4096 on both axes, with drawable insets, and the
// nine-slice description and "mod.json" of the result must stay in range.
#include <stdint.h>
#include <string.h>

#include "qvgui_chrometool.h"

namespace {

int s_take(const uint8_t *&data, size_t &size, int lo, int hi)
{
	int v = 0;
	if (size >= 2) {
		v = (int)(((unsigned)data[0] << 8) | data[1]);
		data += 2;
		size -= 2;
	}
	return lo + v % (hi - lo + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	chromeToolReset();
	const int trimL = s_take(data, size, -10, 5000), trimR = s_take(data, size, -10, 5000);
	const int trimT = s_take(data, size, -10, 5000), trimB = s_take(data, size, -10, 5000);
	const int scaleX = s_take(data, size, -50, 500), scaleY = s_take(data, size, -50, 500);
	const int axis = s_take(data, size, 0, 3), pct = s_take(data, size, -10, 120);
	const int desat = s_take(data, size, -20, 130), flags = s_take(data, size, 0, 255);
	const float lp = (float)s_take(data, size, -10, 80), tp = (float)s_take(data, size, -10, 80);
	if (!chromeToolLoadImageMemory(data, size)) {
		if (s_ChromePixels || !s_ChromeStatus[0] || s_ChromeStatusOk) {
			__builtin_trap();
		}
		return 0;
	}
	if (s_ChromeImgW < 1 || s_ChromeImgH < 1 || s_ChromeImgW > CHROME_MAX_DIM || s_ChromeImgH > CHROME_MAX_DIM) {
		__builtin_trap();
	}
	s_ChromeTrimL = trimL;
	s_ChromeTrimR = trimR;
	s_ChromeTrimT = trimT;
	s_ChromeTrimB = trimB;
	s_ChromeScaleXPct = scaleX;
	s_ChromeScaleYPct = scaleY;
	s_ChromeCenterCutAxis = axis;
	s_ChromeCenterCutPct = pct;
	s_ChromeDesaturate = flags & 1;
	s_ChromeDesaturatePct = desat;
	s_ChromeProportionalInsets = flags & 2;
	s_ChromeInsetLPct = lp;
	s_ChromeInsetTPct = tp;
	s_ChromeInsetR = trimR - 20;
	s_ChromeInsetB = trimB - 20;
	if (flags & 4) {
		chromeToolApplySquarePreset();
	} else {
		chromeToolUpdatePreviewTexture();
	}
	if (s_ChromeOutW < 1 || s_ChromeOutH < 1 || s_ChromeOutW > CHROME_MAX_DIM || s_ChromeOutH > CHROME_MAX_DIM ||
			!s_ChromePreviewPixels) {
		__builtin_trap();
	}
	if (s_ChromeInsetL < 0 || s_ChromeInsetR < 0 || s_ChromeInsetT < 0 || s_ChromeInsetB < 0) {
		__builtin_trap();
	}
	if ((s_ChromeInsetL + s_ChromeInsetR >= s_ChromeOutW && s_ChromeInsetR != 0) ||
			(s_ChromeInsetT + s_ChromeInsetB >= s_ChromeOutH && s_ChromeInsetB != 0)) {
		__builtin_trap();
	}
	nineslice_def def;
	chromeToolBuildDef(&def);
	if (def.dst_left < 0 || def.dst_right < 0 || def.has_split != 1) {
		__builtin_trap();
	}
	static char json[4096];
	if (!chromeToolBuildModJson("fuzz", json, sizeof(json))) {
		__builtin_trap();
	}
	chromeToolReset();
	return 0;
}
