/*
 * Connect codes: a 32-bit value written as four word groups, one per byte
 * from the lowest (adjective, noun, action, place), and a UDP port other
 * than 27100 as two more groups (adjective of the high byte, noun of the
 * low byte). An IPv4 address a.b.c.d is the value a + b*2^8 + c*2^16 +
 * d*2^24, so the first group names the first octet.
 *
 * Decoding matches a whole phrase of the group's table at the text
 * position, ignoring case; the phrase must be followed by the end of the
 * text or a separator (white space, ',', '-', '.'). Phrases may contain
 * separators themselves ("belly-sliding to"), so the longest phrase that
 * matches wins. That is only unambiguous because no phrase of a table is
 * another phrase of it followed by a separator and more text; the tests
 * hold every table to it.
 *
 * Each table has a hash index of its lower-case phrases, built once on
 * first use: a decode hashes the text incrementally and probes the index
 * at every separator within the table's longest phrase, instead of
 * comparing every phrase.
 *
 * Index
 *   [SECTION] tables
 *   [SECTION] index
 *   [SECTION] encode
 *   [SECTION] decode
 *   [SECTION] menu conversions
 */
#include <stdio.h>
#include <string.h>

#include "connectcode.h"
#include "connectcode_tables.h"

// [SECTION] tables

static const char *const s_Adjectives[256] = {
	/* 0 */
	"fat", "thin", "tall", "short", "big", "small", "old", "young",
	"fast", "slow", "hot", "cold", "dark", "bright", "loud", "quiet",
	/* 16 */
	"happy", "sad", "angry", "calm", "brave", "shy", "wild", "tame",
	"sneaky", "lazy", "busy", "lucky", "dusty", "rusty", "shiny", "fuzzy",
	/* 32 */
	"golden", "silver", "red", "blue", "green", "purple", "orange", "pink",
	"frozen", "burning", "flying", "falling", "hidden", "secret", "ancient", "modern",
	/* 48 */
	"magic", "cosmic", "tiny", "giant", "crimson", "cobalt", "emerald", "violet",
	"hollow", "solid", "heavy", "light", "smooth", "rough", "sharp", "blunt",
	/* 64 */
	"mighty", "humble", "noble", "wicked", "jolly", "grim", "fierce", "gentle",
	"silent", "roaring", "dancing", "sleeping", "hungry", "thirsty", "tired", "alert",
	/* 80 */
	"clever", "foolish", "wise", "silly", "proud", "modest", "bold", "timid",
	"swift", "steady", "dizzy", "foggy", "stormy", "sunny", "cloudy", "misty",
	/* 96 */
	"spicy", "sweet", "salty", "bitter", "tangy", "bland", "rich", "plain",
	"fluffy", "scaly", "spotted", "striped", "curly", "twisted", "bent", "flat",
	/* 112 */
	"electric", "magnetic", "atomic", "solar", "lunar", "galactic", "orbital", "nano",
	"perfect", "double", "special", "phantom", "shadow", "crystal", "velvet", "iron",
	/* 128 */
	"plastic", "wooden", "marble", "glass", "leather", "steel", "copper", "brass",
	"northern", "southern", "eastern", "western", "central", "coastal", "mountain", "swampy",
	/* 144 */
	"arctic", "tropical", "desert", "volcanic", "oceanic", "glacial", "frosty", "steamy",
	"musical", "poetic", "dramatic", "comic", "tragic", "epic", "lyrical", "funky",
	/* 160 */
	"digital", "virtual", "cyber", "quantum", "mega", "ultra", "super", "hyper",
	"royal", "sacred", "cursed", "blessed", "haunted", "enchanted", "mundane", "exotic",
	/* 176 */
	"radical", "extreme", "supreme", "ultimate", "absolute", "infinite", "eternal", "mortal",
	"scarlet", "azure", "ivory", "ebony", "amber", "jade", "coral", "chrome",
	/* 192 */
	"rugged", "polished", "matte", "glossy", "frosted", "tinted", "stained", "pure",
	"fragile", "sturdy", "tough", "brittle", "elastic", "rigid", "flexible", "dense",
	/* 208 */
	"luminous", "radiant", "glowing", "dim", "faint", "vivid", "pale", "deep",
	"rotten", "fresh", "stale", "ripe", "raw", "mature", "vintage", "antique",
	/* 224 */
	/* 231: this project's own */
	"spectral", "ghostly", "ethereal", "primal", "feral", "savage", "regal", "dapper",
	"volatile", "stable", "reactive", "inert", "active", "dormant", "kinetic", "static",
	/* 240 */
	"heroic", "villainous", "legendary", "mythic", "infamous", "unknown", "famous", "obscure",
	"grumpy", "cheerful", "nervous", "relaxed", "frantic", "peaceful", "chaotic", "orderly",
};
static const char *const s_Nouns[256] = {
	/* 0 */
	"flea", "ant", "bee", "wasp", "moth", "slug", "worm", "snail",
	"spider", "beetle", "mantis", "cricket", "roach", "tick", "mite", "fly",
	/* 16 */
	"rabbit", "squirrel", "hamster", "mouse", "rat", "fox", "wolf", "bear",
	"falcon", "eagle", "raven", "parrot", "owl", "crow", "duck", "goose",
	/* 32 */
	"shark", "whale", "dolphin", "squid", "lobster", "crab", "eel", "jellyfish",
	"dragon", "phoenix", "griffin", "unicorn", "goblin", "troll", "ogre", "fairy",
	/* 48 */
	"vampire", "werewolf", "zombie", "ghost", "skeleton", "mummy", "witch", "demon",
	"robot", "cyborg", "alien", "clone", "android", "golem", "mutant", "ninja",
	/* 64 */
	"cheese", "pizza", "taco", "waffle", "burger", "pretzel", "donut", "cookie",
	"pickle", "muffin", "sausage", "pancake", "noodle", "bagel", "biscuit", "cupcake",
	/* 80 */
	"hammer", "sword", "shield", "arrow", "cannon", "bomb", "axe", "spear",
	"crystal", "diamond", "ruby", "pearl", "emerald", "sapphire", "topaz", "opal",
	/* 96 */
	"wizard", "knight", "pirate", "cowboy", "clown", "chef", "doctor", "astronaut",
	"monkey", "penguin", "panda", "koala", "sloth", "otter", "walrus", "hippo",
	/* 112 */
	"tiger", "lion", "panther", "jaguar", "cobra", "viper", "gator", "python",
	"cactus", "mushroom", "pumpkin", "turnip", "potato", "onion", "pepper", "banana",
	/* 128 */
	"rocket", "satellite", "comet", "meteor", "asteroid", "planet", "star", "moon",
	"guitar", "piano", "trumpet", "violin", "banjo", "drum", "flute", "harp",
	/* 144 */
	"tornado", "blizzard", "tsunami", "volcano", "earthquake", "avalanche", "cyclone", "monsoon",
	"compass", "anchor", "lantern", "telescope", "hourglass", "sundial", "bell", "whistle",
	/* 160 */
	"kitten", "puppy", "duckling", "piglet", "calf", "foal", "lamb", "chick",
	"blimp", "balloon", "kite", "glider", "submarine", "canoe", "raft", "sled",
	/* 176 */
	"statue", "gargoyle", "scarecrow", "mannequin", "puppet", "doll", "teddy", "mask",
	"sandwich", "burrito", "dumpling", "croissant", "strudel", "brownie", "truffle", "popcorn",
	/* 192 */
	"toaster", "blender", "spatula", "bucket", "mop", "broom", "wrench", "plunger",
	/* 200: this project's own */
	"ladle", "flamingo", "toucan", "pelican", "stork", "heron", "finch", "sparrow",
	/* 208 */
	"centaur", "minotaur", "sphinx", "hydra", "kraken", "chimera", "basilisk", "djinn",
	"laptop", "phone", "tablet", "modem", "printer", "camera", "speaker", "headset",
	/* 224 */
	"marble", "pebble", "boulder", "brick", "plank", "rope", "chain", "wire",
	/* 239: this project's own */
	"candle", "torch", "matchstick", "firecracker", "sparkler", "flare", "beacon", "buoy",
	/* 240 */
	"acorn", "pinecone", "seashell", "feather", "fossil", "bone", "tusk", "horn",
	"trophy", "medal", "crown", "scepter", "chalice", "amulet", "scroll", "tome",
};
static const char *const s_Actions[256] = {
	/* 0 */
	"running to", "walking to", "sprinting to", "jogging to",
	"skipping to", "crawling to", "rolling to", "tumbling to",
	"flying to", "gliding to", "soaring to", "floating to",
	"driving to", "riding to", "sailing to", "paddling to",
	/* 16 */
	"running from", "walking from", "sprinting from", "fleeing from",
	"escaping from", "hiding from", "retreating from", "drifting from",
	"flying from", "falling from", "jumping from", "diving from",
	"driving from", "riding from", "sailing from", "racing from",
	/* 32 */
	"running around", "walking around", "dancing around", "spinning around",
	"skipping around", "sneaking around", "lurking around", "wandering around",
	"flying around", "circling around", "orbiting around", "buzzing around",
	"driving around", "cruising around", "skating around", "rolling around",
	/* 48 */
	"hiding in", "sleeping in", "cooking in", "singing in",
	"dancing in", "reading in", "swimming in", "playing in",
	"sitting in", "standing in", "waiting in", "working in",
	"fighting in", "training in", "studying in", "painting in",
	/* 64 */
	"hiding near", "standing near", "camping near", "lurking near",
	"sleeping near", "fishing near", "parking near", "sitting near",
	"singing near", "dancing near", "juggling near", "napping near",
	"smoking near", "eating near", "reading near", "waiting near",
	/* 80 */
	"running through", "walking through", "charging through", "crashing through",
	"sneaking through", "tiptoeing through", "marching through", "stomping through",
	"flying through", "blasting through", "zooming through", "drifting through",
	"driving through", "racing through", "sliding through", "tunneling through",
	/* 96 */
	"jumping over", "flying over", "leaping over", "vaulting over",
	"climbing over", "hopping over", "soaring over", "gliding over",
	"stepping over", "tripping over", "tumbling over", "rolling over",
	"floating over", "hovering over", "diving over", "skipping over",
	/* 112 */
	"hiding behind", "standing behind", "crouching behind", "peeking behind",
	"sleeping behind", "waiting behind", "lurking behind", "camping behind",
	"parking behind", "sitting behind", "leaning behind", "ducking behind",
	"sneaking behind", "tiptoeing behind", "creeping behind", "sliding behind",
	/* 128 */
	"sitting on", "standing on", "dancing on", "jumping on",
	"sleeping on", "camping on", "surfing on", "skating on",
	"bouncing on", "balancing on", "climbing on", "landing on",
	"riding on", "perching on", "nesting on", "resting on",
	/* 144 */
	"crawling under", "hiding under", "sleeping under", "digging under",
	"sliding under", "rolling under", "squeezing under", "ducking under",
	"tunneling under", "burrowing under", "nesting under", "camping under",
	"swimming under", "diving under", "sinking under", "floating under",
	/* 160 */
	"running toward", "walking toward", "charging toward", "marching toward",
	"flying toward", "gliding toward", "drifting toward", "floating toward",
	"driving toward", "racing toward", "steering toward", "heading toward",
	"sneaking toward", "tiptoeing toward", "creeping toward", "inching toward",
	/* 176 */
	"running past", "walking past", "sprinting past", "jogging past",
	"flying past", "zooming past", "blasting past", "streaking past",
	"driving past", "cruising past", "racing past", "drifting past",
	"sneaking past", "tiptoeing past", "creeping past", "sliding past",
	/* 192 */
	"running beside", "walking beside", "sitting beside", "standing beside",
	"flying beside", "floating beside", "hovering beside", "gliding beside",
	"driving beside", "riding beside", "skating beside", "rolling beside",
	"dancing beside", "singing beside", "sleeping beside", "waiting beside",
	/* 208 */
	"teleporting to", "warping to", "beaming to", "phasing to",
	"materializing at", "appearing at", "arriving at", "landing at",
	"departing from", "vanishing from", "fading from", "dissolving from",
	"emerging from", "erupting from", "launching from", "blasting from",
	/* 224 */
	/* 224, 227: this project's own */
	"strolling toward", "dashing toward", "stampeding toward", "scurrying toward",
	"bouncing toward", "leaping toward", "sprinting toward", "diving toward",
	"tumbling around", "cartwheeling around", "pirouetting around", "moonwalking to",
	/* 236: this project's own */
	"waltzing to", "manifesting at", "disappearing from", "evaporating from",
	/* 240 */
	"melting from", "crumbling from", "parachuting into", "cannonballing into",
	"belly-flopping into", "tightrope-walking over", "parasailing over", "hang-gliding over",
	"burrowing through", "phasing through", "warping through", "catapulting toward",
	"somersaulting over", "backflipping over", "belly-sliding to", "barrel-rolling to",
};
static const char *const s_Places[256] = {
	/* 0 */
	"the park", "the mall", "the beach", "the zoo",
	"the gym", "the pool", "the library", "the museum",
	"the airport", "the station", "the harbor", "the dock",
	"the market", "the plaza", "the arcade", "the theater",
	/* 16 */
	"a castle", "a tower", "a bridge", "a temple",
	"a fortress", "a palace", "a cabin", "a bunker",
	"a mansion", "a cottage", "a villa", "a lodge",
	"a chapel", "a cathedral", "a monastery", "a lighthouse",
	/* 32 */
	"the moon", "the sun", "mars", "jupiter",
	"saturn", "neptune", "pluto", "venus",
	"space", "orbit", "the void", "the cosmos",
	"a nebula", "a galaxy", "a black hole", "the stars",
	/* 48 */
	"the forest", "the jungle", "the swamp", "the desert",
	"the tundra", "the savanna", "the prairie", "the meadow",
	"a volcano", "a canyon", "a glacier", "a waterfall",
	"a mountain", "a valley", "a cave", "an island",
	/* 64 */
	"downtown", "uptown", "the suburbs", "the highway",
	"the alley", "the rooftop", "the basement", "the attic",
	"the sewer", "the tunnel", "the bridge", "the overpass",
	"a parking lot", "a junkyard", "a warehouse", "a factory",
	/* 80 */
	"the ocean", "the river", "the lake", "the pond",
	"the reef", "the trench", "the shore", "the pier",
	"a lagoon", "a stream", "a creek", "a bay",
	"the rapids", "the falls", "the delta", "the marsh",
	/* 96 */
	"school", "church", "the hospital", "the courthouse",
	"the bank", "the office", "the lab", "the studio",
	"a diner", "a cafe", "a pub", "a nightclub",
	"a bakery", "a pizzeria", "a taco stand", "a food truck",
	/* 112 */
	"the circus", "the carnival", "the fair", "the rodeo",
	"the arena", "the stadium", "the colosseum", "the ring",
	"a racetrack", "a skatepark", "a bowling alley", "a golf course",
	"the playground", "the sandbox", "the treehouse", "the fort",
	/* 128 */
	"the north pole", "the south pole", "the equator", "the tropics",
	"antarctica", "the arctic", "the sahara", "the amazon",
	"tokyo", "paris", "london", "new york",
	"chicago", "mumbai", "cairo", "sydney",
	/* 144 */
	"the white house", "the pentagon", "area 51", "the kremlin",
	/* 149: this project's own */
	"buckingham palace", "the eiffel tower", "the pyramids", "stonehenge",
	"mount everest", "the grand canyon", "niagara falls", "the bermuda triangle",
	"atlantis", "el dorado", "shangri-la", "narnia",
	/* 160 */
	"hogwarts", "mordor", "gotham", "wakanda",
	"the matrix", "the upside down", "jurassic park", "bikini bottom",
	"minecraft", "the metaverse", "the cloud", "cyberspace",
	"the simulation", "the holodeck", "the danger zone", "the twilight zone",
	/* 176 */
	"nowhere", "everywhere", "somewhere", "the unknown",
	"the future", "the past", "another dimension", "a parallel universe",
	"a dream", "a nightmare", "reality", "the afterlife",
	"the beginning", "the end", "the middle", "the edge",
	/* 192 */
	/* 192, 193: this project's own */
	"the canal", "the quarry", "a desert", "an oasis",
	"a swamp", "a jungle", "a rainforest", "a savanna",
	/* 200, 202, 203: this project's own */
	"a vault", "the louvre", "the gallery", "the observatory",
	"wall street", "broadway", "bourbon street", "rodeo drive",
	/* 208 */
	"a spaceship", "a submarine", "a helicopter", "a hot air balloon",
	"a treehouse", "an igloo", "a teepee", "a yurt",
	"a dungeon", "a labyrinth", "a maze", "a catacomb",
	"a roller coaster", "a ferris wheel", "a carousel", "a waterslide",
	/* 224 */
	"the batcave", "the death star", "rivendell", "the shire",
	"sesame street", "neverland", "oz", "wonderland",
	"a dumpster", "a phone booth", "an elevator", "a closet",
	"a rooftop", "a balcony", "a fire escape", "a windowsill",
	/* 240 */
	"a highway", "a roundabout", "a dead end", "a crossroads",
	/* 244, 247: this project's own */
	"a toll booth", "roswell", "loch ness", "a windmill",
	"a cornfield", "a vineyard", "an orchard", "a greenhouse",
	"a parking garage", "a bus stop", "a train station", "a laundromat",
};

static const char *const *const s_SlotWords[CONNECTCODE_SLOTS] = {s_Adjectives, s_Nouns, s_Actions, s_Places};

const char *connectCodePhrase(s32 slot, s32 index)
{
	if (slot < 0 || slot >= CONNECTCODE_SLOTS || index < 0 || index >= CONNECTCODE_WORDS) {
		return nullptr;
	}
	return s_SlotWords[slot][index];
}

// [SECTION] index

enum {
	CC_INDEX_SIZE = 1024, /* a power of two, four times the phrases: short probe runs */
};

struct ccIndex {
	u16 entry[CC_INDEX_SIZE]; /* phrase index + 1; 0 is empty */
	u32 hash[CC_INDEX_SIZE];
	s32 maxlen;
};

static inline u8 s_lower(u8 c)
{
	return (c >= 'A' && c <= 'Z') ? (u8)(c + ('a' - 'A')) : c;
}

static inline s32 s_isSpace(u8 c)
{
	return c == ' ' || (c >= '\t' && c <= '\r');
}

static inline s32 s_isSeparator(u8 c)
{
	return s_isSpace(c) || c == ',' || c == '-' || c == '.';
}

/* FNV-1a, fed one lower-case byte at a time. */
static inline u32 s_hashStep(u32 h, u8 c)
{
	return (h ^ c) * 16777619u;
}

static const u32 CC_HASH_SEED = 2166136261u;

struct ccIndexSet {
	ccIndex slot[CONNECTCODE_SLOTS];

	ccIndexSet()
	{
		memset(slot, 0, sizeof(slot));
		for (s32 s = 0; s < CONNECTCODE_SLOTS; s++) {
			ccIndex *ix = &slot[s];
			for (s32 i = 0; i < CONNECTCODE_WORDS; i++) {
				const char *p = s_SlotWords[s][i];
				u32 h = CC_HASH_SEED;
				s32 len = 0;
				for (; p[len]; len++) {
					h = s_hashStep(h, (u8)p[len]);
				}
				if (len > ix->maxlen) {
					ix->maxlen = len;
				}
				u32 at = h & (CC_INDEX_SIZE - 1);
				while (ix->entry[at]) {
					at = (at + 1) & (CC_INDEX_SIZE - 1);
				}
				ix->entry[at] = (u16)(i + 1);
				ix->hash[at] = h;
			}
		}
	}
};

static const ccIndexSet &s_index(void)
{
	static const ccIndexSet set; /* built once, thread-safe */
	return set;
}

/* The phrase of the index whose hash is h and which equals text[0..len)
 * ignoring case; -1 when none. */
static s32 s_indexFind(const ccIndex *ix, s32 slot, u32 h, const u8 *text, s32 len)
{
	u32 at = h & (CC_INDEX_SIZE - 1);
	while (ix->entry[at]) {
		if (ix->hash[at] == h) {
			const s32 word = ix->entry[at] - 1;
			const char *p = s_SlotWords[slot][word];
			s32 i = 0;
			while (i < len && p[i] && (u8)p[i] == s_lower(text[i])) {
				i++;
			}
			if (i == len && !p[i]) {
				return word;
			}
		}
		at = (at + 1) & (CC_INDEX_SIZE - 1);
	}
	return -1;
}

/* The longest phrase of the slot's table at text, followed by the end or a
 * separator: its index, with the characters it covers in *used; -1 when
 * none matches. */
static s32 s_matchSlot(const u8 *text, s32 slot, s32 *used)
{
	const ccIndex *ix = &s_index().slot[slot];
	u32 h = CC_HASH_SEED;
	s32 best = -1;
	for (s32 len = 1; len <= ix->maxlen && text[len - 1]; len++) {
		h = s_hashStep(h, s_lower(text[len - 1]));
		const u8 next = text[len];
		if (next != 0 && !s_isSeparator(next)) {
			continue;
		}
		const s32 word = s_indexFind(ix, slot, h, text, len);
		if (word >= 0) {
			best = word;
			*used = len;
		}
		if (next == 0) {
			break;
		}
	}
	return best;
}

// [SECTION] encode

/* The formatted text of the groups, or -1 (and an empty buf) when it does
 * not fit: a cut code would decode to another address. */
static s32 s_encodeGroups(u32 value, s32 withPort, u16 port, char *buf, s32 bufsize)
{
	if (!buf || bufsize < CONNECTCODE_MIN_BUFSIZE) {
		return -1;
	}
	s32 n;
	if (withPort) {
		n = snprintf(buf, (size_t)bufsize, "%s %s %s %s %s %s", s_Adjectives[value & 0xff],
			s_Nouns[(value >> 8) & 0xff], s_Actions[(value >> 16) & 0xff], s_Places[(value >> 24) & 0xff],
			s_Adjectives[(port >> 8) & 0xff], s_Nouns[port & 0xff]);
	} else {
		n = snprintf(buf, (size_t)bufsize, "%s %s %s %s", s_Adjectives[value & 0xff], s_Nouns[(value >> 8) & 0xff],
			s_Actions[(value >> 16) & 0xff], s_Places[(value >> 24) & 0xff]);
	}
	if (n < 0 || n >= bufsize) {
		buf[0] = '\0';
		return -1;
	}
	return n;
}

s32 connectCodeEncode(u32 value, char *buf, s32 bufsize)
{
	return s_encodeGroups(value, 0, 0, buf, bufsize);
}

s32 connectCodeEncodeWithPort(u32 addr, u16 port, char *buf, s32 bufsize)
{
	return s_encodeGroups(addr, port != CONNECTCODE_DEFAULT_PORT, port, buf, bufsize);
}

// [SECTION] decode

static const u8 *s_skipSeparators(const u8 *p)
{
	while (*p && s_isSeparator(*p)) {
		p++;
	}
	return p;
}

/* The four address groups from text; the position after them, or null. */
static const u8 *s_decodeAddress(const char *code, u32 *out)
{
	const u8 *p = (const u8 *)code;
	while (s_isSpace(*p)) {
		p++;
	}
	u32 value = 0;
	for (s32 slot = 0; slot < CONNECTCODE_SLOTS; slot++) {
		p = s_skipSeparators(p);
		if (!*p) {
			return nullptr;
		}
		s32 used = 0;
		const s32 word = s_matchSlot(p, slot, &used);
		if (word < 0) {
			return nullptr;
		}
		value |= (u32)word << (8 * slot);
		p += used;
	}
	*out = value;
	return p;
}

s32 connectCodeDecode(const char *code, u32 *out)
{
	if (!code || !out) {
		return -1;
	}
	const u8 *p = s_decodeAddress(code, out);
	if (!p) {
		return -1;
	}
	return *s_skipSeparators(p) ? -1 : 0;
}

s32 connectCodeDecodeWithPort(const char *code, u32 *addr, u16 *port)
{
	if (!code || !addr) {
		return -1;
	}
	const u8 *p = s_decodeAddress(code, addr);
	if (!p) {
		return -1;
	}
	p = s_skipSeparators(p);
	u32 value = CONNECTCODE_DEFAULT_PORT;
	if (*p) {
		s32 used = 0;
		const s32 high = s_matchSlot(p, 0, &used);
		if (high < 0) {
			return -1;
		}
		p = s_skipSeparators(p + used);
		if (!*p) {
			return -1;
		}
		const s32 low = s_matchSlot(p, 1, &used);
		if (low < 0) {
			return -1;
		}
		p = s_skipSeparators(p + used);
		if (*p) {
			return -1;
		}
		value = (u32)high << 8 | (u32)low;
	}
	if (port) {
		*port = (u16)value;
	}
	return 0;
}

// [SECTION] menu conversions

s32 netMenuConnectCodeToAddrString(const char *code, char *buf, s32 size)
{
	if (!buf || size <= 0) {
		return 0;
	}
	u32 addr = 0;
	u16 port = 0;
	if (connectCodeDecodeWithPort(code, &addr, &port) != 0 || addr == 0 || port == 0) {
		return 0;
	}
	const s32 n = snprintf(buf, (size_t)size, "%u.%u.%u.%u:%u", addr & 0xff, (addr >> 8) & 0xff, (addr >> 16) & 0xff,
		addr >> 24, port);
	if (n < 0 || n >= size) {
		buf[0] = '\0';
		return 0;
	}
	return 1;
}

/* A decimal number of at most max at *pp (digits only); 1 and past it. */
static s32 s_parseNumber(const char **pp, u32 max, u32 *out)
{
	const char *p = *pp;
	if (*p < '0' || *p > '9') {
		return 0;
	}
	u32 v = 0;
	while (*p >= '0' && *p <= '9') {
		v = v * 10 + (u32)(*p - '0');
		if (v > max) {
			return 0;
		}
		p++;
	}
	*pp = p;
	*out = v;
	return 1;
}

s32 netMenuAddrStringToConnectCode(const char *text, char *buf, s32 size)
{
	if (!text || !buf) {
		return 0;
	}
	const char *p = text;
	while (s_isSpace((u8)*p)) {
		p++;
	}
	u32 addr = 0;
	for (s32 i = 0; i < 4; i++) {
		u32 octet;
		if (i > 0 && *p++ != '.') {
			return 0;
		}
		if (!s_parseNumber(&p, 255, &octet)) {
			return 0;
		}
		addr |= octet << (8 * i);
	}
	u32 port = CONNECTCODE_DEFAULT_PORT;
	if (*p == ':') {
		p++;
		if (!s_parseNumber(&p, 65535, &port) || port == 0) {
			return 0;
		}
	}
	while (s_isSpace((u8)*p)) {
		p++;
	}
	if (*p) {
		return 0;
	}
	return connectCodeEncodeWithPort(addr, (u16)port, buf, size) > 0 ? 1 : 0;
}
