// The control's side of the channel over a loopback to a recording library: every function's
// arguments, results and buffers cross both ways; errors cross as the library raised them; a call
// that gets no reply, or a reply that breaks the protocol, is a failed call that touches no buffer
// and closes the channel, and the next call opens a new one.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "echo_library.h"
#include "loopback_channel.h"

namespace nydrax1::remote {
namespace {

// Each test gets a new fixture, so counters such as opens and closes start from zero and the
// library has recorded nothing yet.
class ChannelTest : public ::testing::Test {
protected:
    EchoLibrary library;
    // The channel is built over the library, so its calls are served in-process by that
    // EchoLibrary.
    LoopbackChannel channel{library};
};

TEST_F(ChannelTest, IntegerFunctionsCarryTheirArgumentsAndResults) {
    // Each case holds a call through the channel, the string EchoLibrary should record for it, and
    // the result its formula gives.
    struct Case {
        std::function<int32_t()> call;
        const char* received;
        int32_t result;
    };
    // The expected results follow EchoLibrary's formulas. For example, lisEF(32767) gives 2000 +
    // 32767, and lisEB(-32768) negates to 32768, which wraps to -32768 as an int16_t. MetsSB(3,
    // -1) gives 3 * 100 - 1 = 299, and MetsSBloc(0x123456) shifted right by 8 gives 0x1234.
    const std::vector<Case> cases = {
        {[&] { return channel.lisEA(-3); }, "lisEA(-3)", 997},
        {[&] { return channel.lisEBBloc(); }, "lisEBBloc()", 0x5A5A5A},
        {[&] { return channel.lisEF(32767); }, "lisEF(32767)", 2000 + 32767},
        {[&] { return channel.lisEB(-32768); }, "lisEB(-32768)", -32768},
        {[&] { return channel.calibreKRV(2, 6); }, "calibreKRV(2, 6)", 26},
        {[&] { return channel.MetsSB(3, -1); }, "MetsSB(3, -1)", 299},
        {[&] { return channel.MetsSA(1, 255); }, "MetsSA(1, 255)", 1255},
        {[&] { return channel.MetsSBloc(0x123456); }, "MetsSBloc(1193046)", 0x1234},
        {[&] { return channel.MonopoliserNydra(); }, "MonopoliserNydra()", -6},
        {[&] { return channel.LibererNydra(); }, "LibererNydra()", -7},
        {[&] { return channel.vide_tampon(); }, "vide_tampon()", 11},
        {[&] { return channel.Deconnecter(); }, "Deconnecter()", 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), c.result) << c.received;
        EXPECT_EQ(library.last_call, c.received);
    }
    // All twelve calls went over the one channel the first call opened.
    EXPECT_EQ(channel.opens, 1);
}

TEST_F(ChannelTest, FixedFieldsCrossBothWaysAtTheirLengthAndTheNulStays) {
    // The buffer is 252 bytes: the 250-byte field, its NUL, and one guard byte that must never
    // change.
    std::vector<char> identification(kIdentificationLength + 2, 'x');
    identification[3] = '\0';  // what an earlier call left: the library receives the whole field
    identification[kIdentificationLength] = '\0';
    identification[kIdentificationLength + 1] = '!';  // past the buffer: never written
    // The library's strlen stops at the NUL at index 3, so Upper returns 3 and Connecter answers 3
    // + 1 = 4.
    EXPECT_EQ(channel.Connecter(identification.data()), 4);
    // The library saw all 250 bytes, including the inner NUL, plus the NUL after them, since Upper
    // records length + 1 bytes.
    EXPECT_EQ(library.last_text, std::string("xxx\0", 4) + std::string(246, 'x') + std::string(1, '\0'));
    // Upper-casing covered the whole field: the inner NUL came back as '#' and every 'x' came back
    // as 'X'.
    EXPECT_EQ(std::string(identification.data(), 250), "XXX#" + std::string(246, 'X'));
    EXPECT_EQ(identification[250], '\0');
    EXPECT_EQ(identification[251], '!');

    float minimum = 1.5f, maximum = 2.5f;
    std::vector<char> quantity(51, 'q'), symbol(21, 's'), unit(21, 'u');
    quantity[50] = symbol[20] = unit[20] = '\0';
    // The floats cross in both directions: the library records 1.5 and 2.5, then overwrites them
    // with -2.5 and 1e30, which the caller receives.
    EXPECT_EQ(channel.IdentifierCapteur(5, &minimum, &maximum, quantity.data(), symbol.data(), unit.data()), 3);
    EXPECT_EQ(library.last_call, "IdentifierCapteur(5)");
    EXPECT_EQ(library.received_minimum, 1.5f);
    EXPECT_EQ(library.received_maximum, 2.5f);
    EXPECT_EQ(minimum, -2.5f);
    EXPECT_EQ(maximum, 1e30f);
    // Each fixed field is upper-cased over its full length, and the NUL the test put after each
    // one still ends it.
    EXPECT_EQ(std::string(quantity.data()), std::string(50, 'Q'));
    EXPECT_EQ(std::string(symbol.data()), std::string(20, 'S'));
    EXPECT_EQ(std::string(unit.data()), std::string(20, 'U'));
}

// emets and recois: the room is the caller's text length or the count, whichever is larger.
TEST_F(ChannelTest, ExchangedTextsCarryTheirRoomWithNulsInside) {
    // Each case gives a buffer whose room is the text's size and a count that crosses separately
    // as the call's argument.
    struct Case {
        std::string text;  // the buffer's room, NULs included
        int32_t count;
    };
    const std::vector<Case> cases = {
        {std::string("id?\r") + std::string(76, '\0'), 80},  // count beyond the text: room 80
        {"abcdefghij", 3},                                  // text beyond the count: room 10
        {std::string("a\0b\0c", 5), 5},                       // NULs inside
        {"", 0},
    };
    // The same cases run through emets and recois, which share one decoding shape and one reply
    // path.
    for (const bool receiving : {false, true}) {
        for (const Case& c : cases) {
            std::vector<char> buffer(c.text.begin(), c.text.end());
            // A NUL and a guard byte follow the room; neither may be changed by the call.
            buffer.push_back('\0');
            buffer.push_back('!');
            const std::size_t room = c.text.size();
            const int32_t result = receiving ? channel.recois(buffer.data(), c.count, room)
                                             : channel.emets(buffer.data(), c.count, room);
            EXPECT_EQ(library.last_call, std::string(receiving ? "recois(" : "emets(") + std::to_string(c.count) +
                                             ", " + std::to_string(room) + ")");
            EXPECT_EQ(library.last_text, c.text + std::string(1, '\0'));
            // The result packs strlen and count together. For "abcdefghij" with count 3 it is 10 *
            // 100000 + 3 = 1000003, and for "id?\r" plus 76 NULs with count 80 it is 4 * 100000 +
            // 80 = 400080.
            EXPECT_EQ(result, static_cast<int32_t>(std::strlen(c.text.c_str())) * 100000 + c.count);
            std::string expected = c.text;
            // The expected buffer is the text upper-cased byte by byte, with every NUL inside the
            // room shown as '#'.
            for (char& byte : expected) byte = byte == '\0' ? '#' : static_cast<char>(std::toupper(byte));
            EXPECT_EQ(std::string(buffer.data(), room), expected);
            EXPECT_EQ(buffer[room], '\0');
            EXPECT_EQ(buffer[room + 1], '!');
        }
    }
}

TEST_F(ChannelTest, VersionFillsTheSizeItIsGiven) {
    std::vector<char> text(17, 'v');
    // The text crosses as 16 bytes, and the host's copy gets its own NUL at index 16. Upper
    // therefore counts 16 bytes before a NUL, and version returns 16.
    EXPECT_EQ(channel.version(text.data(), 16), 16);
    EXPECT_EQ(std::string(text.data(), 16), std::string(16, 'V'));
    EXPECT_EQ(text[16], 'v');  // the caller's 17th byte: not part of the call
}

TEST_F(ChannelTest, TheLibrarysErrorsCrossWithTheirNumberAndDescription) {
    const std::u16string description = u"Can't find DLL entry point lisEF in nydracomm32.dll";
    // Every library call now raises AutomationError 453 before it records anything.
    library.before_each_call = [&] { throw AutomationError(453, description); };
    try {
        channel.lisEF(0);
        ADD_FAILURE() << "no error";
    } catch (const AutomationError& error) {
        EXPECT_EQ(error.number(), 453);
        EXPECT_EQ(error.description(), description);
    }
    library.before_each_call = [] { throw AutomationError(53, u"File not found: nydracomm32.dll"); };
    std::vector<char> identification(251, 'k');
    try {
        channel.Connecter(identification.data());
        ADD_FAILURE() << "no error";
    } catch (const AutomationError& error) {
        EXPECT_EQ(error.number(), 53);
        EXPECT_EQ(error.description(), u"File not found: nydracomm32.dll");
    }
    // A failed Connecter leaves the caller's buffer byte for byte as it was, because only a reply
    // whose status shows the call was done copies any text back.
    EXPECT_EQ(identification, std::vector<char>(251, 'k'));

    library.before_each_call = [] { throw AutomationError(5, std::u16string(1000, u'e')); };
    try {
        channel.lisEA(0);
        ADD_FAILURE() << "no error";
    } catch (const AutomationError& error) {
        // A description longer than the header's field arrives cut to kMaxDescriptionLength
        // characters instead of failing the call.
        EXPECT_EQ(error.description(), std::u16string(kMaxDescriptionLength, u'e'));  // cut, not refused
    }
    library.before_each_call = nullptr;
    // Errors raised by the library are ordinary replies, so the channel stays open: lisEA(1)
    // answers 1000 + 1 and opens is still 1.
    EXPECT_EQ(channel.lisEA(1), 1001);  // the channel stayed open
    EXPECT_EQ(channel.opens, 1);
}

TEST_F(ChannelTest, MemoryTheDriverHostCannotHaveIsMemoryThatCannotBeHad) {
    library.before_each_call = [] { throw std::bad_alloc(); };
    // The host's bad_alloc crosses as kOutOfMemoryError and is raised again on the control's side
    // as std::bad_alloc.
    EXPECT_THROW(channel.lisEA(0), std::bad_alloc);
}

TEST_F(ChannelTest, TextsBeyondTheBoundAreRefusedBeforeTheChannelOpens) {
    // The buffer holds kMaxTextLength + 1 bytes of room and a NUL after them, one byte past the
    // bound.
    std::vector<char> huge(kMaxTextLength + 2, 'h');
    huge[kMaxTextLength + 1] = '\0';
    // Each of the three variable-length functions refuses a room of kMaxTextLength + 1 with
    // std::bad_alloc before any channel is opened.
    EXPECT_THROW(channel.emets(huge.data(), 1, kMaxTextLength + 1), std::bad_alloc);
    EXPECT_THROW(channel.recois(huge.data(), static_cast<int32_t>(kMaxTextLength + 1), kMaxTextLength + 1),
                 std::bad_alloc);
    EXPECT_THROW(channel.version(huge.data(), static_cast<int32_t>(kMaxTextLength + 1)), std::bad_alloc);
    EXPECT_EQ(channel.opens, 0);
    // Moving the NUL one byte earlier makes the room exactly kMaxTextLength, which is accepted and
    // opens the channel.
    huge[kMaxTextLength] = '\0';
    channel.emets(huge.data(), 0, kMaxTextLength);  // the bound itself crosses
    EXPECT_EQ(library.last_call, "emets(0, " + std::to_string(kMaxTextLength) + ")");
    // The last byte of the room came back upper-cased, so the whole bound crossed in both
    // directions.
    EXPECT_EQ(huge[kMaxTextLength - 1], 'H');
}

TEST_F(ChannelTest, AnEndedOtherSideIsAFailedCallAndTheNextCallOpensAgain) {
    // Ping sends the no-op, which the host answers with 0 and no library call.
    EXPECT_TRUE(channel.Ping());
    EXPECT_EQ(library.last_call, "");  // the no-op does not reach the library
    channel.end_at_next_call = true;
    // The other side ends during the call, so lisEA fails with -1, and the channel is closed.
    EXPECT_EQ(channel.lisEA(0), -1);
    // Deconnecter on a closed channel answers 0 without opening one, so opens stays 1.
    EXPECT_EQ(channel.Deconnecter(), 0);  // nothing to disconnect, nothing started
    EXPECT_EQ(channel.opens, 1);
    // The next ordinary call opens a new channel: lisEA(2) answers 1002, and opens becomes 2.
    EXPECT_EQ(channel.lisEA(2), 1002);
    EXPECT_EQ(channel.opens, 2);

    channel.end_at_next_call = true;
    std::vector<char> identification(251, 'i');
    identification[250] = '\0';
    // A Connecter that gets no reply answers 0 and leaves the 'i' identification unchanged, not
    // upper-cased.
    EXPECT_EQ(channel.Connecter(identification.data()), 0);  // no interface answered
    EXPECT_EQ(std::string(identification.data()), std::string(250, 'i'));
    channel.end_at_next_call = true;
    // A Ping that gets no reply reports false.
    EXPECT_FALSE(channel.Ping());
}

TEST_F(ChannelTest, ShutdownEndsTheOtherSideAndTheNextCallOpensAgain) {
    // Shutdown with no open channel closes nothing.
    channel.Shutdown();  // nothing open: nothing to end
    EXPECT_EQ(channel.closes, 0);
    EXPECT_EQ(channel.lisEA(0), 1000);
    channel.Shutdown();
    EXPECT_EQ(channel.closes, 1);
    // Shutdown ends the open channel with a quit request, which the host served as kQuit, so the
    // close is recorded as quitting.
    EXPECT_TRUE(channel.closed_quitting);
    EXPECT_EQ(channel.last_served, Served::kQuit);
    // After a shutdown, Deconnecter answers 0 without reopening, while the next lisEA opens a
    // second channel.
    EXPECT_EQ(channel.Deconnecter(), 0);
    EXPECT_EQ(channel.opens, 1);
    EXPECT_EQ(channel.lisEA(0), 1000);
    EXPECT_EQ(channel.opens, 2);
}

// Replies that break the protocol, each from a driver host that answered the request first: the
// call fails, no buffer is written, the channel is closed as misbehaving.
TEST_F(ChannelTest, RepliesThatBreakTheProtocolFailTheCallAndTouchNoBuffer) {
    struct Case {
        const char* what;
        // Each change edits the header of a correct reply after the host wrote it and before the
        // control decodes it.
        std::function<void(BlockHeader&)> change;
    };
    const std::vector<Case> cases = {
        {"identification one byte longer", [](BlockHeader& h) { h.text_lengths[0] = 251; }},
        {"identification shorter", [](BlockHeader& h) { h.text_lengths[0] = 20; }},
        {"a length past everything", [](BlockHeader& h) { h.text_lengths[0] = 0xFFFFFFFF; }},
        {"a second text", [](BlockHeader& h) { h.text_lengths[1] = 1; }},
        {"another request's sequence", [](BlockHeader& h) { ++h.sequence; }},
        {"another function", [](BlockHeader& h) { h.function = static_cast<uint32_t>(Function::kLisEA); }},
        {"not a reply", [](BlockHeader& h) { h.status = static_cast<uint32_t>(Status::kRequest); }},
        {"an unknown status", [](BlockHeader& h) { h.status = 77; }},
        {"another magic", [](BlockHeader& h) { h.magic = 0; }},
        {"error number 0", [](BlockHeader& h) { h.status = 2, h.error_number = 0; }},
        {"error number too large", [](BlockHeader& h) { h.status = 2, h.error_number = 70000; }},
        {"description too long",
         [](BlockHeader& h) { h.status = 2, h.error_number = 453, h.description_length = kMaxDescriptionLength + 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        channel.change_reply = c.change;
        // The guard byte at index 251 and the NUL at 250 are included in the comparison, so any
        // write anywhere in the buffer shows up.
        std::vector<char> identification(252, 'i');
        identification[250] = '\0';
        const std::vector<char> before = identification;
        const int closes = channel.closes;
        // Connecter reports a malformed reply as 0, the same answer as a call that got no reply.
        EXPECT_EQ(channel.Connecter(identification.data()), 0);
        EXPECT_EQ(identification, before);
        // Each malformed reply closes the channel exactly once, without a quit request.
        EXPECT_EQ(channel.closes, closes + 1);
        EXPECT_FALSE(channel.closed_quitting);
    }
    // The third text comes back one byte longer than the 20 asked for. The whole call fails with
    // -1, and neither the floats nor the first text are written, even though their lengths were
    // right.
    channel.change_reply = [](BlockHeader& h) { h.text_lengths[2] = 21; };
    float minimum = 1, maximum = 2;
    std::vector<char> quantity(51, 'q'), symbol(21, 's'), unit(21, 'u');
    EXPECT_EQ(channel.IdentifierCapteur(0, &minimum, &maximum, quantity.data(), symbol.data(), unit.data()), -1);
    EXPECT_EQ(minimum, 1);
    EXPECT_EQ(maximum, 2);
    EXPECT_EQ(quantity, std::vector<char>(51, 'q'));

    channel.change_reply = [](BlockHeader& h) { h.text_lengths[0] += 1; };
    std::vector<char> reply(4, 'r');
    reply[3] = '\0';
    // recois asked for 3 bytes but the reply claims 4, so the call answers -1 and "rrr" stays
    // lower-case.
    EXPECT_EQ(channel.recois(reply.data(), 0, 3), -1);
    EXPECT_EQ(std::string(reply.data()), "rrr");

    channel.change_reply = nullptr;
    // With replies no longer changed, the next call opens a fresh channel and answers 1004.
    EXPECT_EQ(channel.lisEA(4), 1004);
}

}  // namespace
}  // namespace nydrax1::remote
