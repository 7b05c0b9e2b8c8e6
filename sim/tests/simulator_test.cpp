/*
 * Drives Simulator through a FakeHost whose clock, lock switch, waits and journal the tests set
 * and inspect. The tests check results, channel limits per model, readings that follow the
 * settings and the outputs, and injected failures, unplugging, latency and exclusive use. They
 * also check the command exchange over emets and recois and the journal. Buffers carry guard
 * bytes, so any write past a buffer's size shows.
 */
#include "simulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "fake_host.h"
#include "results.h"

namespace nydrasim {
namespace {

// A buffer of `size` bytes followed by guard bytes that no call may touch.
struct Guarded {
    // fill lets a test start the buffer with spaces or NULs to see what a call leaves behind.
    explicit Guarded(size_t size, char fill = 'x') : size(size), bytes(size + 8, fill) {
        std::fill(bytes.begin() + size, bytes.end(), '#');
    }
    char* data() { return bytes.data(); }
    // The text stops at the first NUL or at size, so it also reads texts written without a NUL.
    std::string text() const { return std::string(bytes.data(), strnlen(bytes.data(), size)); }
    bool guard_intact() const { return std::string(bytes.begin() + size, bytes.end()) == "########"; }
    // True only if every byte from the end of the text up to size is NUL, that is, the call
    // cleared the rest of its buffer.
    bool zero_after_text() const {
        for (size_t i = text().size(); i < size; ++i) if (bytes[i] != '\0') return false;
        return true;
    }
    size_t size;
    std::vector<char> bytes;
};

// host is declared before sim, so it is built first; sim's constructor already receives it and may
// report settings problems to it.
struct Rig {
    explicit Rig(const std::string& settings) : sim(settings, host) {}
    FakeHost host;
    Simulator sim;
};

TEST(Simulator, ConnecterNamesTheModelInsideItsBuffer) {
    const std::pair<const char*, std::string> cases[] = {
        {"model=1", "NYDRA KRT (simulation) v1.0"},      {"model=2", "NYDRA Selvan (simulation) v1.0"},
        {"model=3", "NYDRA KRV (simulation) v1.0"},      {"model=4", "NYDRA Selvan 2 (simulation) v1.0"},
        {"model=5", "NYDRA KRT 2 (simulation) v1.0"},    {"model=0", "Pas de r\xE9ponse d'NYDRA"},
    };
    for (const auto& [settings, text] : cases) {
        Rig rig(settings);
        Guarded buffer(kIdentificationSize);
        // settings[6] is the digit after "model=", so each model's Connecter result is its own
        // number, and model 0 returns 0 with the no-answer text.
        EXPECT_EQ(rig.sim.Connecter(buffer.data()), settings[6] - '0') << settings;
        EXPECT_EQ(buffer.text(), text);
        EXPECT_TRUE(buffer.zero_after_text()) << "leftovers of an earlier text would show";
        EXPECT_TRUE(buffer.guard_intact());
    }
}

// Which channels each model has: lisEA codes, counters, binary inputs and outputs, KRV ranges.
TEST(Simulator, EachModelHasItsOwnChannels) {
    struct Case {
        int model;
        std::set<int> analog;
        int counters;
        int bits;
        bool ranges;
    };
    const std::set<int> ea0_7 = {0, 1, 2, 3, 4, 5, 6, 7};
    const std::set<int> ea0_11 = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const std::set<int> all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    // Model 3 has all 16 analog channels, four counters, 24 binary lines and KRV ranges. Model 5
    // has 12 channels, three counters and 10 lines. The other models have 8 channels and 8 lines.
    const Case cases[] = {
        {1, ea0_7, 1, 8, false}, {2, ea0_7, 1, 8, false}, {3, all, 4, 24, true},
        {4, ea0_7, 2, 8, false}, {5, ea0_11, 3, 10, false},
    };
    for (const Case& c : cases) {
        Rig rig("model=" + std::to_string(c.model));
        Simulator& sim = rig.sim;
        // -1 and 16 or 17 test both ends. calibreKRV gives kNoSuchChannel both for a missing
        // channel and on models without ranges.
        for (int channel = -1; channel <= 17; ++channel) {
            const bool exists = c.analog.count(channel) != 0;
            EXPECT_EQ(sim.lisEA(channel) >= 0, exists) << "model " << c.model << " EA " << channel;
            EXPECT_EQ(sim.calibreKRV(channel, 0), c.ranges && exists ? kDone : kNoSuchChannel);
        }
        for (int counter = -1; counter <= 4; ++counter) {
            EXPECT_EQ(sim.lisEF(counter) >= 0, counter >= 0 && counter < c.counters) << "model " << c.model;
        }
        for (int bit = -1; bit <= 24; ++bit) {
            const bool exists = bit >= 0 && bit < c.bits;
            EXPECT_EQ(sim.lisEB(bit) >= 0, exists) << "model " << c.model << " EB " << bit;
            EXPECT_EQ(sim.MetsSB(bit, 0), exists ? kDone : kNoSuchChannel);
        }
        // (1 << bits) − 1 is the widest value the outputs take, 255 for 8 lines, and one more is
        // refused. lisEBBloc reads it back because the default block follows the binary outputs.
        EXPECT_EQ(sim.MetsSBloc((1 << c.bits) - 1), kDone);
        EXPECT_EQ(sim.MetsSBloc(1 << c.bits), kOutOfRange);
        EXPECT_EQ(sim.lisEBBloc(), (1 << c.bits) - 1);
        // The int16 extremes must be refused rather than used as an index.
        EXPECT_EQ(sim.lisEA(-32768), kNoSuchChannel);
        EXPECT_EQ(sim.lisEA(32767), kNoSuchChannel);
    }
}

TEST(Simulator, DefaultEa0SweepsItsWholeRange) {
    Rig rig("");
    const std::pair<uint32_t, int32_t> cases[] = {{0, 0}, {1000, 32768}, {2000, 65535}, {3000, 32768}};
    for (const auto& [ms, raw] : cases) {
        // Readings take the time from the host clock, so setting now picks the point on the
        // default 4000 ms triangle.
        rig.host.now = ms;
        EXPECT_EQ(rig.sim.lisEA(0), raw) << ms;
    }
}

TEST(Simulator, OutputsLoopBackToInputs) {
    Rig rig("model=3");
    Simulator& sim = rig.sim;
    // EA1 loops back SA0, which starts at level 0.
    EXPECT_EQ(sim.lisEA(1), 0);
    EXPECT_EQ(sim.MetsSA(0, 255), kDone);
    EXPECT_EQ(sim.MetsSA(1, 128), kDone);
    EXPECT_EQ(sim.lisEA(1), 65535);
    EXPECT_EQ(sim.lisEA(3), 128 * 257);

    EXPECT_EQ(sim.MetsSBloc(0x5A), kDone);
    EXPECT_EQ(sim.lisEBBloc(), 0x5A);
    EXPECT_EQ(sim.lisEB(1), 1);
    EXPECT_EQ(sim.lisEB(0), 0);
    // EF1 and EF3 count the rising edges of SB0 and SB1.
    EXPECT_EQ(sim.MetsSB(0, 1), kDone);
    EXPECT_EQ(sim.MetsSB(0, 0), kDone);
    EXPECT_EQ(sim.MetsSB(0, 1), kDone);
    EXPECT_EQ(sim.MetsSB(0, 1), kDone);
    // SB0 rose twice, at the first and third calls; the fourth leaves it at 1 and is no edge.
    EXPECT_EQ(sim.lisEF(1), 2);
    EXPECT_EQ(sim.lisEF(3), 1);  // raised once, by MetsSBloc(0x5A)
    EXPECT_EQ(sim.lisEBBloc(), 0x5B);
}

TEST(Simulator, RefusesOutputValuesOutOfRange) {
    Rig rig("model=1");
    Simulator& sim = rig.sim;
    // Model 1 has analog outputs 0 and 1 with levels 0..255; a wrong output gives kNoSuchChannel
    // and a wrong level gives kOutOfRange.
    const std::pair<int16_t, int16_t> analog[] = {{2, 0}, {-1, 0}, {0, 256}, {0, -1}};
    const int16_t expected[] = {kNoSuchChannel, kNoSuchChannel, kOutOfRange, kOutOfRange};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(sim.MetsSA(analog[i].first, analog[i].second), expected[i]);
    EXPECT_EQ(sim.MetsSB(0, 2), kOutOfRange);
    EXPECT_EQ(sim.MetsSB(0, -1), kOutOfRange);
    EXPECT_EQ(sim.MetsSBloc(-1), kOutOfRange);
    EXPECT_EQ(sim.lisEA(1), 0) << "refused values change nothing";
}

TEST(Simulator, KrvReadingsFollowTheRange) {
    // EA12 held at 32768 sits at 0 V, which no range changes.
    Rig rig("model=3;ea0=const:33096;ea12=const:32768");
    Simulator& sim = rig.sim;
    EXPECT_EQ(sim.lisEA(0), 33096);  // +-10 V until told otherwise
    EXPECT_EQ(sim.calibreKRV(0, 3), kDone);
    EXPECT_EQ(sim.lisEA(0), 36048);  // 0.1 V on +-1 V
    EXPECT_EQ(sim.calibreKRV(0, 6), kDone);
    EXPECT_EQ(sim.lisEA(0), 65535);  // clipped on +-0.1 V
    EXPECT_EQ(sim.calibreKRV(12, 6), kDone);
    EXPECT_EQ(sim.lisEA(12), 32768);
    // KRV ranges run from 0 to 6.
    EXPECT_EQ(sim.calibreKRV(0, 7), kOutOfRange);
    EXPECT_EQ(sim.calibreKRV(0, -1), kOutOfRange);
    EXPECT_EQ(sim.lisEA(0), 65535) << "a refused range keeps the previous one";
}

struct SensorBuffers {
    // minimum and maximum start at 0 and 5 so a test can see whether the call wrote them.
    float minimum = 0, maximum = 5;
    Guarded quantity{kQuantitySize}, symbol{kSymbolSize}, unit{kUnitSize};
    int16_t identify(Simulator& sim, int16_t channel) {
        return sim.IdentifierCapteur(channel, &minimum, &maximum, quantity.data(), symbol.data(), unit.data());
    }
    bool guards_intact() const { return quantity.guard_intact() && symbol.guard_intact() && unit.guard_intact(); }
};

TEST(Simulator, SelvanReportsTheSensorOnEachChannel) {
    struct Case {
        int16_t channel;
        int16_t result;
        float minimum, maximum;
        const char *quantity, *symbol, *unit;
    };
    // The result is the sensor number on the channel. By default channel 0 reports sensor 1 and
    // channel 1 sensor 2. sensor6=force makes channel 6 report 7. Channel 7, with no sensor,
    // reports 0 and the bare input's 0..5 V.
    const Case cases[] = {
        {0, 1, -10, 10, "tension", "U", "V"},
        {1, 2, -20, 110, "temp\xE9rature", "T", "\xB0" "C"},
        {6, 7, -50, 50, "force", "F", "N"},
        {7, 0, 0, 5, "tension", "U", "V"},  // no sensor: the bare 0..5 V input
    };
    for (const char* model : {"model=2", "model=4"}) {
        Rig rig(std::string(model) + ";sensor6=force");
        for (const Case& c : cases) {
            SensorBuffers out;
            EXPECT_EQ(out.identify(rig.sim, c.channel), c.result) << model << " channel " << c.channel;
            EXPECT_EQ(out.minimum, c.minimum);
            EXPECT_EQ(out.maximum, c.maximum);
            EXPECT_EQ(out.quantity.text(), c.quantity);
            EXPECT_EQ(out.symbol.text(), c.symbol);
            EXPECT_EQ(out.unit.text(), c.unit);
            EXPECT_TRUE(out.quantity.zero_after_text() && out.symbol.zero_after_text() && out.unit.zero_after_text());
            EXPECT_TRUE(out.guards_intact());
        }
    }
}

TEST(Simulator, IdentifierCapteurWritesNothingWhenItCannotAnswer) {
    // Models 1 and 3 identify no sensor, channels -1, 8 and 16 are outside a Selvan's 0..7, and
    // model 0 has no interface. Each case must fail and leave every output untouched.
    const std::pair<const char*, int16_t> cases[] = {
        {"model=1", 0}, {"model=3", 0}, {"model=2", 8}, {"model=2", -1}, {"model=2", 16}, {"model=0", 0}};
    for (const auto& [settings, channel] : cases) {
        Rig rig(settings);
        SensorBuffers out;
        EXPECT_LT(out.identify(rig.sim, channel), 0) << settings << " channel " << channel;
        EXPECT_EQ(out.minimum, 0);
        EXPECT_EQ(out.maximum, 5);
        // A fresh Guarded has the same fill and guard, so equal bytes mean nothing was written.
        EXPECT_EQ(out.quantity.bytes, Guarded(kQuantitySize).bytes);
    }
    Rig rig("model=2");
    float minimum = 0, maximum = 0;
    char text[64] = {};
    // A null among the pointers is refused before anything is written, as maximum staying 0 shows.
    EXPECT_EQ(rig.sim.IdentifierCapteur(0, nullptr, &maximum, text, text, text), kNullPointer);
    EXPECT_EQ(rig.sim.IdentifierCapteur(0, &minimum, &maximum, text, nullptr, text), kNullPointer);
    EXPECT_EQ(maximum, 0);
}

TEST(Simulator, EveryNthReadingFails) {
    Rig rig("fail_every=3;ea0=const:7;eb=const:1;ef0=const:2");
    Simulator& sim = rig.sim;
    // A braced list is evaluated left to right, so the calls run in the order written. Every
    // lisEA, lisEBBloc, lisEF and lisEB call counts as one reading, so with fail_every=3 the third
    // and sixth fail.
    const std::vector<int32_t> got = {sim.lisEA(0), sim.lisEBBloc(), sim.lisEF(0), sim.lisEB(0),
                                      sim.lisEA(0), sim.lisEA(0),    sim.lisEA(0)};
    EXPECT_EQ(got, (std::vector<int32_t>{7, 1, kReadingFailed, 1, 7, kReadingFailed, 7}));
}

TEST(Simulator, UnplugsAfterNReadingsAndComesBackAfterM) {
    Rig rig("unplug_after=2;replug_after=3;ea0=const:7");
    Simulator& sim = rig.sim;
    char id[kIdentificationSize];
    std::vector<int32_t> got;
    for (int i = 0; i < 7; ++i) {
        got.push_back(sim.Connecter(id));
        got.push_back(sim.lisEA(0));
    }
    const int32_t gone = kNoInterface;
    // After two readings the interface is gone for the next three, and Connecter meanwhile answers
    // 0. On the sixth round both come back.
    EXPECT_EQ(got, (std::vector<int32_t>{1, 7, 1, 7, 0, gone, 0, gone, 0, gone, 1, 7, 1, 7}));

    // Without replug_after the interface never returns, and outputs and emets fail as well.
    Rig forever("unplug_after=1");
    EXPECT_GE(forever.sim.lisEA(0), 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(forever.sim.lisEA(0), kNoInterface);
    EXPECT_EQ(forever.sim.MetsSA(0, 1), kNoInterface);
    EXPECT_EQ(forever.sim.emets(id, 0), kNoInterface);
}

TEST(Simulator, NoInterfaceFailsEveryExchange) {
    Rig rig("model=0");
    Simulator& sim = rig.sim;
    EXPECT_EQ(sim.lisEA(0), kNoInterface);
    EXPECT_EQ(sim.lisEBBloc(), kNoInterface);
    EXPECT_EQ(sim.lisEF(0), kNoInterface);
    EXPECT_EQ(sim.lisEB(0), kNoInterface);
    EXPECT_EQ(sim.calibreKRV(0, 0), kNoInterface);
    EXPECT_EQ(sim.MetsSBloc(0), kNoInterface);
    // Deconnecter succeeds even when no interface answers.
    EXPECT_EQ(sim.Deconnecter(), kDone);
}

TEST(Simulator, LatencyDelaysEveryExchange) {
    Rig rig("latency=150");
    char id[kIdentificationSize];
    rig.sim.Connecter(id);
    rig.sim.lisEA(0);
    rig.sim.MetsSA(0, 1);
    rig.sim.Deconnecter();
    // Four calls, but only three waits of 150 ms each.
    EXPECT_EQ(rig.host.waits, (std::vector<uint32_t>{150, 150, 150}));
}

TEST(Simulator, ExclusiveUseRefusesOtherProcesses) {
    Rig rig("");
    Simulator& sim = rig.sim;
    rig.host.held_by_other = true;
    Guarded id(kIdentificationSize);
    EXPECT_EQ(sim.MonopoliserNydra(), kBusy);
    EXPECT_EQ(sim.Connecter(id.data()), kBusy);
    EXPECT_EQ(id.text(), kBusyText);
    EXPECT_EQ(sim.lisEA(0), kBusy);
    EXPECT_EQ(sim.MetsSA(0, 1), kBusy);
    // Releasing a lock this process does not hold gives kNotHeld.
    EXPECT_EQ(sim.LibererNydra(), kNotHeld);

    rig.host.held_by_other = false;
    EXPECT_EQ(sim.MonopoliserNydra(), kDone);
    EXPECT_EQ(sim.MonopoliserNydra(), kDone) << "asking again while holding it";
    EXPECT_TRUE(rig.host.held_by_us);
    rig.host.held_by_other = true;  // what another process sees is not our concern while we hold it
    EXPECT_GE(sim.lisEA(0), 0);
    rig.host.held_by_other = false;
    EXPECT_EQ(sim.LibererNydra(), kDone);
    EXPECT_FALSE(rig.host.held_by_us);
    EXPECT_EQ(sim.LibererNydra(), kNotHeld);
}

// Sends `command` and collects every reply with buffers of `room` spaces.
std::string exchange(Simulator& sim, const std::string& command, int room = 80) {
    // emets takes a non-const char*, so the command is copied into a writable string.
    std::string copy = command;
    // emets returns the number of bytes it took, here all of them.
    EXPECT_EQ(sim.emets(copy.data(), static_cast<int32_t>(copy.size())), static_cast<int32_t>(copy.size()));
    std::string replies;
    for (;;) {
        std::string buffer(static_cast<size_t>(room), ' ');
        const int32_t got = sim.recois(buffer.data(), room);
        EXPECT_GE(got, 0);
        // The loop ends when recois has nothing more, or fails.
        if (got <= 0) return replies;
        replies += buffer.substr(0, static_cast<size_t>(got));
    }
}

TEST(Simulator, AnswersCommands) {
    Rig rig("model=1;ea0=const:1234;ef0=const:5");
    const std::pair<const char*, const char*> cases[] = {
        {"ID?\r", "NYDRA KRT (simulation) v1.0\r"},
        {"id?", "NYDRA KRT (simulation) v1.0\r"},
        {"EA0?\r", "1234\r"},
        {"ea9?", "ERR -3\r"},
        {"SA0=255\rEA1?\r", "OK\r65535\r"},
        {"SB2=1\r\nEB?\n", "OK\r4\r"},
        {"SB2=2", "ERR -5\r"},
        {"SA2=1", "ERR -3\r"},
        {"EF0?", "5\r"},
        {"EF1?", "ERR -3\r"},
        {"  XYZ  \r", "ERR\r"},
        {"SA0=", "ERR\r"},
        {"\r\n", ""},
    };
    for (const auto& [command, reply] : cases) EXPECT_EQ(exchange(rig.sim, command), reply) << command;
    EXPECT_EQ(exchange(rig.sim, "ID?", 5), "NYDRA KRT (simulation) v1.0\r") << "a reply spread over small buffers";
}

TEST(Simulator, RecoisNeverWritesPastCountNorPastTheCallersText) {
    Rig rig("");
    char command[] = "ID?\rID?";
    EXPECT_EQ(rig.sim.emets(command, 4), 4) << "only the first `count` bytes are sent";

    Guarded spaces(10, ' ');
    // Six bytes, "NYDRA ", are taken from the pending reply and the other spaces stay.
    EXPECT_EQ(rig.sim.recois(spaces.data(), 6), 6);
    EXPECT_EQ(std::string(spaces.bytes.begin(), spaces.bytes.begin() + 10), "NYDRA     ");
    EXPECT_TRUE(spaces.guard_intact());

    char short_text[] = "abc\0zzzz";
    // recois writes no further than the caller's existing text: "abc" is three bytes, so "KRT"
    // replaces it and the NUL and the z's stay.
    EXPECT_EQ(rig.sim.recois(short_text, 8), 3);
    EXPECT_EQ(std::string(short_text, 8), std::string("KRT\0zzzz", 8));

    char empty[4] = {};
    // An empty text leaves no room, so nothing is taken although reply bytes are still pending.
    EXPECT_EQ(rig.sim.recois(empty, 4), 0);

    EXPECT_EQ(rig.sim.vide_tampon(), kDone);
    char room[] = "          ";
    EXPECT_EQ(rig.sim.recois(room, 10), 0) << "nothing pending after vide_tampon";
    // Even with nothing to give, recois writes a NUL at the start of the buffer.
    EXPECT_EQ(room[0], '\0');

    EXPECT_EQ(rig.sim.emets(nullptr, 4), kNullPointer);
    EXPECT_EQ(rig.sim.recois(nullptr, 4), kNullPointer);
    EXPECT_EQ(rig.sim.emets(command, -1), kOutOfRange);
    EXPECT_EQ(rig.sim.recois(room, -1), kOutOfRange);
}

// A driver that misbehaves within its contract: any result from Connecter, every text to the last
// byte of its buffer without a NUL, any bounds from IdentifierCapteur.
TEST(Simulator, MisbehavesAsItsSettingsSay) {
    // connect_result overrides Connecter's result, sensor_bounds overrides the reported bounds,
    // and texts=full fills each buffer with '~' after the text up to its last byte, with no NUL.
    Rig rig("model=2;connect_result=-300;texts=full;sensor_bounds=nan:-inf");
    Guarded identification(kIdentificationSize);
    EXPECT_EQ(rig.sim.Connecter(identification.data()), -300);
    const std::string model_text = "NYDRA Selvan (simulation) v1.0";
    // Exactly kIdentificationSize bytes are compared: the model text, then '~' to the end; the
    // intact guard shows nothing beyond.
    EXPECT_EQ(std::string(identification.bytes.begin(), identification.bytes.begin() + kIdentificationSize),
              model_text + std::string(kIdentificationSize - model_text.size(), '~'));
    EXPECT_TRUE(identification.guard_intact());

    float minimum = 0, maximum = 0;
    Guarded quantity(kQuantitySize), symbol(kSymbolSize), unit(kUnitSize);
    EXPECT_EQ(rig.sim.IdentifierCapteur(0, &minimum, &maximum, quantity.data(), symbol.data(), unit.data()), 1);
    EXPECT_TRUE(std::isnan(minimum));
    EXPECT_EQ(maximum, -INFINITY);
    EXPECT_EQ(std::string(quantity.bytes.begin(), quantity.bytes.begin() + kQuantitySize),
              "tension" + std::string(kQuantitySize - 7, '~'));
    EXPECT_EQ(std::string(unit.bytes.begin(), unit.bytes.begin() + kUnitSize), "V" + std::string(kUnitSize - 1, '~'));
    EXPECT_TRUE(quantity.guard_intact() && symbol.guard_intact() && unit.guard_intact());

    char command[] = "X";
    rig.sim.emets(command, 1);
    Guarded reply(6, '\0');  // a NUL in the buffer does not stop it either
    // The result is 4, the length of "ERR\r", although the two bytes after it are filled with '~'.
    EXPECT_EQ(rig.sim.recois(reply.data(), 6), 4);
    EXPECT_EQ(std::string(reply.bytes.begin(), reply.bytes.begin() + 6), "ERR\r~~");
    EXPECT_TRUE(reply.guard_intact());
}

TEST(Simulator, VersionFitsItsBuffer) {
    Rig rig("");
    Guarded big(64), small(5);
    // 26 is the length of kVersionText, which fits in 64 bytes with its NUL.
    EXPECT_EQ(rig.sim.version(big.data(), 64), 26);
    EXPECT_EQ(big.text(), kVersionText);
    // Five bytes leave room for four characters and a NUL, so the text is cut to "nydr" and the
    // result is 4.
    EXPECT_EQ(rig.sim.version(small.data(), 5), 4);
    EXPECT_EQ(small.text(), "nydr");
    EXPECT_TRUE(small.guard_intact());
    // A size of 0 has no room even for the NUL.
    EXPECT_EQ(rig.sim.version(small.data(), 0), kOutOfRange);
    EXPECT_EQ(rig.sim.version(nullptr, 5), kNullPointer);
    EXPECT_EQ(rig.sim.Connecter(nullptr), kNullPointer);
}

TEST(Simulator, JournalsEveryCallInOrder) {
    Rig rig("model=2;ea0=const:1234;bogus=1");
    Simulator& sim = rig.sim;
    char id[kIdentificationSize];
    SensorBuffers sensor;
    char command[] = "ID?\r";
    // Filled with spaces so that recois, which stops at the caller's text, may take up to 40
    // bytes.
    std::string reply(40, ' ');
    char text[64];
    sim.Connecter(id);
    sim.lisEA(0);
    sim.lisEA(16);
    sim.lisEBBloc();
    sim.lisEF(0);
    sim.lisEB(3);
    sensor.identify(sim, 1);
    sim.calibreKRV(0, 2);
    sim.MetsSB(1, 1);
    sim.MetsSA(0, 128);
    sim.MetsSBloc(5);
    sim.emets(command, 4);
    sim.recois(reply.data(), 40);
    sim.vide_tampon();
    sim.MonopoliserNydra();
    sim.LibererNydra();
    sim.version(text, 64);
    sim.Deconnecter();
    sim.Connecter(nullptr);
    // The settings problem comes first, prefixed with "# NYDRA_SIM: ". Each call then gives its
    // arguments and result, and after -> the texts or numbers it wrote, quoted by quoted_bytes.
    // Failed calls and those that write nothing have no arrow, and a null buffer shows as NULL.
    const std::vector<std::string> expected = {
        R"(# NYDRA_SIM: ignored "bogus=1": unknown setting)",
        R"(Connecter() = 2 -> "NYDRA Selvan (simulation) v1.0")",
        "lisEA(0) = 1234",
        "lisEA(16) = -3",
        "lisEBBloc() = 0",
        "lisEF(0) = 0",
        "lisEB(3) = 0",
        R"(IdentifierCapteur(1) = 2 -> -20, 110, "temp\xE9rature", "T", "\xB0C")",
        "calibreKRV(0, 2) = -3",
        "MetsSB(1, 1) = 0",
        "MetsSA(0, 128) = 0",
        "MetsSBloc(5) = 0",
        R"(emets("ID?\r", 4) = 4)",
        R"(recois(40) = 31 -> "NYDRA Selvan (simulation) v1.0\r")",
        "vide_tampon() = 0",
        "MonopoliserNydra() = 0",
        "LibererNydra() = 0",
        R"(version(64) = 26 -> "nydracomm32 simulation 1.0")",
        "Deconnecter() = 0",
        "Connecter(NULL) = -4",
    };
    EXPECT_EQ(rig.host.lines, expected);
    // The same problem goes to report once, prefixed with "nydracomm32: NYDRA_SIM: ".
    EXPECT_EQ(rig.host.reports, (std::vector<std::string>{R"(nydracomm32: NYDRA_SIM: ignored "bogus=1": unknown setting)"}));
}

}  // namespace
}  // namespace nydrasim
