// The driver host's reading of requests: a request that breaks the protocol is refused whole,
// before the library is called; and the limits of both decoders against the block's size.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "driver/remote/reply.h"
#include "driver/remote/request.h"
#include "driver/remote/serve.h"
#include "echo_library.h"

namespace nydrax1::remote {
namespace {

// Encodes a valid request into a zero-filled block of the full kBlockSize; the 9 given here is the
// same value the reply tests hand to DecodeReply for that call.
std::vector<unsigned char> RequestBlock(Function function, int32_t first, const CallBuffers& buffers) {
    std::vector<unsigned char> block(kBlockSize, 0);
    EncodeRequest(9, function, first, 0, buffers, block.data(), block.size());
    return block;
}

// The header is copied out rather than read in place, so a test can edit it as a struct and write
// it back with SetHeader.
BlockHeader HeaderOf(const std::vector<unsigned char>& block) {
    BlockHeader header;
    std::memcpy(&header, block.data(), sizeof header);
    return header;
}

void SetHeader(std::vector<unsigned char>& block, const BlockHeader& header) {
    std::memcpy(block.data(), &header, sizeof header);
}

// Each case starts from a request that EncodeRequest wrote and changes one header field. Serve
// must refuse it, leave the library's last_call empty (no function reached) and leave every byte
// of the block as sent.
TEST(RequestTest, RequestsThatBreakTheProtocolAreRefusedWithoutACall) {
    // The buffer holds 250 characters plus room, and 250 is the length encoded; the identification
    // cases then claim 249 and 251 around it.
    char identification[251] = {};
    char text[11] = "abcdefghij";
    struct Case {
        const char* what;
        Function function;
        std::size_t length;  // of the one text, for the functions that take one
        std::function<void(BlockHeader&)> change;
    };
    const std::vector<Case> cases = {
        {"an unknown function", Function::kLisEA, 0, [](BlockHeader& h) { h.function = 19; }},
        {"a function far out", Function::kLisEA, 0, [](BlockHeader& h) { h.function = 0x80000001; }},
        {"another magic", Function::kLisEA, 0, [](BlockHeader& h) { h.magic ^= 1; }},
        {"a reply", Function::kLisEA, 0, [](BlockHeader& h) { h.status = 1; }},
        {"a text where none goes", Function::kLisEA, 0, [](BlockHeader& h) { h.text_lengths[0] = 1; }},
        {"identification shorter", Function::kConnecter, 250, [](BlockHeader& h) { h.text_lengths[0] = 249; }},
        {"identification longer", Function::kConnecter, 250, [](BlockHeader& h) { h.text_lengths[0] = 251; }},
        {"a second text", Function::kEmets, 10, [](BlockHeader& h) { h.text_lengths[1] = 1; }},
        {"a text past the bound", Function::kEmets, 10,
         [](BlockHeader& h) { h.text_lengths[0] = static_cast<uint32_t>(kMaxTextLength + 1); }},
        {"a length past everything", Function::kRecois, 10, [](BlockHeader& h) { h.text_lengths[0] = 0xFFFFFFFF; }},
        {"version's room not its size", Function::kVersion, 10, [](BlockHeader& h) { h.arguments[0] = 11; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CallBuffers buffers;
        // Connecter always gets its 250-character buffer; the other functions get the text only
        // when the case gives a length, so kLisEA is sent with none.
        if (c.function == Function::kConnecter) buffers.Add(identification, 250);
        if (c.length != 0 && c.function != Function::kConnecter) buffers.Add(text, c.length);
        // The length also goes as the first argument, so the version case, which sets arguments[0]
        // to 11 over a 10-byte text, sends an argument that no longer matches the text's size.
        std::vector<unsigned char> block = RequestBlock(c.function, static_cast<int32_t>(c.length), buffers);
        BlockHeader header = HeaderOf(block);
        c.change(header);
        SetHeader(block, header);
        // Kept to check, after Serve, that a refusal wrote no reply into the block.
        const std::vector<unsigned char> sent = block;
        EchoLibrary library;
        EXPECT_EQ(Serve(library, block.data(), block.size()), Served::kRefused);
        EXPECT_EQ(library.last_call, "");
        EXPECT_TRUE(block == sent);  // no reply written
    }
}

TEST(RequestTest, SensorFieldsMustEachHaveTheirOwnLength) {
    char quantity[51] = {}, symbol[21] = {}, unit[21] = {};
    // Each triple differs from the encoded 50, 20, 20 somewhere: one over on the unit; the
    // quantity over and the symbol under; and 20, 20, 50, whose total of 90 equals 50 + 20 + 20,
    // so a check on the total alone would let it through.
    for (const auto& lengths : std::vector<std::vector<uint32_t>>{{50, 20, 21}, {51, 19, 20}, {20, 20, 50}}) {
        CallBuffers buffers;
        buffers.Add(quantity, 50);
        buffers.Add(symbol, 20);
        buffers.Add(unit, 20);
        std::vector<unsigned char> block = RequestBlock(Function::kIdentifierCapteur, 0, buffers);
        BlockHeader header = HeaderOf(block);
        std::copy(lengths.begin(), lengths.end(), header.text_lengths);
        SetHeader(block, header);
        EchoLibrary library;
        EXPECT_EQ(Serve(library, block.data(), block.size()), Served::kRefused);
    }
}

// The size handed to DecodeRequest is the block it may read: kDataOffset + 100 is just enough for
// a 100-byte text, one byte less fails, and less than kDataOffset fails before any text is read.
TEST(RequestTest, TextsMustFitInTheBlockThatHoldsThem) {
    char text[101] = {};
    CallBuffers buffers;
    buffers.Add(text, 100);
    std::vector<unsigned char> block = RequestBlock(Function::kEmets, 1, buffers);
    Request request;
    EXPECT_TRUE(DecodeRequest(block.data(), kDataOffset + 100, request));
    EXPECT_EQ(request.Length(0), 100u);
    // The decoded text is expected to end in a NUL after its 100 counted characters.
    EXPECT_EQ(request.texts[0].back(), '\0');
    EXPECT_FALSE(DecodeRequest(block.data(), kDataOffset + 99, request));
    EXPECT_FALSE(DecodeRequest(block.data(), kDataOffset - 1, request));
}

// NoOp is answered with result 0 and Quit with kQuit, and neither leaves a call in the library's
// last_call.
TEST(RequestTest, NoOpAndQuitNeverReachTheLibrary) {
    EchoLibrary library;
    std::vector<unsigned char> block = RequestBlock(Function::kNoOp, 0, CallBuffers());
    EXPECT_EQ(Serve(library, block.data(), block.size()), Served::kReplied);
    EXPECT_EQ(DecodeReply(block.data(), block.size(), 9, Function::kNoOp, CallBuffers()), 0);
    block = RequestBlock(Function::kQuit, 0, CallBuffers());
    EXPECT_EQ(Serve(library, block.data(), block.size()), Served::kQuit);
    EXPECT_EQ(library.last_call, "");
}

// Decoding a reply against a block too small for its text throws MalformedReply, and the test
// expects text[0] to stay NUL after both throws; only the decode at full size returns 1 and copies
// the reply's text, whose first character the test expects to be '#'.
TEST(ReplyTest, ARepliesTextsMustFitInTheBlockThatHoldsThem) {
    char text[101] = {};
    CallBuffers buffers;
    buffers.Add(text, 100);
    std::vector<unsigned char> block = RequestBlock(Function::kRecois, 1, buffers);
    EchoLibrary library;
    ASSERT_EQ(Serve(library, block.data(), block.size()), Served::kReplied);
    EXPECT_THROW(DecodeReply(block.data(), kDataOffset + 99, 9, Function::kRecois, buffers), MalformedReply);
    EXPECT_THROW(DecodeReply(block.data(), kDataOffset - 1, 9, Function::kRecois, buffers), MalformedReply);
    EXPECT_EQ(text[0], '\0');
    EXPECT_EQ(DecodeReply(block.data(), kDataOffset + 100, 9, Function::kRecois, buffers), 1);
    EXPECT_EQ(text[0], '#');
}

}  // namespace
}  // namespace nydrax1::remote
