/*
 * The stage package builder's generated surface images: a pattern
 * description of "scene.materials.json" (stagepack_scene.cpp reads it) made
 * into RGBA texels by code alone, so a stage's textures need no image file.
 *
 * Every kind lays the image out as columns x rows cells with a joint of
 * `joint` texels along each cell's left and upper edge; the next cell's
 * joint closes the right and lower edge, so the image repeats without a
 * seam (the reader asks for even rows when rows are staggered and for even
 * counts with a second colour). Each cell takes one of `shades` tones of
 * its colour, picked by a hash of the cell, and each texel a grain of its
 * own. On top of that:
 *   brick        rows staggered by half a brick (the kind's default)
 *   concrete     one slab with soft blotches (a value noise over the image)
 *   metal_plate  a rivet near each corner of a plate and brushed rows
 *   floor_tiles  plain cells, a checker board with a second colour
 * Integer hashes and plain float arithmetic only (no library curves): the
 * same description gives the same texels on any machine.
 */
#include "stagepack.h"

#include <math.h>

namespace {

u32 s_hash(u32 a, u32 b, u32 c)
{
	u32 h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
	h ^= h >> 15;
	h *= 0x2C1B3C6Du;
	h ^= h >> 12;
	h *= 0x297A2D39u;
	h ^= h >> 15;
	return h;
}

/* A hash as a value from -0.5 to 0.5. */
f32 s_centred(u32 h)
{
	return (f32)(h >> 8) / (f32)(1u << 24) - 0.5f;
}

u32 s_kindSeed(const std::string &kind)
{
	u32 h = 2166136261u;
	for (unsigned char c : kind) {
		h = (h ^ c) * 16777619u;
	}
	return h;
}

/* A smooth noise from -0.5 to 0.5 that wraps at the image's edges: a lattice of cells x cells values, bilinear
 * with a smoothstep between them. */
f32 s_blotch(u32 seed, f32 x, f32 y, s32 width, s32 height, s32 cells)
{
	const f32 gx = x * (f32)cells / (f32)width, gy = y * (f32)cells / (f32)height;
	const s32 x0 = (s32)floorf(gx), y0 = (s32)floorf(gy);
	f32 fx = gx - (f32)x0, fy = gy - (f32)y0;
	fx = fx * fx * (3 - 2 * fx);
	fy = fy * fy * (3 - 2 * fy);
	const auto at = [&](s32 i, s32 j) {
		return s_centred(s_hash(seed, (u32)(((i % cells) + cells) % cells), (u32)(((j % cells) + cells) % cells)));
	};
	const f32 top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx;
	const f32 bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx;
	return top + (bottom - top) * fy;
}

u8 s_channel(f32 v)
{
	return v <= 0 ? 0 : v >= 255 ? 255 : (u8)lrintf(v);
}

} // namespace

void stagepackPatternImage(const stagepack_pattern &p, std::vector<u8> *rgba)
{
	rgba->clear();
	if (p.width <= 0 || p.height <= 0 || p.columns <= 0 || p.rows <= 0) {
		return;
	}
	rgba->resize((size_t)p.width * (size_t)p.height * 4);
	const u32 seed = s_kindSeed(p.kind);
	const bool concrete = p.kind == "concrete", plate = p.kind == "metal_plate";
	const f32 cellW = (f32)p.width / (f32)p.columns, cellH = (f32)p.height / (f32)p.rows;
	for (s32 y = 0; y < p.height; y++) {
		const s32 row = (s32)((s64)y * p.rows / p.height);
		const f32 ly = (f32)y - floorf((f32)row * cellH);
		const f32 shift = (row & 1) ? p.stagger * cellW : 0.0f;
		// Brushed metal: a grain shared by a whole texel row.
		const f32 brush = plate ? s_centred(s_hash(seed, 0x5EEDu, (u32)y)) : 0.0f;
		for (s32 x = 0; x < p.width; x++) {
			f32 xs = fmodf((f32)x - shift, (f32)p.width);
			if (xs < 0) {
				xs += (f32)p.width;
			}
			s32 column = (s32)(xs / cellW);
			column = column >= p.columns ? p.columns - 1 : column;
			const f32 lx = xs - floorf((f32)column * cellW);
			const f32 grain = s_centred(s_hash(seed, (u32)x, (u32)y + 0x10000u));
			f32 c[3];
			if (lx < (f32)p.joint || ly < (f32)p.joint) {
				for (int k = 0; k < 3; k++) {
					c[k] = p.joint_colour[k] * (1.0f + 0.5f * p.grain * grain);
				}
			} else {
				const u8 *base = p.has_colour2 && ((column + row) & 1) ? p.colour2 : p.colour;
				const u32 tone = s_hash(seed, (u32)column, (u32)row) % (u32)p.shades;
				f32 f = 1.0f + (p.shades > 1 ? p.spread * ((f32)tone / (f32)(p.shades - 1) - 0.5f) : 0.0f);
				if (concrete) {
					f *= 1.0f + p.spread * (s_blotch(seed, (f32)x, (f32)y, p.width, p.height, 8)
											+ 0.5f * s_blotch(seed + 1, (f32)x, (f32)y, p.width, p.height, 16));
				}
				f *= 1.0f + p.grain * (plate ? 0.4f * grain + 0.6f * brush : grain);
				if (plate) {
					// A rivet near each corner of the plate (which spans joint to cell): a light head, shadowed below.
					const f32 inset = 1.5f + fminf(cellW, cellH) * 0.06f;
					const f32 rx = lx < cellW * 0.5f ? (f32)p.joint + inset : cellW - inset;
					const f32 ry = ly < cellH * 0.5f ? (f32)p.joint + inset : cellH - inset;
					const f32 dx = lx + 0.5f - rx, dy = ly + 0.5f - ry;
					const f32 d2 = dx * dx + dy * dy;
					if (d2 <= 2.25f) {
						f *= dx + dy < 0 ? 1.3f : 0.8f;
					}
				}
				for (int k = 0; k < 3; k++) {
					c[k] = base[k] * f;
				}
			}
			u8 *out = rgba->data() + ((size_t)y * (size_t)p.width + (size_t)x) * 4;
			out[0] = s_channel(c[0]);
			out[1] = s_channel(c[1]);
			out[2] = s_channel(c[2]);
			out[3] = 255;
		}
	}
}
