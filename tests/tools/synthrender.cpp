// qv_synthrender: renders a script of synthesizer voice calls, and
// optionally a compact-MIDI sequence played by the game's sequence player,
// with the standard test bank to a stereo 16-bit WAV file at 22020 samples
// per second, through the audio manager's frames.
//
//   qv_synthrender SCRIPT OUT.wav
//
// Script lines (times and lengths in samples, ramps and attacks in us):
//   speaker stereo|mono|headphone|surround
//   bus B SETTING              reverb routing of aux bus B (0..5)
//   length N                   samples to write
//   seq FILE                   play a sequence (native layout) from time 0
//   at T play V INST [pitch R] [vol N] [pan N] [fx N] [attack US]
//                    [prio P] [bus B] [unity 0|1]
//   at T alloc V [prio P]      a voice that is bound but plays nothing
//   at T vol V N RAMP | pan V N | pitch V R | fx V N | stop V | free V
// Instruments: sustain, loop3, tone, noise, high (or 0..4).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lib/osc.h"
#include "lib/seqplayer.h"
#include "lib/speaker.h"
#include "synth_harness.h"

using namespace synthfix;

namespace {

s32 parseInst(const std::string &s)
{
	static const char *names[] = {"sustain", "loop3", "tone", "noise", "high"};
	for (s32 i = 0; i < INST_COUNT; i++) {
		if (s == names[i]) {
			return i;
		}
	}
	s32 n = atoi(s.c_str());
	return n >= 0 && n < INST_COUNT ? n : -1;
}

s32 parseSpeaker(const std::string &s)
{
	if (s == "mono") {
		return SPEAKERMODE_MONO;
	}
	if (s == "headphone") {
		return SPEAKERMODE_HEADPHONE;
	}
	if (s == "surround") {
		return SPEAKERMODE_SURROUND;
	}
	return SPEAKERMODE_STEREO;
}

bool readFile(const std::string &path, std::vector<u8> &out)
{
	std::ifstream f(path, std::ios::binary);
	if (!f) {
		return false;
	}
	out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
	return true;
}

struct Line {
	s32 number;
	std::vector<std::string> words;
};

} // namespace

int main(int argc, char **argv)
{
	if (argc != 3) {
		fprintf(stderr, "usage: %s SCRIPT OUT.wav\n", argv[0]);
		return 2;
	}
	std::ifstream in(argv[1]);
	if (!in) {
		fprintf(stderr, "synthrender: cannot read %s\n", argv[1]);
		return 1;
	}

	std::vector<Line> lines;
	std::string text;
	for (s32 n = 1; std::getline(in, text); n++) {
		std::istringstream ws(text);
		Line l{n, {}};
		for (std::string w; ws >> w;) {
			if (w[0] == '#') {
				break;
			}
			l.words.push_back(w);
		}
		if (!l.words.empty()) {
			lines.push_back(l);
		}
	}

	s32 speaker = SPEAKERMODE_STEREO;
	for (const Line &l : lines) {
		if (l.words[0] == "speaker" && l.words.size() == 2) {
			speaker = parseSpeaker(l.words[1]);
		}
	}

	Synth synth(speaker);
	if (!synth.bank) {
		fprintf(stderr, "synthrender: the test bank was refused\n");
		return 1;
	}
	ScriptPlayer script;
	s32 length = SYNTHFIX_RATE;
	std::vector<u8> seqBytes;

	for (const Line &l : lines) {
		const std::vector<std::string> &w = l.words;
		auto bad = [&]() {
			fprintf(stderr, "synthrender: line %d not understood\n", l.number);
			return 1;
		};
		if (w[0] == "speaker") {
			continue;
		}
		if (w[0] == "length" && w.size() == 2) {
			length = atoi(w[1].c_str());
		} else if (w[0] == "bus" && w.size() == 3) {
			speaker00034104(atoi(w[1].c_str()), atoi(w[2].c_str()));
		} else if (w[0] == "seq" && w.size() == 2) {
			if (!readFile(w[1], seqBytes)) {
				fprintf(stderr, "synthrender: cannot read %s\n", w[1].c_str());
				return 1;
			}
		} else if (w[0] == "at" && w.size() >= 4) {
			s32 t = atoi(w[1].c_str());
			const std::string &op = w[2];
			s32 v = atoi(w[3].c_str());
			if (v < 0 || v >= (s32)(sizeof(script.voices) / sizeof(script.voices[0]))) {
				return bad();
			}
			N_ALVoice *voice = &script.voices[v];
			if (op == "play" && w.size() >= 5) {
				VoiceStart vs;
				vs.inst = parseInst(w[4]);
				if (vs.inst < 0 || (w.size() - 5) % 2) {
					return bad();
				}
				for (size_t i = 5; i + 1 < w.size(); i += 2) {
					const std::string &k = w[i];
					const char *val = w[i + 1].c_str();
					if (k == "pitch") {
						vs.pitch = (f32)atof(val);
					} else if (k == "vol") {
						vs.vol = (s16)atoi(val);
					} else if (k == "pan") {
						vs.pan = (u8)atoi(val);
					} else if (k == "fx") {
						vs.fx = (u8)atoi(val);
					} else if (k == "attack") {
						vs.attackUs = atoi(val);
					} else if (k == "prio") {
						vs.priority = (s16)atoi(val);
					} else if (k == "bus") {
						vs.bus = (s16)atoi(val);
					} else if (k == "unity") {
						vs.unity = (u8)atoi(val);
					} else {
						return bad();
					}
				}
				script.at(t, [&synth, voice, vs]() { startVoice(synth, voice, vs); });
			} else if (op == "alloc" && (w.size() == 4 || w.size() == 6)) {
				ALVoiceConfig vc = {5, 0, 0};
				if (w.size() == 6 && w[4] == "prio") {
					vc.priority = (s16)atoi(w[5].c_str());
				} else if (w.size() == 6) {
					return bad();
				}
				script.at(t, [voice, vc]() mutable { n_alSynAllocVoice(voice, &vc); });
			} else if (op == "vol" && w.size() == 6) {
				s16 vol = (s16)atoi(w[4].c_str());
				s32 ramp = atoi(w[5].c_str());
				script.at(t, [voice, vol, ramp]() { n_alSynSetVol(voice, vol, ramp); });
			} else if (op == "pan" && w.size() == 5) {
				u8 pan = (u8)atoi(w[4].c_str());
				script.at(t, [voice, pan]() { n_alSynSetPan(voice, pan); });
			} else if (op == "pitch" && w.size() == 5) {
				f32 r = (f32)atof(w[4].c_str());
				script.at(t, [voice, r]() { n_alSynSetPitch(voice, r); });
			} else if (op == "fx" && w.size() == 5) {
				u8 m = (u8)atoi(w[4].c_str());
				script.at(t, [voice, m]() { n_alSynSetFXMix(voice, m); });
			} else if (op == "stop" && w.size() == 4) {
				script.at(t, [voice]() { n_alSynStopVoice(voice); });
			} else if (op == "free" && w.size() == 4) {
				script.at(t, [voice]() { n_alSynFreeVoice(voice); });
			} else {
				return bad();
			}
		} else {
			return bad();
		}
	}

	script.attach();
	// The sequence player as the music start-up builds it.
	N_ALCSPlayer seqp;
	ALCSeq seq;
	std::vector<u32> seqData(seqBytes.size() / 4 + 1, 0);
	if (!seqBytes.empty()) {
		memcpy(seqData.data(), seqBytes.data(), seqBytes.size());
		ALSeqpConfig c = {};
		c.maxVoices = 44;
		c.maxEvents = 64;
		c.maxChannels = 16;
		c.heap = &synth.heap;
		func00030c98(&c);
		n_alCSPNew(&seqp, &c);
		n_alCSPSetBank(&seqp, synth.bank);
		if (!n_alCSeqNew(&seq, (u8 *)seqData.data(), (u32)seqBytes.size())) {
			fprintf(stderr, "synthrender: the sequence was refused\n");
			return 1;
		}
		n_alCSPSetSeq(&seqp, &seq);
		n_alCSPPlay(&seqp);
	}

	while ((s32)synth.out.size() / 2 < length) {
		synth.renderAmgr(1);
	}
	synth.out.resize((size_t)length * 2);
	if (!synth.writeWav(argv[2])) {
		fprintf(stderr, "synthrender: cannot write %s\n", argv[2]);
		return 1;
	}
	return 0;
}
