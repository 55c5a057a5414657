/*
 * The firing range's read-out while a session runs: time, score, the last
 * hit and the accuracy or target count. Bank texts are drawn as arguments,
 * never used as formats, and every text fills a bounded buffer.
 */
#include <cstdio>

#include "game/lang.h"
#include "game/text.h"
#include "game/training.h"
#include "lib/vars.h"
#include "lib/vi.h"

namespace {

// Every formatter here passes this size to snprintf without knowing the real buffer, so callers
// must hand in at least 128 bytes.
constexpr s32 kBufferSize = 128;
constexpr s32 kLangMisc = 44 * 512;
constexpr u32 kGreen = 0x00ff00a0;
constexpr u32 kRed = 0xff0000a0;
constexpr u32 kAlpha = 160;

const char *frText(s32 id)
{
	// A missing text becomes an empty string, because a null pointer given to %s is undefined.
	const char *t = langGet(id);
	return t ? t : "";
}

/* Minutes and whole seconds of a non-negative time; a seconds value rounded into 60 carries into the minute. */
void frSplit(f32 secs, s32 *minutes, s32 *seconds)
{
	// The cast drops the fraction: 119.9 seconds becomes 119, that is 1 minute and 59 seconds.
	s32 whole = (s32)secs;
	*minutes = whole / 60;
	*seconds = whole % 60;
}

} // namespace

extern "C" {

s32 frFormatTime(char *buffer)
{
	const frdata &fr = g_FrData;
	// timetaken counts sixtieths of a second and is negative before the start, which also turns
	// the clock red.
	f32 secs = fr.timetaken / 60.0f;
	s32 red = fr.timetaken < 0;
	// A limit of 255 means none. Otherwise the clock stops at the limit: with 30, a time of 1830
	// frames (30.5 s) shows 00:30 in red.
	if (fr.timelimit != 255 && secs >= fr.timelimit) {
		secs = fr.timelimit;
		red = 1;
	}
	s32 sign = 1;
	if (secs < 0.0f) {
		secs = -secs;
		sign = -1;
	}
	s32 minutes, seconds;
	frSplit(secs, &minutes, &seconds);
	snprintf(buffer, kBufferSize, "%02d:%02d\n", minutes * sign, seconds);
	return red;
}

s32 frGetHudMiddleSubtext(char *buffer)
{
	const frdata &fr = g_FrData;
	buffer[0] = '\0';
	// More than 180 frames (3 s) before the start nothing is shown; from there to zero text 421
	// appears, and after that the time limit if there is one.
	if (fr.timetaken < -180) {
		return 0;
	}
	if (fr.timetaken < 0) {
		snprintf(buffer, kBufferSize, "%s", frText(kLangMisc + 421));
		return 1;
	}
	if (fr.timelimit == 255) {
		return 0;
	}
	s32 minutes, seconds;
	frSplit(fr.timelimit, &minutes, &seconds);
	snprintf(buffer, kBufferSize, "%s %02d:%02d\n", frText(kLangMisc + 422), minutes, seconds);
	return 1;
}

void frGetScoreValue(char *buffer)
{
	snprintf(buffer, kBufferSize, "%03d\n", g_FrData.score);
}

void frGetGoalScoreText(char *buffer)
{
	buffer[0] = '\0';
	if (g_FrData.goalscore != 0) {
		snprintf(buffer, kBufferSize, "%s %d\n", frText(kLangMisc + 418), g_FrData.goalscore);
	}
}

s32 frGetFeedback(char *scorebuffer, char *zonebuffer)
{
	frdata &fr = g_FrData;
	scorebuffer[0] = '\0';
	zonebuffer[0] = '\0';
	if (fr.feedbackzone == 0) {
		return 0;
	}
	// Each call uses up display time, so this must run once per drawn frame; a second call would
	// shorten the feedback.
	s32 ttl = fr.feedbackttl - g_Vars.lvupdate60;
	if (ttl <= 0) {
		fr.feedbackttl = 0;
		fr.feedbackzone = 0;
		return 0;
	}
	fr.feedbackttl = (s8)ttl;
	s32 textid;
	switch (fr.feedbackzone) {
	case 1:
		textid = 423;
		break;
	case 2:
		textid = 424;
		break;
	case 5:
		textid = 425;
		break;
	case 10:
		textid = 426;
		break;
	default:
		textid = 427;
		break;
	}
	// Zone 11 is printed as 010 like zone 10 but takes the default text 427, where zone 10 has
	// 426.
	if (fr.feedbackzone == 11) {
		snprintf(scorebuffer, kBufferSize, "010\n");
	} else {
		snprintf(scorebuffer, kBufferSize, "%03d\n", fr.feedbackzone);
	}
	snprintf(zonebuffer, kBufferSize, "%s", frText(kLangMisc + textid));
	return 1;
}

f32 frGetAccuracy(char *buffer)
{
	f32 accuracy = frGetAccuracyValue();
	if (accuracy > 100.0f) {
		accuracy = 100.0f;
	}
	snprintf(buffer, kBufferSize, "%s%s%.2f%%\n", "", "", accuracy);
	return accuracy;
}

s32 frGetMinAccuracy(char *buffer, f32 accuracy)
{
	snprintf(buffer, kBufferSize, "%s %d%%\n", frText(kLangMisc + 419), g_FrData.goalaccuracy);
	// Returns 1 while the goal is missed; reaching it exactly counts as met, so 50.0 against 50
	// gives 0.
	return g_FrData.goalaccuracy > accuracy;
}

void frGetTargetsDestroyedValue(char *buffer)
{
	snprintf(buffer, kBufferSize, "%02d\n", g_FrData.targetsdestroyed);
}

void frGetGoalTargetsText(char *buffer)
{
	snprintf(buffer, kBufferSize, "%s %d\n", frText(kLangMisc + 417), g_FrData.goaltargets);
}

}

namespace {

u32 frColour(s32 red)
{
	return ((red ? kRed : kGreen) & 0xffffff00) | kAlpha;
}

Gfx *frRenderText(Gfx *gdl, s32 x, s32 y, const char *text, fontchar *chars, font *fnt, u32 colour)
{
	if (!text[0] || !chars || !fnt) {
		return gdl;
	}
	s32 h = 0, w = 0;
	textMeasure(&h, &w, text, chars, fnt, 0);
	// Centres the text on x: at x 160 a width of 40 starts at 140.
	s32 tx = x - w / 2;
	s32 ty = y;
	return textRender(gdl, &tx, &ty, text, chars, fnt, colour, kAlpha / 2, viGetWidth(), viGetHeight(), 0, 0);
}

Gfx *frRenderHudElement(Gfx *gdl, s32 x, s32 y, const char *upper, const char *lower, u32 colour)
{
	gdl = frRenderText(gdl, x, y, upper, g_CharsHandelGothicMd, g_FontHandelGothicMd, colour);
	if (lower && lower[0]) {
		gdl = frRenderText(gdl, x, y + 17, lower, g_CharsHandelGothicXs, g_FontHandelGothicXs, colour);
	}
	return gdl;
}

} // namespace

extern "C" Gfx *frRenderHud(Gfx *gdl)
{
	char upper[kBufferSize];
	char lower[kBufferSize];
	const frdata &fr = g_FrData;
	s32 left = viGetViewLeft();
	s32 top = viGetViewTop();
	s32 width = viGetViewWidth();
	// Only horizontal offsets are scaled: in a view wider than 400 the score sits at 130 instead
	// of 65.
	f32 scale = width > 400 ? 2.0f : 1.0f;

	gdl = text0f153628(gdl);

	s32 red = frFormatTime(upper);
	frGetHudMiddleSubtext(lower);
	gdl = frRenderHudElement(gdl, left + width / 2, top + 12, upper, lower, frColour(red));

	// The two buffers are reused for each element, so each must be rendered before the next is
	// formatted.
	frGetScoreValue(upper);
	frGetGoalScoreText(lower);
	gdl = frRenderHudElement(gdl, left + (s32)(65 * scale), top + 12, upper, lower, frColour(0));

	if (frGetFeedback(upper, lower)) {
		gdl = frRenderHudElement(gdl, left + (s32)(65 * scale), top + 40, upper, lower, frColour(0));
	}

	// An accuracy goal takes precedence over a target goal; with neither (0 and 255) this corner
	// stays empty.
	if (fr.goalaccuracy != 0) {
		f32 accuracy = frGetAccuracy(upper);
		red = frGetMinAccuracy(lower, accuracy);
		gdl = frRenderHudElement(gdl, left + width - (s32)(70 * scale), top + 12, upper, lower, frColour(red));
	} else if (fr.goaltargets != 255) {
		// Moves the target count further in on wide views, 168 from the right edge instead of 140.
		// The equality is exact, as scale was set to 1.0 or 2.0.
		if (scale == 2.0f) {
			scale = 2.4f;
		}
		frGetTargetsDestroyedValue(upper);
		frGetGoalTargetsText(lower);
		gdl = frRenderHudElement(gdl, left + width - (s32)(70 * scale), top + 12, upper, lower, frColour(0));
	}

	return text0f153780(gdl);
}
