/*
 * Model animation playback: starting, merging, positioning and ticking the
 * anim record of a model instance, and the root motion a character root
 * accumulates as frames are crossed.
 *
 * Frames. An animation is shown as a blend of two whole frames: frame a and
 * frame b, weighted towards b by frac. Playing forwards frame b follows frame
 * a; backwards it precedes it and frac is zero or negative (frame a blended
 * away from frame b). Frame numbers are constrained to the animation: past
 * the end they stop at the last frame, or wrap for looping animations (and
 * for every animation while the character code sets var8005efbc); an end
 * frame stops playback early.
 *
 * Merging. Starting an animation may fade out of the previous one: the
 * current state is copied into the merge source (animnum2 and the *2 fields)
 * whose weight fracmerge falls from 1 to 0 over timemerge ticks while the
 * source keeps playing at its own speed.
 *
 * Root motion. A character root (chr info node) keeps its position and
 * facing at frame a (unk34, unk30) and frame b (unk24, unk20); per tick
 * modelUpdateInfo blends them by frac. Whenever playback crosses a frame
 * boundary the pair moves on by the animation's stored root step for that
 * frame, rotated by the character's facing, so the character walks as the
 * animation does. The merge source contributes its step (fading out) and its
 * root height.
 *
 * Angles are radians wrapped with 6.282185. Main thread only.
 *
 * Index:
 *   [SECTION] queries
 *   [SECTION] setters
 *   [SECTION] frames
 *   [SECTION] starting
 *   [SECTION] root motion over crossed frames
 *   [SECTION] ticking
 */
#include <math.h>
#include <string.h>

#include "lib/model.h"
#include "model_internal.h"
#include "lib/modelsvc.h"
#include "lib/trig.h"


s32 g_ModelAnimMergingEnabled = 1;

static u8 s_animFlags(s16 animnum)
{
	return animIsValidNum(animnum) ? g_Anims[animnum].flags : 0;
}

/* The character root's rw data, or null when the root is not a chr info node. */
static modelrwdata_chrinfo *s_chrRoot(model *model, modelnode **rootout)
{
	modelnode *root = model->definition ? model->definition->rootnode : NULL;

	if (!root || NODEKIND(root) != MODELNODETYPE_CHRINFO || !root->rodata) {
		return NULL;
	}

	*rootout = root;
	return (modelrwdata_chrinfo *)modelGetNodeRwData(model, root);
}

static f32 s_wrapBelowTurn(f32 angle)
{
	return angle >= MODEL_TURN ? angle - MODEL_TURN : angle;
}

void modelSetAnimMergingEnabled(s32 value)
{
	g_ModelAnimMergingEnabled = value;
}

s32 modelIsAnimMergingEnabled(void)
{
	return g_ModelAnimMergingEnabled;
}

// [SECTION] queries

s16 modelGetAnimNum(model *model)
{
	return model->anim ? model->anim->animnum : 0;
}

s32 modelIsFlipped(model *model)
{
	return model->anim ? model->anim->flip : 0;
}

f32 modelGetCurAnimFrame(model *model)
{
	return model->anim ? model->anim->frame : 0;
}

f32 modelGetAnimEndFrame(model *model)
{
	anim *anim = model->anim;

	if (!anim) {
		return 0;
	}

	if (anim->endframe >= 0) {
		return anim->endframe;
	}

	return anim->animnum ? animGetNumFrames(anim->animnum) - 1 : 0;
}

s32 modelGetNumAnimFrames(model *model)
{
	return model->anim ? animGetNumFrames(model->anim->animnum) : 0;
}

f32 modelGetAnimSpeed(model *model)
{
	return model->anim ? model->anim->speed : 1;
}

f32 modelGetAbsAnimSpeed(model *model)
{
	return model->anim ? fabsf(model->anim->speed) : 1;
}

f32 modelGetEffectiveAnimSpeed(model *model)
{
	return model->anim ? model->anim->speed * model->anim->playspeed : 1;
}

s32 modelIsAnimMerging(model *model)
{
	anim *anim = model ? model->anim : NULL;
	return anim && anim->animnum2 != 0 && anim->fracmerge != 0 && anim->fracmerge != 1;
}

// [SECTION] setters

void modelSetAnimLooping(model *model, f32 loopframe, f32 loopmerge)
{
	if (model->anim) {
		model->anim->looping = 1;
		model->anim->loopframe = loopframe;
		model->anim->loopmerge = loopmerge;
	}
}

void modelSetAnimEndFrame(model *model, f32 endframe)
{
	anim *anim = model->anim;

	if (!anim) {
		return;
	}

	if (anim->animnum != 0 && endframe < animGetNumFrames(anim->animnum) - 1) {
		anim->endframe = endframe;
	} else {
		anim->endframe = -1;
	}
}

void modelSetAnimFlipFunction(model *model, void (*callback)(void))
{
	if (model->anim) {
		model->anim->flipfunc = callback;
	}
}

void modelSetAnim70(model *model, s32 (*callback)(struct model *model, coord *oldpos, coord *newpos, f32 *ground))
{
	if (model->anim) {
		model->anim->unk70 = callback;
	}
}

void modelSetAnimSpeed(model *model, f32 speed, f32 time)
{
	anim *anim = model->anim;

	if (!anim) {
		return;
	}

	if (time > 0) {
		anim->timespeed = time;
		anim->newspeed = speed;
		anim->elapsespeed = 0;
		anim->oldspeed = anim->speed;
	} else {
		anim->speed = speed;
		anim->timespeed = 0;
	}
}

void modelSetAnimPlaySpeed(model *model, f32 speed, f32 time)
{
	anim *anim = model->anim;

	if (!anim) {
		return;
	}

	if (time > 0) {
		anim->timeplay = time;
		anim->newplay = speed;
		anim->elapseplay = 0;
		anim->oldplay = anim->playspeed;
	} else {
		anim->playspeed = speed;
		anim->timeplay = 0;
	}
}

void modelSetAnimSpeedAuto(model *model, f32 targetframe, f32 time)
{
	anim *anim = model->anim;

	// A ramp needs a length; without one there is no speed to aim for.
	if (!anim || !(time > 0)) {
		return;
	}

	f32 d = targetframe >= anim->frame ? targetframe - anim->frame
		: animGetNumFrames(anim->animnum) - anim->frame + targetframe;

	modelSetAnimSpeed(model, 2 * d / time + anim->speed, time);
}

void modelCopyAnimData(model *src, model *dst)
{
	if (src->anim && dst->anim) {
		*dst->anim = *src->anim;
	}
}

// [SECTION] frames

s32 modelConstrainOrWrapAnimFrame(s32 frame, s16 animnum, f32 endframe)
{
	s32 n = animGetNumFrames(animnum);
	bool wrapping = var8005efbc != 0 || (s_animFlags(animnum) & ANIMFLAG_LOOP);

	// An animation without frames has only frame 0 (and nothing to divide by).
	if (n <= 0) {
		return 0;
	}

	if (frame >= 0) {
		if (endframe >= 0 && floortoint(endframe) < frame) {
			return ceiltoint(endframe);
		}
		if (frame < n) {
			return frame;
		}
		return wrapping ? frame % n : n - 1;
	}

	if (!wrapping) {
		return 0;
	}

	// -frame without overflow for the most negative frame.
	s32 r = (s32)((0u - (u32)frame) % (u32)n);
	return r == 0 ? 0 : n - r;
}

/* Frames a and b and the fraction of one animation for the requested frame f. */
static void s_setFrame(s16 animnum, f32 speed, f32 endframe, f32 f, s16 *framea, s16 *frameb, f32 *frac,
	f32 *frame)
{
	s32 fa = floortoint(f);
	s32 fb = (s32)(speed >= 0 ? (s64)fa + 1 : (s64)fa - 1);

	*framea = (s16)modelConstrainOrWrapAnimFrame(fa, animnum, endframe);
	*frameb = (s16)modelConstrainOrWrapAnimFrame(fb, animnum, endframe);

	if (*frameb == *framea) {
		*frac = 0;
		*frame = *framea;
	} else if (speed >= 0) {
		*frac = f - fa;
		*frame = *framea + *frac;
	} else {
		*frac = 1 - (f - fb);
		*frame = *frameb + (1 - *frac);
	}
}

void modelSetAnimFrame(model *model, f32 frame)
{
	anim *anim = model->anim;

	if (anim) {
		s_setFrame(anim->animnum, anim->speed, anim->endframe, frame, &anim->framea, &anim->frameb, &anim->frac,
			&anim->frame);
	}
}

void modelSetAnimFrame2(model *model, f32 frame1, f32 frame2)
{
	anim *anim = model->anim;

	if (!anim) {
		return;
	}

	modelSetAnimFrame(model, frame1);

	if (anim->animnum2 != 0) {
		s_setFrame(anim->animnum2, anim->speed2, anim->endframe2, frame2, &anim->frame2a, &anim->frame2b,
			&anim->frac2, &anim->frame2);
	}
}

// [SECTION] starting

void modelCopyAnimForMerge(model *model, f32 merge)
{
	anim *anim = model->anim;

	if (!anim) {
		return;
	}

	if (merge <= 0 || anim->animnum == 0) {
		anim->animnum2 = 0;
		return;
	}

	// A merge that has not advanced yet keeps its source.
	if (anim->animnum2 != 0 && anim->fracmerge == 1) {
		return;
	}

	anim->frame2 = anim->frame;
	anim->frac2 = anim->frac;
	anim->animnum2 = anim->animnum;
	anim->flip2 = anim->flip;
	anim->frame2a = anim->framea;
	anim->frame2b = anim->frameb;
	anim->speed2 = anim->speed;
	anim->newspeed2 = anim->newspeed;
	anim->oldspeed2 = anim->oldspeed;
	anim->timespeed2 = anim->timespeed;
	anim->elapsespeed2 = anim->elapsespeed;
	anim->endframe2 = anim->endframe;

	modelnode *root;
	modelrwdata_chrinfo *rw = s_chrRoot(model, &root);
	if (rw) {
		rw->unk02 = 1;
		rw->unk4c = rw->unk34;
		rw->unk40 = rw->unk24;
	}
}

/* The translation of a part in one frame, through the frame cache. */
static void s_frameTranslation(model *model, s32 part, s32 flip, s16 animnum, s32 frame, coord *t)
{
	coord rot, scale;

	animLoadHeader(animnum);
	u8 slot = animLoadFrame(animnum, frame);
	animGetRotTranslateScale(part, flip, model->definition->skel, animnum, slot, &rot, t, &scale);
	animForgetFrameBirths();
}

static void s_scale(coord *t, f32 k)
{
	t->x *= k;
	t->y *= k;
	t->z *= k;
}

void modelSetAnimation2(model *model, s16 animnum, s32 flip, f32 fstartframe, f32 speed, f32 merge)
{
	anim *anim = model->anim;

	if (!anim) {
		return;
	}

	s16 prev = anim->animnum;

	if (anim->animnum2 != 0) {
		anim->timemerge = merge;
		anim->elapsemerge = 0;
		anim->fracmerge = 1;
	} else {
		anim->timemerge = 0;
		anim->fracmerge = 0;
	}

	anim->animnum = animnum;
	anim->flip = (s8)flip;
	anim->speed = speed;
	anim->endframe = -1;
	anim->timespeed = 0;
	modelSetAnimFrame(model, fstartframe);
	anim->looping = 0;

	modelnode *root;
	modelrwdata_chrinfo *rw = s_chrRoot(model, &root);
	if (!rw) {
		return;
	}

	s32 part = root->rodata->chrinfo.animpart;
	skeleton *skel = model->definition->skel;

	if (s_animFlags(animnum) & ANIMFLAG_ABSOLUTETRANSLATION) {
		// Absolute animations carry the root's position in their frames.
		f32 k = bgGetStageTranslationThing();
		coord t;

		s_frameTranslation(model, part, anim->flip, animnum, anim->framea, &t);
		s_scale(&t, k);
		rw->unk34 = t;
		rw->unk30 = rw->yrot;

		if (anim->frac != 0) {
			s_frameTranslation(model, part, anim->flip, animnum, anim->frameb, &t);
			s_scale(&t, k);
			rw->unk24 = t;
			rw->unk20 = rw->yrot;
			rw->unk01 = 1;
		} else {
			rw->unk01 = 0;
		}
		return;
	}

	coord t;
	f32 angle = animGetTranslateAngle(part, anim->flip, skel, animnum, anim->frameb, &t, anim->average);
	f32 k = anim->animscale * model->scale;

	if (k != 1) {
		s_scale(&t, k);
	}

	if (anim->average) {
		t.y = rw->pos.y - rw->ground;
	}

	f32 c = cosf(rw->yrot);
	f32 s = sinf(rw->yrot);
	coord w = {{{c * t.x + s * t.z, t.y, -s * t.x + c * t.z}}};
	f32 f = anim->frac;

	if (f != 0) {
		// Frame a and frame b placed so that blending them by f gives the current position and facing.
		f32 h = rw->pos.y - rw->ground;
		f32 back = rw->yrot - angle;
		if (back < 0) {
			back += MODEL_TURN;
		}

		rw->unk24.x = rw->pos.x + (1 - f) * w.x;
		rw->unk24.y = t.y;
		rw->unk24.z = rw->pos.z + (1 - f) * w.z;
		rw->unk34.x = rw->unk24.x - w.x;
		rw->unk34.y = h - (t.y - h) * f / (1 - f);
		rw->unk34.z = rw->unk24.z - w.z;
		rw->unk30 = modelTweenRotAxis(rw->yrot, back, f);

		if (rw->unk18 == 0) {
			rw->unk20 = s_wrapBelowTurn(rw->unk30 + angle);
		}
	} else {
		rw->unk34.x = rw->pos.x;
		rw->unk34.y = rw->pos.y - rw->ground;
		rw->unk34.z = rw->pos.z;
		rw->unk30 = rw->yrot;
		rw->unk24.x = rw->pos.x + w.x;
		rw->unk24.y = t.y;
		rw->unk24.z = rw->pos.z + w.z;

		if (rw->unk18 == 0) {
			rw->unk20 = s_wrapBelowTurn(rw->yrot + angle);
		}
	}

	rw->unk01 = 1;

	if (prev == 0) {
		rw->unk34.y = rw->unk24.y;
	}
}

/* An absolute animation is never faded out into one that is not. */
static f32 s_mergeRule(model *model, s16 animnum, f32 merge)
{
	anim *anim = model->anim;

	if (anim && anim->animnum != 0 && (s_animFlags(anim->animnum) & ANIMFLAG_ABSOLUTETRANSLATION)
			&& !(s_animFlags(animnum) & ANIMFLAG_ABSOLUTETRANSLATION)) {
		return 0;
	}

	return merge;
}

void modelSetAnimation(model *model, s16 animnum, s32 flip, f32 startframe, f32 speed, f32 merge)
{
	if (!model) {
		return;
	}

	merge = s_mergeRule(model, animnum, merge);
	modelCopyAnimForMerge(model, merge);
	modelSetAnimation2(model, animnum, flip, startframe, speed, merge);
}

void modelSetAnimationWithMerge(model *model, s16 animnum, s32 flip, f32 startframe, f32 speed, f32 timemerge,
	s32 domerge)
{
	if (!model) {
		return;
	}

	timemerge = s_mergeRule(model, animnum, timemerge);

	if (domerge) {
		modelCopyAnimForMerge(model, timemerge);
	}

	modelSetAnimation2(model, animnum, flip, startframe, speed, timemerge);
}

// [SECTION] root motion over crossed frames

/* The root step stored for one frame: scaled, and mirrored when playing backwards. */
static f32 s_rootStep(model *model, anim *anim, s32 part, s32 frame, bool backward, f32 k, coord *t)
{
	f32 angle = animGetTranslateAngle(part, anim->flip, model->definition->skel, anim->animnum, frame, t,
		anim->average);

	if (k != 1) {
		s_scale(t, k);
	}

	if (backward) {
		t->x = -t->x;
		t->z = -t->z;
		if (angle > 0) {
			angle = MODEL_TURN - angle;
		}
	}

	return angle;
}

void modelSetAnimFrame2WithChrStuff(model *model, f32 curframe, f32 endframe, f32 curframe2, f32 endframe2)
{
	anim *anim = model->anim;
	modelnode *root;
	modelrwdata_chrinfo *rw;

	if (!anim) {
		return;
	}

	rw = s_chrRoot(model, &root);
	if (!rw || rw->unk00) {
		modelSetAnimFrame2(model, endframe, endframe2);
		return;
	}

	s32 part = root->rodata->chrinfo.animpart;
	f32 k = anim->animscale * model->scale;
	coord A = rw->unk34, B = rw->unk24;
	f32 Ya = rw->unk30, Yb = rw->unk20;
	s8 valid = rw->unk01;
	bool forward = curframe <= endframe;
	s32 step = forward ? 1 : -1;
	s64 i = forward ? (s64)floortoint(curframe) + 1 : (s64)ceiltoint(curframe) - 1;
	s32 last = forward ? floortoint(endframe) : ceiltoint(endframe);
	bool absolute = (s_animFlags(anim->animnum) & ANIMFLAG_ABSOLUTETRANSLATION) != 0;

	if (absolute) {
		// The frames hold the root's position: take it from the frame reached.
		f32 kf = bgGetStageTranslationThing();

		if (last != anim->framea) {
			anim->framea = (s16)modelConstrainOrWrapAnimFrame(last, anim->animnum, anim->endframe);

			if (!valid || last != anim->frameb) {
				s_frameTranslation(model, part, anim->flip, anim->animnum, anim->framea, &B);
				s_scale(&B, kf);
			}

			anim->frameb = (s16)modelConstrainOrWrapAnimFrame((s32)((s64)last + step), anim->animnum, anim->endframe);
			A = B;
			s_frameTranslation(model, part, anim->flip, anim->animnum, anim->frameb, &B);
			s_scale(&B, kf);
			valid = 1;
		}
	} else {
		f32 c = cosf(rw->yrot);
		f32 s = sinf(rw->yrot);
		f32 v = fabsf(anim->speed);

		// A jump over more frames than any tick crosses (a corrupt frame number) walks only the last ones.
		const s64 budget = 65536;
		if (forward ? last - i >= budget : i - last >= budget) {
			i = forward ? last - budget + 1 : last + budget - 1;
		}

		while (forward ? i <= last : i >= last) {
			coord t;
			f32 angle;

			anim->framea = (s16)modelConstrainOrWrapAnimFrame((s32)i, anim->animnum, anim->endframe);
			A.y = B.y;

			if (valid) {
				A.x = B.x;
				A.z = B.z;
				if (rw->unk18 == 0) {
					Ya = Yb;
				}
			} else {
				angle = s_rootStep(model, anim, part, anim->framea, !forward, k, &t);
				if (anim->average) {
					t.y = rw->pos.y - rw->ground;
				}
				A.x += c * t.x + s * t.z;
				A.z += -s * t.x + c * t.z;
				A.y = t.y;
				if (rw->unk18 == 0) {
					Ya = s_wrapBelowTurn(Ya + angle);
				}
			}

			i += step;
			anim->frameb = (s16)modelConstrainOrWrapAnimFrame((s32)i, anim->animnum, anim->endframe);

			if (anim->frameb == anim->framea) {
				continue;
			}

			angle = s_rootStep(model, anim, part, anim->frameb, !forward, k, &t);
			if (anim->average) {
				t.y = rw->unk34.y;
			}

			f32 cb = cosf(rw->unk30);
			f32 sb = sinf(rw->unk30);
			f32 wx = cb * t.x + sb * t.z;
			f32 wz = -sb * t.x + cb * t.z;

			if (g_ModelAnimMergingEnabled && anim->animnum2 != 0) {
				// The fading merge source still moves the root by its own step.
				if (v > 0) {
					f32 later = anim->timemerge != 0 ? anim->fracmerge - anim->playspeed / (v * anim->timemerge) : 0;
					f32 m = (anim->fracmerge + (later > 0 ? later : 0)) * 0.5f;
					f32 ratio = fabsf(anim->speed2) / v;
					wx += ((rw->unk40.x - rw->unk4c.x) * ratio - wx) * m;
					wz += ((rw->unk40.z - rw->unk4c.z) * ratio - wz) * m;
				} else {
					wx += (rw->unk40.x - rw->unk4c.x) * anim->fracmerge;
					wz += (rw->unk40.z - rw->unk4c.z) * anim->fracmerge;
				}
			}

			B.x = A.x + wx;
			B.z = A.z + wz;
			B.y = t.y;

			if (rw->unk5c > 0 && v > 0) {
				f32 u = 1 / v;
				f32 inc;
				if (rw->unk5c < u) {
					inc = rw->unk5c;
					rw->unk5c = 0;
				} else {
					rw->unk5c -= u;
					inc = u;
				}
				angle += inc * rw->unk58;
				angle = fmodf(angle, MODEL_TURN);
				if (angle < 0) {
					angle += MODEL_TURN;
				}
			}

			if (rw->unk18 == 0) {
				Yb = s_wrapBelowTurn(Ya + angle);
			}

			valid = 1;
		}
	}

	rw->unk34 = A;
	rw->unk30 = Ya;
	rw->unk24 = B;
	rw->unk20 = Yb;
	rw->unk01 = valid;

	if (anim->framea == anim->frameb) {
		anim->frac = 0;
		anim->frame = anim->framea;
	} else if (forward) {
		anim->frac = endframe - last;
		anim->frame = anim->framea + anim->frac;
	} else {
		anim->frac = last - endframe;
		anim->frame = anim->frameb + 1 - anim->frac;
	}

	if (anim->animnum2 == 0 || absolute) {
		rw->unk02 = 0;
		return;
	}

	/*
	 * The merge source is shown as frames floor (endframe2) and the one
	 * after, blended by the fraction between them, whichever way either
	 * animation plays: the blend then always meets the requested frame.
	 */
	s32 g = floortoint(curframe2);
	s32 h = floortoint(endframe2);

	anim->frame2a = (s16)modelConstrainOrWrapAnimFrame(h, anim->animnum2, anim->endframe2);
	anim->frame2b = (s16)modelConstrainOrWrapAnimFrame((s32)((s64)h + 1), anim->animnum2, anim->endframe2);

	if (h != g) {
		coord t;
		rw->unk4c.y = rw->unk02 ? rw->unk40.y : rw->unk34.y;

		animGetTranslateAngle(part, anim->flip2, model->definition->skel, anim->animnum2, anim->frame2b, &t,
			anim->average);
		f32 y = anim->average ? rw->unk4c.y : (k != 1 ? t.y * k : t.y);
		rw->unk40.y = y;
		rw->unk02 = 1;
	}

	anim->frac2 = endframe2 - h;
	anim->frame2 = anim->frame2a + anim->frac2;
}

// [SECTION] ticking

/* One ramp step: value moves from old to new over time; at the end the ramp stops (time 0). */
static void s_ramp(f32 *value, f32 oldv, f32 newv, f32 *time, f32 *elapsed, f32 increment)
{
	*elapsed += increment;

	if (*time > *elapsed) {
		*value = oldv + *elapsed * (newv - oldv) / *time;
	} else {
		*time = 0;
		*value = newv;
	}
}

static void s_tick(model *model, s32 steps, s32 chrstuff, f32 q)
{
	anim *anim = model->anim;

	if (!anim || steps <= 0) {
		return;
	}

	f32 F = anim->frame;
	f32 F2 = anim->frame2;

	for (s32 n = 0; n < steps; n++) {
		if (anim->timeplay > 0) {
			s_ramp(&anim->playspeed, anim->oldplay, anim->newplay, &anim->timeplay, &anim->elapseplay, q);
		}

		if (anim->timemerge > 0) {
			anim->elapsemerge += anim->playspeed * q;

			if (anim->elapsemerge == 0) {
				anim->fracmerge = 1;
			} else if (anim->timemerge > anim->elapsemerge) {
				anim->fracmerge = (anim->timemerge - anim->elapsemerge) / anim->timemerge;
			} else {
				anim->timemerge = 0;
				anim->fracmerge = 0;
				anim->animnum2 = 0;
			}
		}

		if (anim->timespeed > 0) {
			s_ramp(&anim->speed, anim->oldspeed, anim->newspeed, &anim->timespeed, &anim->elapsespeed,
				anim->playspeed * q);
		}

		if (anim->animnum2 != 0) {
			if (anim->timespeed2 > 0) {
				s_ramp(&anim->speed2, anim->oldspeed2, anim->newspeed2, &anim->timespeed2, &anim->elapsespeed2,
					anim->playspeed * q);
			}
			F2 += anim->playspeed * anim->speed2 * q;
		}

		F += anim->playspeed * anim->speed * q;

		if (!anim->looping) {
			continue;
		}

		f32 e = anim->endframe;
		s32 last = animGetNumFrames(anim->animnum) - 1;
		bool early = e >= 0 && e < last;
		f32 start, end;
		bool wraps;

		if (anim->speed >= 0) {
			start = anim->loopframe;
			end = early ? e : last;
			wraps = F >= end;
		} else {
			end = anim->loopframe;
			start = early ? e : last;
			wraps = F <= end;
		}

		if (!wraps) {
			continue;
		}

		f32 newspeed = anim->newspeed;
		f32 oldspeed = anim->oldspeed;
		f32 timespeed = anim->timespeed;
		f32 elapsespeed = anim->elapsespeed;

		if (chrstuff) {
			modelSetAnimFrame2WithChrStuff(model, anim->frame, end, 0, 0);
		} else {
			modelSetAnimFrame2(model, end, 0);
		}

		modelSetAnimation(model, anim->animnum, anim->flip, start, anim->speed, anim->loopmerge);

		anim->looping = 1;
		anim->endframe = e;
		anim->newspeed = newspeed;
		anim->oldspeed = oldspeed;
		anim->timespeed = timespeed;
		anim->elapsespeed = elapsespeed;

		if (anim->flipfunc) {
			anim->flipfunc();
		}

		// The merge source goes on where the old pass would have gone.
		F2 = F;
		F = start + F - end;
	}

	if (chrstuff) {
		modelSetAnimFrame2WithChrStuff(model, anim->frame, F, anim->animnum2 ? anim->frame2 : 0,
			anim->animnum2 ? F2 : 0);
	} else {
		modelSetAnimFrame2(model, F, anim->animnum2 ? F2 : 0);
	}
}

void modelTickAnim(model *model, s32 lvupdate240, s32 chrstuff)
{
	s_tick(model, lvupdate240, chrstuff, 1.0f);
}

void modelTickAnimQuarterSpeed(model *model, s32 lvupdate240, s32 chrstuff)
{
	s_tick(model, lvupdate240, chrstuff, 0.25f);
}
