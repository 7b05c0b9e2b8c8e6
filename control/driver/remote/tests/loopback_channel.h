// The channel's control side looped back in memory to Serve on a library of the test's: the test
// can end "the other side" before a call, or change a reply before the control reads it.
#pragma once

#include <cstring>
#include <functional>
#include <vector>

#include "driver/remote/channel_driver_api.h"
#include "driver/remote/serve.h"

namespace nydrax1::remote {

class LoopbackChannel : public ChannelDriverApi {
public:
    explicit LoopbackChannel(DriverApi& library) : library_(library) {}

    int opens = 0;
    int closes = 0;
    bool closed_quitting = false;
    bool end_at_next_call = false;                       // the other side ends before replying
    std::function<void(BlockHeader&)> change_reply;       // applied to each reply's header
    Served last_served = Served::kRefused;

    unsigned char* block() { return block_.data(); }

protected:
    bool IsOpen() const override { return open_; }
    Block Open() override {
        if (!open_) {
            ++opens;
            open_ = true;
            block_.assign(kBlockSize, 0xCD);
        }
        return {block_.data(), block_.size()};
    }
    bool Transact() override {
        if (end_at_next_call) {
            end_at_next_call = false;
            open_ = false;
            return false;
        }
        last_served = Serve(library_, block_.data(), block_.size());
        if (last_served != Served::kReplied) {
            open_ = false;
            return false;
        }
        if (change_reply) {
            BlockHeader header;
            std::memcpy(&header, block_.data(), sizeof header);
            change_reply(header);
            std::memcpy(block_.data(), &header, sizeof header);
        }
        return true;
    }
    void Close(bool quitting) override {
        ++closes;
        closed_quitting = quitting;
        if (quitting) last_served = Serve(library_, block_.data(), block_.size());
        open_ = false;
    }

private:
    DriverApi& library_;
    std::vector<unsigned char> block_;
    bool open_ = false;
};

}  // namespace nydrax1::remote
