/*
 * Keeps points in fixed blocks of kBlockPoints: the high bits of an index select the block and the
 * low bits the slot. Add appends blocks one at a time and Clear releases them all together.
 */
#include "record.h"

#include <utility>

namespace scope {

void Record::Add(const Point& point) {
    // A new block is needed only when size_ sits on a block boundary and no block covers that
    // index yet.
    if ((size_ & (kBlockPoints - 1)) == 0 && (size_ >> kBlockShift) == blocks_.size()) {
        // Either allocation may fail (std::bad_alloc): the record stays as it was.
        std::unique_ptr<Point[]> block(new Point[kBlockPoints]);
        blocks_.push_back(std::move(block));
    }
    // Stored before size_ grows, so a throwing allocation above leaves size_ unchanged.
    blocks_[size_ >> kBlockShift][size_ & (kBlockPoints - 1)] = point;
    ++size_;
}

void Record::Clear() {
    blocks_.clear();
    blocks_.shrink_to_fit();
    size_ = 0;
}

size_t Record::BlockSize(size_t block) const {
    const size_t first = block << kBlockShift;
    // For block < BlockCount(): full blocks give kBlockPoints and the last one the rest, e.g. 3616
    // for block 1 of 20000 points.
    return size_ - first < kBlockPoints ? size_ - first : kBlockPoints;
}

size_t Record::FirstAtOrAfter(double time_ms) const {
    // A lower bound over the whole record: 0 when it is empty, size() when every point is earlier.
    size_t low = 0, high = size_;
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if ((*this)[middle].time_ms < time_ms) low = middle + 1;
        else high = middle;
    }
    return low;
}

size_t Record::MemoryBytes() const {
    // The last block counts whole even when partly filled.
    return blocks_.size() * kBlockPoints * sizeof(Point) +
           blocks_.capacity() * sizeof(blocks_[0]);
}

}  // namespace scope
