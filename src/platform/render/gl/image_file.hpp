#pragma once
// Image files: decoding with stb_image, PNG writing with stb_image_write.
// Errors are messages that name the file.
#include <cstdint>
#include <string>
#include <vector>

namespace platform::render {

struct ImageRGBA {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // rows top to bottom, 4 bytes a pixel
    uint8_t* At(int x, int y) { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
    const uint8_t* At(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
};

// False with "<path>: <why>" in `error` for a missing, unreadable or corrupt file.
bool LoadImageFile(const std::string& path, ImageRGBA& out, std::string& error);
bool WritePng(const std::string& path, const ImageRGBA& image, std::string& error);
// The largest image or font file read (the game's are well under 1 MiB).
inline constexpr std::uint64_t kMaxImageFileBytes = 64u << 20;
// Whole file as bytes: a regular file of at most kMaxImageFileBytes (never
// a FIFO or a device); false with "<path>: <why>".
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out, std::string& error);

}  // namespace platform::render
