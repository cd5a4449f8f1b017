#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace zelmora {

// A byte buffer that starts on a page boundary. read() copies into a
// misaligned buffer several times slower on some processors.
class AlignedBuffer {
public:
    static constexpr std::size_t Alignment = 4096;

    explicit AlignedBuffer(std::size_t Size)
        : data_(static_cast<std::uint8_t*>(::operator new[](Size, std::align_val_t{Alignment}))), size_(Size)
    {
    }

    std::uint8_t* Data() const { return data_.get(); }
    std::size_t Size() const { return size_; }

private:
    struct Delete {
        void operator()(std::uint8_t* p) const { ::operator delete[](p, std::align_val_t{Alignment}); }
    };
    std::unique_ptr<std::uint8_t[], Delete> data_;
    std::size_t size_;
};

} // namespace zelmora
