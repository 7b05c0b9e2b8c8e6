// The points of one recording, kept whole: any length, 12 bytes a point, in blocks so that
// growing never copies what is already kept nor holds twice its size. A point that cannot be
// kept (std::bad_alloc from Add) leaves the record as it was.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace scope {

struct Point {
    int32_t time_ms;  // the control's Temps: milliseconds since the recording started
    int32_t raw;      // the reading; negative when the interface did not answer
    float value;      // the physical value (valgrandeur)

    // A point that the curve shows: a reading that succeeded, with a finite value.
    bool Plottable() const { return raw >= 0 && std::isfinite(value); }
};
static_assert(sizeof(Point) == 12, "a kept point takes 12 bytes");

class Record {
public:
    static constexpr size_t kBlockShift = 14;
    static constexpr size_t kBlockPoints = size_t{1} << kBlockShift;  // 16384 points, 192 KiB

    void Add(const Point& point);
    void Clear();

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const Point& operator[](size_t index) const {
        return blocks_[index >> kBlockShift][index & (kBlockPoints - 1)];
    }
    const Point& back() const { return (*this)[size_ - 1]; }

    // The points of block `block`: `BlockSize(block)` of them from `Block(block)`.
    size_t BlockCount() const { return blocks_.size(); }
    const Point* Block(size_t block) const { return blocks_[block].get(); }
    size_t BlockSize(size_t block) const;

    // Index of the first point whose time is `time_ms` or later (times never decrease).
    size_t FirstAtOrAfter(double time_ms) const;

    // Bytes held for the points (the blocks and their table).
    size_t MemoryBytes() const;

private:
    std::vector<std::unique_ptr<Point[]>> blocks_;
    size_t size_ = 0;
};

}  // namespace scope
