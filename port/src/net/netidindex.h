#ifndef QV_NETIDINDEX_H
#define QV_NETIDINDEX_H
/*
 * An index of catalog ids kept beside an array that holds them (a match
 * manifest's entries, the session catalog's table), so a lookup by id in a
 * 4,096-entry list is no scan and no string copy: open addressing with
 * linear probing from the id's FNV-1a, a power of two of slots holding array
 * positions beside their ids' hashes, so a probe compares ids only when the
 * hashes match. It doubles once half its slots are used. Positions only
 * enter; the owner clears and refills it when its array changes otherwise.
 * Ids compare exactly: a query matches a stored id of the same length and
 * bytes (stored ids are NUL-terminated).
 */
#include <string.h>

#include <algorithm>
#include <vector>

#include "types.h"

namespace netidindex {

/* 32-bit FNV-1a over len bytes. */
inline u32 hashId(const char *id, size_t len)
{
	u32 h = 0x811c9dc5u;
	for (size_t i = 0; i < len; i++) {
		h = (h ^ (u8)id[i]) * 0x01000193u;
	}
	return h;
}

class Index {
public:
	/* Empties the index and keeps its slots. */
	void clear()
	{
		std::fill(m_Slots.begin(), m_Slots.end(), 0u);
		m_Used = 0;
	}

	/* Room for n positions without doubling. */
	void reserve(size_t n)
	{
		size_t cap = 16;
		while (cap < n * 2) {
			cap *= 2;
		}
		if (cap > m_Slots.size()) {
			rehash(cap);
		}
	}

	/* The position of the id (len bytes, hash h), or -1; idAt(pos) gives the id stored at pos. */
	template <class IdAt>
	s32 find(const char *id, size_t len, u32 h, IdAt idAt) const
	{
		if (m_Used == 0) {
			return -1;
		}
		const size_t mask = m_Slots.size() - 1;
		for (size_t i = h & mask;; i = (i + 1) & mask) {
			const u32 slot = m_Slots[i];
			if (slot == 0) {
				return -1;
			}
			if (m_Hashes[i] == h) {
				const char *stored = idAt(slot - 1);
				if (strncmp(stored, id, len) == 0 && stored[len] == '\0') {
					return (s32)(slot - 1);
				}
			}
		}
	}

	/* Adds the position of an id (hash h) the index does not hold yet. */
	void add(u32 h, u32 pos)
	{
		if ((m_Used + 1) * 2 > m_Slots.size()) {
			rehash(m_Slots.empty() ? 16 : m_Slots.size() * 2);
		}
		place(h, pos + 1);
		m_Used++;
	}

private:
	void place(u32 h, u32 slot)
	{
		const size_t mask = m_Slots.size() - 1;
		size_t i = h & mask;
		while (m_Slots[i] != 0) {
			i = (i + 1) & mask;
		}
		m_Slots[i] = slot;
		m_Hashes[i] = h;
	}

	void rehash(size_t cap)
	{
		std::vector<u32> slots(cap, 0u), hashes(cap, 0u);
		slots.swap(m_Slots);
		hashes.swap(m_Hashes);
		for (size_t i = 0; i < slots.size(); i++) {
			if (slots[i] != 0) {
				place(hashes[i], slots[i]);
			}
		}
	}

	std::vector<u32> m_Slots; /* position + 1; 0 is empty */
	std::vector<u32> m_Hashes;
	size_t m_Used = 0;
};

} // namespace netidindex

#endif
